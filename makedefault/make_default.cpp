#include "makedefault/make_default.h"

#include <string>

#include "makedefault/desktop_saver.h"
#include "platform/profile.h"
#include "platform/system_settings.h"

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
  using namespace platform;
  std::string shortPath;
  Run([&] { shortPath = GetShortPathNameA(path); });
  Run([&] { WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", shortPath, "SYSTEM.INI"); });
  Run([] {
    int timeout = 0;
    SystemParametersInfoA(kSpiGetScreenSaveTimeout, 0, &timeout, 0);
    if (timeout == 0) SystemParametersInfoA(kSpiSetScreenSaveTimeout, 5, nullptr, 0);
  });
  Run([] { SystemParametersInfoA(kSpiSetScreenSaveActive, 1, nullptr, 0); });
  Run([&] { MakeDesktopSaverDefault(shortPath); });
}

}  // namespace qm::makedefault
