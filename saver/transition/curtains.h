// Curtains and contracting blocks (entries 1 to 7): the screen cut into bands of n pixels, and in
// every band strips of the new frame that grow by one pixel per tick from the band edges.
#pragma once

#include <array>
#include <string>

#include "saver/transition/engine.h"

namespace qm::transition {

// Strip kinds: 1 grows right from a band edge, 2 left, 3 down, 4 up; 0 draws nothing.
using CurtainKinds = std::array<int, 4>;

// Draws the band size, the interval and the four strip kinds of `entry` (1 ... 7), in this
// order, and sets up the effect.
void StartCurtains(Engine& e, const std::string& FileName, int entry);

// Composes the frame, then sets the bands, the counters and the timer; ActiveEffect 1.
void SetUpCurtains(Engine& e, const std::string& FileName, int n, int interval,
                   const CurtainKinds& kinds);

void StepCurtains(Engine& e);  // ActiveEffect 1 ... 7

}  // namespace qm::transition
