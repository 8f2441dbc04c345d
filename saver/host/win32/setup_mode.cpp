// Configure mode on Windows: the settings dialog (saver/setup/win32/setup_window.h), whose Test
// button runs the show's window modally over the dialog.
#include "saver/host/win32/setup_mode.h"

#include <cstdint>
#include <optional>

#include "saver/mode/run_mode.h"
#include "saver/mode/startup_rules.h"
#include "saver/setup/win32/setup_window.h"
#include "saver/slideshow/win32/show_window.h"

namespace qm::saver {

HWND ConfigureOwner(std::string_view param1, std::string_view param2) {
  const std::size_t colon = param1.find(':');
  const std::string_view text = colon != std::string_view::npos ? param1.substr(colon + 1) : param2;
  const std::optional<std::int32_t> handle = ParseWindowHandle(text);
  if (!handle) return nullptr;
  // Window handles are 32-bit values, also in a 64-bit process.
  const auto window =
      reinterpret_cast<HWND>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(*handle)));
  return IsWindow(window) ? window : nullptr;
}

int RunSetupMode(HWND owner) {
  int exitCode = kExitOk;
  RunSetupDialog(owner, [&exitCode] {
    // The dialog is the active window while its Test button runs: the show is modal to it.
    const int code = RunTestShow(GetActiveWindow());
    if (code != 0) exitCode = code;
  });
  return exitCode;
}

}  // namespace qm::saver
