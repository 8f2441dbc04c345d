// The two options that the Linux programs answer as every command on a Linux system does:
// --help prints how to use the program and --version its version, both on stdout, and the
// program ends with 0 before it touches a display or any setting. Only these exact spellings
// count, and only as the first argument: anything else keeps its meaning on the program's own
// command line (the screensaver's switches, makedefault's path). The Windows programs keep the
// command lines of their own system and answer neither.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace qm::common {

// The version of this build, the one the packages and the Windows version information carry.
std::string_view Version();

enum class InfoOption { kNone, kHelp, kVersion };

// What the first argument asks for: kHelp for "--help", kVersion for "--version", else kNone.
InfoOption InfoOptionOf(int argc, const char* const* argv);

// The program's name as it was started (the last part of argv[0]), or `fallback`.
std::string ProgramName(int argc, const char* const* argv, std::string_view fallback);

// Writes the answer to `out`: `usage` for kHelp, "<program> <version>" for kVersion, each ended
// by a new line. Returns the exit code: 0, or 1 when the text could not be written (said on
// stderr), as when stdout is a full disk.
int AnswerInfoOption(InfoOption option, std::string_view program, std::string_view usage,
                     std::FILE* out);

}  // namespace qm::common
