// The line dissolves (entries 17 to 19): rows, columns, or a column and the row of the same
// index, revealed one line at a time in a shuffled order, a drawn number of lines per tick.
#pragma once

#include <string>

#include "saver/transition/engine.h"

namespace qm::transition {

// Draws the interval (10 ... 29 ms), then the lines per tick (25 ... 49), and sets up `entry`
// (17, 18 or 19).
void StartLineDissolve(Engine& e, const std::string& FileName, int entry);

// Composes the frame, then sets the line count, the shuffled order, the timer and the entry.
void SetUpLineDissolve(Engine& e, const std::string& FileName, int linesPerTick, int interval,
                       int entry);

// Fills the first L entries of LineOrder with a random permutation of 0 ... L - 1 (rejection
// sampling). LineOrder must hold at least L entries.
void ShuffleLines(Engine& e, int L);

void StepRowDissolve(Engine& e);     // entry 17
void StepColumnDissolve(Engine& e);  // entry 18
void StepCrossDissolve(Engine& e);   // entry 19

}  // namespace qm::transition
