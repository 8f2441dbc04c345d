// The interlaces (entries 23 to 26): three passes of two-line bands, six lines apart and offset
// by two and four lines, across the picture in one of four directions.
#pragma once

#include <string>

#include "saver/transition/engine.h"

namespace qm::transition {

// Draws the interval (10 ... 29 ms), then the bands per tick (10 ... 24), and sets up `entry`
// (23 ... 26).
void StartInterlace(Engine& e, const std::string& FileName, int entry);

// Composes the frame, then sets the extent, the start position, the timer, the entry and pass 0.
void SetUpInterlace(Engine& e, const std::string& FileName, int bands, int interval, int entry);

void StepInterlaceDown(Engine& e);   // entry 23: row bands from the top
void StepInterlaceUp(Engine& e);     // entry 24: row bands from the bottom
void StepInterlaceRight(Engine& e);  // entry 25: column bands from the left
void StepInterlaceLeft(Engine& e);   // entry 26: column bands from the right

}  // namespace qm::transition
