// The palette guard's question and the message box on X11: the default screen's depth, and the
// core-X11 box that stays readable on palette visuals.
#include "platform/display.h"

#include "platform/linux/x11/x11_message.h"

namespace qm::platform {

namespace {

int messageBoxCancelFd = -1;

}  // namespace

void SetMessageBoxCancelFd(int fd) {
  messageBoxCancelFd = fd;
}

bool IsPaletteDisplay() {
  return IsPaletteDepth(DefaultScreenDepth());
}

bool ShowMessageBox(std::string_view caption, std::string_view text, MessageIcon icon) {
  return ShowX11MessageBox(caption, text, icon, messageBoxCancelFd);
}

}  // namespace qm::platform
