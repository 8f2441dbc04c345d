// Names of files and folders between the program's narrow strings and std::filesystem. The
// program keeps every name as the system's narrow functions take it: UTF-8 on Linux; on Windows
// the active code page, which our manifest makes UTF-8 (Windows 10 1903 and later), and which
// older systems keep as their ANSI code page. A path must not be built from such a string, nor a
// name taken from one, by std::filesystem's own conversions: libstdc++ on Windows reads a narrow
// string byte by byte into the path and gives a path's name back as UTF-8 whatever the code
// page. Every crossing goes through these two.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qm::platform {

// The path of a name as the program keeps it.
std::filesystem::path PathFromName(std::string_view name);

// The name of a path as the program keeps it. On Windows a character that the active code page
// cannot hold becomes "?", as in the system's own A functions (never under the UTF-8 code page).
std::string NameOfPath(const std::filesystem::path& path);

}  // namespace qm::platform
