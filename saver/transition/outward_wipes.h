// Outward wipes (entries 8 to 10): a band centred on the screen that widens (mode 1), grows in
// height (mode 2), or both (mode 3) until it reaches the screen's edges.
#pragma once

#include <string>

#include "saver/transition/engine.h"

namespace qm::transition {

// Draws the interval (10 ... 19 ms), then the step (3 ... 32), and sets up `entry` (8 ... 10).
void StartOutwardWipe(Engine& e, const std::string& FileName, int entry);

// Composes the frame, then sets the halves, the counter and the timer; ActiveEffect 8.
void SetUpOutwardWipe(Engine& e, const std::string& FileName, int s, int interval, int mode);

void StepOutwardWipe(Engine& e);  // ActiveEffect 8 ... 10

}  // namespace qm::transition
