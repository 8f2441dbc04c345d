// The desktop's own screensaver program, where a platform runs one beside the system's switch.
#pragma once

#include <string>

namespace qm::makedefault {

// Makes the file at `shortPath` (as GetShortPathNameA gave it; "" when there is none) the
// screensaver of that program too. On Linux that is XScreenSaver: the user's ~/.xscreensaver,
// made with the system's timeout where XScreenSaver is installed and the user has none
// (xscreensaver_prefs.h); on Windows the system's switch is all there is, and nothing happens.
// Failures are ignored, as every step of makedefault's.
void MakeDesktopSaverDefault(const std::string& shortPath);

}  // namespace qm::makedefault
