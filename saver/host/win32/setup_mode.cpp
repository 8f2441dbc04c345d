// Configure mode on Windows. The settings dialog's window is not part of this build yet: the user
// is told so, and the mode ends; the dialog's Test button will use RunTestShow
// (saver/slideshow/win32/show_window.h).
#include "saver/host/win32/setup_mode.h"

#include "platform/display.h"
#include "saver/host/startup_rules.h"

namespace qm::saver {

int RunSetupMode() {
  platform::ShowMessageBox("Quillmoor", "The settings dialog is not available in this build.",
                           platform::MessageIcon::kInformation);
  return kExitOk;
}

}  // namespace qm::saver
