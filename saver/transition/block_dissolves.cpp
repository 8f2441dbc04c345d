// Block dissolves: a band of three grid lines sweeps the n x n grid one line per tick. Each line
// in the band gets n / 3 of its still hidden cells per tick, so it is complete after its third
// tick. The sweep runs over the phantom lines -1, 0, n + 1 and n + 2 too (their cells lie off the
// picture and change nothing), which keeps that rhythm for the first and the last real lines.
#include "saver/transition/block_dissolves.h"

#include <algorithm>

namespace qm::transition {

namespace {

bool IsForwardEntry(int entry) {
  return entry == 27 || entry == 29;
}

// Reveals n / 3 hidden cells of `line`, a grid column when `columns`, else a grid row. The cells
// are queued; the step copies the cells of its three lines together once all are drawn.
void RevealThird(Engine& e, bool columns, int line) {
  TransitionState& s = e.state;
  const int n = s.EffectStep;
  for (int k = 0; k < n / 3; ++k) {
    int p = e.R(n) + 1;
    if (columns) {
      while (s.CellDone.Get(line, p)) p = e.R(n) + 1;
      s.CellDone.Set(line, p, true);
      QueueTile(e, line, p);
    } else {
      while (s.CellDone.Get(p, line)) p = e.R(n) + 1;
      s.CellDone.Set(p, line, true);
      QueueTile(e, p, line);
    }
  }
}

// The line furthest ahead in the direction of the sweep is served first.
void StepForward(Engine& e, bool columns) {
  TransitionState& s = e.state;
  s.EffectRunning = false;
  if (s.EffectCounter >= s.EffectLimit) {
    s.ActiveEffect = 0;
    return;
  }
  const int at = s.EffectCounter;
  RevealThird(e, columns, at);
  RevealThird(e, columns, at - 1);
  RevealThird(e, columns, at - 2);
  FlushFrameCopies(e);
  s.EffectCounter = at + 1;
  s.EffectRunning = true;
}

void StepBackward(Engine& e, bool columns) {
  TransitionState& s = e.state;
  s.EffectRunning = false;
  if (s.EffectCounter <= 0) {
    s.ActiveEffect = 0;
    return;
  }
  const int at = s.EffectCounter;
  RevealThird(e, columns, at - 2);
  RevealThird(e, columns, at - 1);
  RevealThird(e, columns, at);
  FlushFrameCopies(e);
  s.EffectCounter = at - 1;
  s.EffectRunning = true;
}

}  // namespace

void StartBlockDissolve(Engine& e, const std::string& FileName, int entry) {
  const int interval = 20 + e.R(20);
  int n = 70 + e.R(10);
  if (n % 3 != 0) ++n;
  if (n % 3 != 0) ++n;
  SetUpBlockDissolve(e, FileName, n, interval, entry);
}

void SetUpBlockDissolve(Engine& e, const std::string& FileName, int n, int interval, int entry) {
  ComposeNextFrame(e, FileName);
  // The sweep reaches line n + 2, the last index of the cell flags.
  n = std::clamp(n, 1, CellGrid::kLast - 2);
  TransitionState& s = e.state;
  s.FrameHeight = e.H();
  s.FrameWidth = e.W();
  s.TickInterval = interval;
  s.EffectStep = n;
  if (IsForwardEntry(entry)) s.EffectLimit = n + 3;
  s.CellDone.ClearAll();
  s.EffectCounter = IsForwardEntry(entry) ? 1 : n + 2;
  s.CellWidth = s.FrameWidth / n + 1;
  s.CellHeight = s.FrameHeight / n + 1;
  s.ActiveEffect = static_cast<std::uint8_t>(entry);
  e.timer1.SetInterval(s.TickInterval);
  s.EffectRunning = true;
}

void StepBlockDissolveRight(Engine& e) {
  StepForward(e, true);
}
void StepBlockDissolveLeft(Engine& e) {
  StepBackward(e, true);
}
void StepBlockDissolveDown(Engine& e) {
  StepForward(e, false);
}
void StepBlockDissolveUp(Engine& e) {
  StepBackward(e, false);
}

}  // namespace qm::transition
