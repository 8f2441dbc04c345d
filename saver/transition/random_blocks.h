// The random block dissolves (entries 20 to 22): an n x n grid whose cells are revealed in a
// random order, m + 1 cells per tick.
#pragma once

#include <string>

#include "saver/transition/engine.h"

namespace qm::transition {

// Draws the interval, then the grid size n (made even), then m (made odd), from the ranges of
// `entry` (20 large, 21 medium, 22 small), and sets up the effect.
void StartRandomBlockDissolve(Engine& e, const std::string& FileName, int entry);

// Composes the frame, then sets the grid, clears its cells and starts the timer; ActiveEffect 20.
void SetUpRandomBlocks(Engine& e, const std::string& FileName, int n, int interval, int m);

void StepRandomBlocks(Engine& e);  // entries 20 to 22

}  // namespace qm::transition
