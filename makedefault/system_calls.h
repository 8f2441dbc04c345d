// The system calls makedefault makes, on this platform's stand-ins.
//
// GetShortPathNameA: this platform has no 8.3 names; a path's "short form" is its canonical
// absolute path. SystemParametersInfoA: the screensaver timeout and switch live in the key store
// under "Control Panel\Desktop", as REG_SZ values the way Windows keeps them ("ScreenSaveTimeOut"
// in seconds, "ScreenSaveActive" "0" or "1").
#pragma once

#include <string>
#include <string_view>

namespace qm::makedefault {

inline constexpr unsigned SPI_GETSCREENSAVETIMEOUT = 14;
inline constexpr unsigned SPI_SETSCREENSAVETIMEOUT = 15;
inline constexpr unsigned SPI_SETSCREENSAVEACTIVE = 17;

// The key of the screensaver values below HKEY_CURRENT_USER.
inline constexpr std::string_view kDesktopKey = "Control Panel\\Desktop";

// The canonical absolute path of an existing file or folder (relative paths from the current
// folder, symlinks resolved); "" when there is no such path or it is empty. Never truncates.
std::string GetShortPathNameA(std::string_view longPath);

// SPI_GETSCREENSAVETIMEOUT: *static_cast<int*>(pvParam) := the timeout in seconds; false (the
// target untouched) when the value is missing or not a number of seconds.
// SPI_SETSCREENSAVETIMEOUT: the timeout := uiParam seconds.
// SPI_SETSCREENSAVEACTIVE: the screensaver on (uiParam != 0) or off.
// Other actions, a null pvParam for the read, and store failures give false. fWinIni is accepted
// and ignored: the store is the system's state here, so every change is kept.
bool SystemParametersInfoA(unsigned uiAction, unsigned uiParam, void* pvParam, unsigned fWinIni);

}  // namespace qm::makedefault
