// Linux: XScreenSaver runs the screensaver, so makedefault makes the file its one hack as well.
#include <filesystem>

#include "makedefault/desktop_saver.h"
#include "makedefault/xscreensaver_prefs.h"

namespace qm::makedefault {

void MakeDesktopSaverDefault(const std::string& shortPath) {
  std::error_code ec;
  if (!shortPath.empty() && std::filesystem::is_regular_file(shortPath, ec))
    MakeXScreenSaverDefault(shortPath);
}

}  // namespace qm::makedefault
