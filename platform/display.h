// The screen and the system's message box, as the start-up's guards use them.
#pragma once

#include <string_view>

namespace qm::platform {

enum class MessageIcon { kError, kInformation };

// True when the screen takes its colours from a palette (256 colours or fewer), a mode the show
// cannot draw in; false for more colours, and when there is no screen to ask.
bool IsPaletteDisplay();

// The system's modal message box: `text` under `caption`, the icon and one "OK" button, centred on
// the screen and without a taskbar entry of its own. Returns once the user has closed it; false,
// showing nothing, when no box can be shown (no display). Text is UTF-8.
bool ShowMessageBox(std::string_view caption, std::string_view text, MessageIcon icon);

}  // namespace qm::platform
