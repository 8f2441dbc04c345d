// /c and /c:<window> on Windows: the settings mode, and the show of its Test button.
#pragma once

#include <windows.h>

namespace qm::saver {

// Runs Configure mode (the settings are loaded) and returns the exit code. For now it says that
// the settings dialog is not in this build.
int RunSetupMode();

}  // namespace qm::saver
