// makedefault's work: make a screensaver file the system's screensaver and switch it on.
#pragma once

#include <string_view>

namespace qm::makedefault {

// The five system operations in their order (platform/system_settings.h, platform/profile.h): the
// short path of `path`, written as [boot] SCRNSAVE.EXE in "SYSTEM.INI" (empty when the path names
// no file); a zero or unreadable timeout set to 5 seconds; the screensaver switched on. Then the
// desktop's own screensaver program, where the platform has one (desktop_saver.h): on Linux,
// where XScreenSaver is installed, the same file made its one hack in the user's settings file of
// XScreenSaver (started, with the system's timeout, when there is none yet). Failures are ignored
// one by one: every step runs. Never throws.
void MakeDefault(std::string_view path) noexcept;

}  // namespace qm::makedefault
