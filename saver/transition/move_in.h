// Move-in (entries 11 and 12): the new frame slides onto the screen from one edge, over the old
// picture, until it stands in place.
#pragma once

#include <string>

#include "saver/transition/engine.h"

namespace qm::transition {

// Draws the mode (1, 2 for entry 11; 3, 4 for entry 12), then the interval (10 ... 24 ms), then
// the step (3 ... 22), and sets up the effect.
void StartMoveIn(Engine& e, const std::string& FileName, int entry);

// Composes the frame, then sets the limit, the counter and the timer; ActiveEffect 12.
void SetUpMoveIn(Engine& e, const std::string& FileName, int s, int interval, int mode);

void StepMoveIn(Engine& e);  // ActiveEffect 11, 12

}  // namespace qm::transition
