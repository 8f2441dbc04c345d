// The system settings that make a screensaver the system's own: the short form of its path and
// the screensaver's timeout and switch (SYSTEM.INI itself is platform/profile.h).
//
// Windows: the system's GetShortPathNameA and SystemParametersInfoA. Linux, which has neither 8.3
// names nor such a switch: the "short form" is the canonical absolute path, and the timeout and
// switch live in the key store under HKEY_CURRENT_USER "Control Panel\Desktop", as REG_SZ values
// the way Windows keeps them ("ScreenSaveTimeOut" in seconds, "ScreenSaveActive" "0" or "1").
#pragma once

#include <string>
#include <string_view>

namespace qm::platform {

// The actions of SystemParametersInfoA used here, with the system's values
// (SPI_GETSCREENSAVETIMEOUT and so on; the system's header makes those names macros, so ours are
// spelt differently).
inline constexpr unsigned kSpiGetScreenSaveTimeout = 14;
inline constexpr unsigned kSpiSetScreenSaveTimeout = 15;
inline constexpr unsigned kSpiGetScreenSaveActive = 16;
inline constexpr unsigned kSpiSetScreenSaveActive = 17;

// The short form of an existing file's or folder's path, as GetShortPathNameA gives it into a
// buffer of 260 characters; "" when the path is empty, names nothing, or its short form would not
// fit that buffer. Never truncates. (Linux: the canonical absolute path, relative paths taken
// from the current folder and symlinks resolved.)
std::string GetShortPathNameA(std::string_view longPath);

// kSpiGetScreenSaveTimeout: *static_cast<int*>(pvParam) := the timeout in seconds.
// kSpiGetScreenSaveActive: *static_cast<int*>(pvParam) := 1 when the screensaver is on, else 0.
// kSpiSetScreenSaveTimeout: the timeout := uiParam seconds.
// kSpiSetScreenSaveActive: the screensaver on (uiParam != 0) or off.
// False when the call failed: a read leaves its target untouched then. Other actions and a null
// pvParam for a read give false. fWinIni 0 applies the change without storing it in the user's
// profile (on Linux every change is kept: the store is the system's state there).
bool SystemParametersInfoA(unsigned uiAction, unsigned uiParam, void* pvParam, unsigned fWinIni);

}  // namespace qm::platform
