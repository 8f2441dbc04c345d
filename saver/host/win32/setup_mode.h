// /c and /c:<window> on Windows: the settings mode, and the show of its Test button.
#pragma once

#include <windows.h>

#include <string_view>

namespace qm::saver {

// The owner of the dialog that the command line names: the window of "/C:<handle>" (the display
// settings' own), or of a second argument "<handle>"; null when none is given or it is no
// window.
HWND ConfigureOwner(std::string_view param1, std::string_view param2);

// Runs Configure mode (the settings are loaded): the settings dialog over `owner` (may be null),
// its Test button showing the slideshow modally. Returns the exit code.
int RunSetupMode(HWND owner);

}  // namespace qm::saver
