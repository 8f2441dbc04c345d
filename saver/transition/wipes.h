// Wipes (entries 13 to 16): a strip travelling across the screen (modes 1 to 4), a square growing
// out of a corner (modes 5 to 8), or a triangle growing out of the left or top edge that widens
// into the whole screen (modes 9, 10).
#pragma once

#include <string>

#include "saver/transition/engine.h"

namespace qm::transition {

// Draws the mode, then the step (10 ... 29), then the interval (8 ... 27 ms), and sets up
// `entry` (13 ... 16).
void StartWipe(Engine& e, const std::string& FileName, int entry);

// Composes the frame, then sets the mode, the counter, the limit and the timer; ActiveEffect 13.
void SetUpWipe(Engine& e, const std::string& FileName, int s, int interval, int mode);

void StepWipe(Engine& e);  // ActiveEffect 13 ... 16

}  // namespace qm::transition
