// The saver's start-up: decides the run mode from the command line, applies the palette guard and
// the single-instance lock, and hands over to the window of the mode.
#pragma once

#include <string_view>

namespace qm::saver {

// Exit codes of the program.
inline constexpr int kExitOk = 0;     // normal end, a silent second instance, a signal
inline constexpr int kExitError = 1;  // an error was reported, or the palette guard refused

// The text of the palette guard.
inline constexpr std::string_view kPaletteMessage =
    "Sorry, but you cannot run this screensaver without changing your color mode. See the readme "
    "file in the Quillmoor - KQ program group for details.";

// Runs the whole program for this command line and returns its exit code.
int Startup(int argc, char** argv);

// Reports an error that ends the start-up: on stderr, and in a message box when there is a
// display.
void ReportStartupError(std::string_view text);

}  // namespace qm::saver
