#include "makedefault/make_default.h"

#include <filesystem>
#include <string>

#include "makedefault/system_calls.h"
#include "makedefault/xscreensaver_prefs.h"
#include "platform/profile.h"

namespace qm::makedefault {

namespace {

// Each step on its own: one that fails, even by throwing, keeps the next from being skipped.
template <typename Step>
void Run(Step step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

void MakeDefault(std::string_view path) noexcept {
  std::string shortPath;
  Run([&] { shortPath = GetShortPathNameA(path); });
  Run([&] {
    platform::WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", shortPath, "SYSTEM.INI");
  });
  Run([] {
    int timeout = 0;
    SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
    if (timeout == 0) SystemParametersInfoA(SPI_SETSCREENSAVETIMEOUT, 5, nullptr, 0);
  });
  Run([] { SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0); });
  Run([&] {
    std::error_code ec;
    if (shortPath.empty() || !std::filesystem::is_regular_file(shortPath, ec)) return;
    int timeout = 0;  // as the system now has it: not zero after the steps above
    SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
    MakeXScreenSaverDefault(shortPath, timeout);
  });
}

}  // namespace qm::makedefault
