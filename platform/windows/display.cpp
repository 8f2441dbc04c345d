// The palette guard's question and the message box on Windows: GetDeviceCaps(NUMCOLORS) of the
// screen, and the system's MessageBoxA.
#include "platform/display.h"

#include <windows.h>

#include <string>

namespace qm::platform {

bool IsPaletteDisplay() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return false;
  // -1 means more than 256 colours; any count is a palette mode.
  const int colours = GetDeviceCaps(screen, NUMCOLORS);
  ReleaseDC(nullptr, screen);
  return colours != -1;
}

bool ShowMessageBox(std::string_view caption, std::string_view text, MessageIcon icon) {
  // An unowned box would get a taskbar button of its own; owned by a hidden tool window it gets
  // none, and with its owner invisible it is centred on the screen.
  HWND owner = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  const std::string c(caption), t(text);
  const UINT style = MB_OK | MB_SETFOREGROUND | (owner ? MB_APPLMODAL : MB_TASKMODAL) |
                     (icon == MessageIcon::kError ? MB_ICONERROR : MB_ICONINFORMATION);
  const int result = MessageBoxA(owner, t.c_str(), c.c_str(), style);
  if (owner != nullptr) DestroyWindow(owner);
  return result != 0;
}

}  // namespace qm::platform
