// Block dissolves: a band of three grid lines sweeps the n x n grid one line per tick. Each line
// in the band gets n / 3 of its still hidden cells per tick, so it is complete after its third
// tick. The sweep runs over the phantom lines -1, 0, n + 1 and n + 2 too (their cells lie off the
// picture and change nothing), which keeps that rhythm for the first and the last real lines.
#include "saver/transition/block_dissolves.h"

#include <algorithm>
#include <array>

namespace qm::transition {

namespace {

bool IsForwardEntry(int entry) {
  return entry == 27 || entry == 29;
}

// The cells a step reveals, by line of the band (0 for the lowest line index) and position.
using FreshCells = std::array<std::array<bool, CellGrid::kSide>, 3>;

// Reveals n / 3 hidden cells of `line`, a grid column when `columns`, else a grid row, drawing
// from `random`, and marks them in `marks` for the copy at the end of the step.
template <bool columns, typename Generator>
void RevealThird(TransitionState& s, Generator& random, int line,
                 std::array<bool, CellGrid::kSide>& marks) {
  const int n = s.EffectStep;
  const auto done = [&](int p) {
    return columns ? s.CellDone.Get(line, p) : s.CellDone.Get(p, line);
  };
  for (int k = 0; k < n / 3; ++k) {
    int p = random.R(n) + 1;
    while (done(p)) p = random.R(n) + 1;
    if (columns) {
      s.CellDone.Set(line, p, true);
    } else {
      s.CellDone.Set(p, line, true);
    }
    marks[static_cast<std::size_t>(p)] = true;
  }
}

// Serves the band's three lines in the given order, each `order[k]` a slot 0 ... 2 (the line
// lowest + slot).
template <bool columns>
void RevealBand(Engine& e, int lowest, std::array<int, 3> order, FreshCells& fresh) {
  e.WithGenerator([&](auto& random) {
    for (int slot : order)
      RevealThird<columns>(e.state, random, lowest + slot, fresh[static_cast<std::size_t>(slot)]);
  });
}

// Copies the step's cells, the draws all done: row by row of the grid and left to right, so the
// cells that share their screen rows are copied in one pass over them. Every cell of the band is
// written to the queue and only the fresh ones kept, which spares a hard-to-predict branch per
// cell.
void CopyFresh(Engine& e, bool columns, int lowest, const FreshCells& fresh) {
  const TransitionState& s = e.state;
  const int n = s.EffectStep, cw = s.CellWidth, ch = s.CellHeight;
  const auto band = 3 * static_cast<std::size_t>(n);
  if (e.queued.Room() < band) FlushFrameCopies(e);
  Rect* out = e.queued.Data() + e.queued.Size();
  std::size_t count = 0;
  const auto keep = [&](bool isFresh, Rect cell) {
    out[count] = cell;
    count += static_cast<std::size_t>(isFresh);
  };
  if (columns) {
    for (int p = 1; p <= n; ++p) {
      for (std::size_t slot = 0; slot < 3; ++slot) {
        const int left = (lowest + static_cast<int>(slot) - 1) * cw;
        keep(fresh[slot][static_cast<std::size_t>(p)], {left, (p - 1) * ch, left + cw, p * ch});
      }
    }
  } else {
    for (std::size_t slot = 0; slot < 3; ++slot) {
      const int top = (lowest + static_cast<int>(slot) - 1) * ch;
      for (int p = 1; p <= n; ++p)
        keep(fresh[slot][static_cast<std::size_t>(p)], {(p - 1) * cw, top, p * cw, top + ch});
    }
  }
  e.queued.Grow(count);
  FlushFrameCopies(e);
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
  FreshCells fresh{};
  if (columns) {
    RevealBand<true>(e, at - 2, {2, 1, 0}, fresh);
  } else {
    RevealBand<false>(e, at - 2, {2, 1, 0}, fresh);
  }
  CopyFresh(e, columns, at - 2, fresh);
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
  FreshCells fresh{};
  if (columns) {
    RevealBand<true>(e, at - 2, {0, 1, 2}, fresh);
  } else {
    RevealBand<false>(e, at - 2, {0, 1, 2}, fresh);
  }
  CopyFresh(e, columns, at - 2, fresh);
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
