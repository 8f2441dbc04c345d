// The saver's start-up on Linux: the rules of startup_rules.h on X11 and Qt, with XScreenSaver's
// windows.
#pragma once

#include <string_view>

#include "saver/mode/startup_rules.h"

namespace qm::saver {

// Runs the whole program for this command line and returns its exit code.
int Startup(int argc, char** argv);

// Reports an error that ends the start-up: on stderr, and in a message box when there is a
// display.
void ReportStartupError(std::string_view text);

}  // namespace qm::saver
