// Path helpers shared by every part that handles files.
#pragma once

#include <string>
#include <string_view>

namespace qm::saver {

// The path with the platform's separator (platform/user_dirs.h: a backslash on Windows, "/" on
// Linux) appended unless it already ends in one; "" gives the separator alone.
std::string AddTrailingBackslash(std::string_view path);

// The folder of the temporary files with a trailing separator (platform/temp_dir.h). Never fails:
// on Windows "c:\" stands in when the system gives none; on Linux a private folder, or a folder
// that does not exist when none can be had.
std::string GetTempDirectory();

// Trace point; discards its text.
inline void DebugTrace(std::string_view) {}

}  // namespace qm::saver
