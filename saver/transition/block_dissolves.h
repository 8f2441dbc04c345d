// The block dissolves (entries 27 to 30): a band three grid lines wide sweeps an n x n grid one
// line per tick; each line in the band gets a random third of its cells per tick.
#pragma once

#include <string>

#include "saver/transition/engine.h"

namespace qm::transition {

// Draws the interval (20 ... 39 ms), then n (72, 75, 78 or 81), and sets up `entry` (27 ... 30).
void StartBlockDissolve(Engine& e, const std::string& FileName, int entry);

// Composes the frame, then sets the grid, clears every cell flag and starts the sweep.
void SetUpBlockDissolve(Engine& e, const std::string& FileName, int n, int interval, int entry);

void StepBlockDissolveRight(Engine& e);  // entry 27: grid columns, left to right
void StepBlockDissolveLeft(Engine& e);   // entry 28: grid columns, right to left
void StepBlockDissolveDown(Engine& e);   // entry 29: grid rows, top to bottom
void StepBlockDissolveUp(Engine& e);     // entry 30: grid rows, bottom to top

}  // namespace qm::transition
