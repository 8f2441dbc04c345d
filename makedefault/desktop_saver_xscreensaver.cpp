// Linux: XScreenSaver runs the screensaver, so makedefault makes the file its one hack as well.
#include <filesystem>

#include "makedefault/desktop_saver.h"
#include "makedefault/xscreensaver_prefs.h"
#include "platform/system_settings.h"

namespace qm::makedefault {

void MakeDesktopSaverDefault(const std::string& shortPath) {
  std::error_code ec;
  if (shortPath.empty() || !std::filesystem::is_regular_file(shortPath, ec)) return;
  int timeout = 0;  // as the system now has it: not zero after makedefault's steps before this
  platform::SystemParametersInfoA(platform::kSpiGetScreenSaveTimeout, 0, &timeout, 0);
  MakeXScreenSaverDefault(shortPath, timeout);
}

}  // namespace qm::makedefault
