// Whether a program can reach its X display, asked before its toolkit starts: Qt's xcb platform
// aborts the whole process when it cannot connect ("no Qt platform plugin could be
// initialized"), where our programs say why in one line and end with 1.
#pragma once

#include <string>

namespace qm::platform {

// Empty when the display that DISPLAY names can be opened, and when QT_QPA_PLATFORM names
// another platform than xcb (offscreen: no display is needed); otherwise why it cannot:
// "cannot open the X display ':7'", or "cannot open the X display: DISPLAY is not set".
std::string X11DisplayProblem();

}  // namespace qm::platform
