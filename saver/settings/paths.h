// Path helpers shared by every part that handles files.
#pragma once

#include <string>
#include <string_view>

namespace qm::saver {

// This platform's separator.
inline constexpr char kPathSeparator = '/';

// The path with "/" appended unless it already ends in one; "" gives "/".
std::string AddTrailingBackslash(std::string_view path);

// The private temporary folder with a trailing "/". Never fails: when no private folder can be
// had, the private cache fallback stands in, and when not even that can be made, a folder that
// does not exist (so every temporary file fails to be made, and the reason is on stderr).
std::string GetTempDirectory();

// Trace point; discards its text.
inline void DebugTrace(std::string_view) {}

}  // namespace qm::saver
