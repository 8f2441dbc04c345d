// Random block dissolves: an n x n grid over the picture whose cells arrive in a random order,
// m + 1 of them per tick. The three entries differ only in the ranges they draw from.
#include "saver/transition/random_blocks.h"

#include <algorithm>
#include <array>

#include "saver/transition/line_set.h"
#include "saver/transition/transition_list.h"

namespace qm::transition {

namespace {

// Each value is base + R(spread); the ranges of the large, medium and small blocks.
struct Draw {
  int base;
  int spread;
};
struct BlockRanges {
  Draw interval;  // ms
  Draw n;         // made even afterwards
  Draw m;         // made odd afterwards
};
constexpr BlockRanges kLarge{{100, 50}, {3, 2}, {1, 1}};
constexpr BlockRanges kMedium{{10, 40}, {12, 15}, {10, 10}};
constexpr BlockRanges kSmall{{10, 40}, {31, 32}, {20, 25}};

const BlockRanges& RangesOf(int entry) {
  switch (entry) {
    case 21:
      return kMedium;
    case 22:
      return kSmall;
    default:
      return kLarge;
  }
}

int DrawFrom(Engine& e, Draw d) {
  return d.base + e.R(d.spread);
}

}  // namespace

void StartRandomBlockDissolve(Engine& e, const std::string& FileName, int entry) {
  const BlockRanges& r = RangesOf(entry);
  const int interval = DrawFrom(e, r.interval);
  int n = DrawFrom(e, r.n);
  if (n % 2 != 0) ++n;
  int m = DrawFrom(e, r.m);
  if (m % 2 == 0) ++m;
  SetUpRandomBlocks(e, FileName, n, interval, m);
}

void SetUpRandomBlocks(Engine& e, const std::string& FileName, int n, int interval, int m) {
  ComposeNextFrame(e, FileName);
  // The grid must fit the cell flags and be at least one cell.
  n = std::clamp(n, 1, CellGrid::kLast);
  TransitionState& s = e.state;
  s.FrameHeight = e.H();
  s.FrameWidth = e.W();
  s.TickInterval = interval;
  s.EffectStep = n;
  s.EffectMode = m;
  s.EffectLimit = n * n;
  for (int col = 1; col <= n; ++col) {
    for (int row = 1; row <= n; ++row) s.CellDone.Set(col, row, false);
  }
  s.EffectCounter = 0;
  s.CellWidth = s.FrameWidth / n + 1;
  s.CellHeight = s.FrameHeight / n + 1;
  s.ActiveEffect = kRandomBlocksEffect;
  e.timer1.SetInterval(s.TickInterval);
  s.EffectRunning = true;
}

void StepRandomBlocks(Engine& e) {
  TransitionState& s = e.state;
  if (!BeginStep(s, s.EffectCounter >= s.EffectLimit)) return;
  const int n = s.EffectStep;
  // This step's cells by grid row, queued in row and column order after the draws, so that the
  // copy finds them sorted: sorting cells drawn in a random order costs about as much as drawing.
  std::array<LineSet, CellGrid::kLast + 1> drawn;
  int firstRow = n + 1, lastRow = 0;
  e.WithGenerator([&](auto& random) {
    for (int k = 0; k <= s.EffectMode && s.EffectCounter < s.EffectLimit; ++k) {
      // Rejection sampling over the whole grid; a free cell exists while the counter is below n².
      int col = 0;
      int row = 0;
      do {
        col = random.R(n) + 1;
        row = random.R(n) + 1;
      } while (s.CellDone.Get(col, row));
      s.CellDone.Set(col, row, true);
      drawn[static_cast<std::size_t>(row)].Add(col);
      firstRow = std::min(firstRow, row);
      lastRow = std::max(lastRow, row);
      ++s.EffectCounter;
    }
  });
  for (int row = firstRow; row <= lastRow; ++row)
    drawn[static_cast<std::size_t>(row)].ForEach([&](int col) { QueueTile(e, col, row); });
  FlushFrameCopies(e);
  s.EffectRunning = true;
}

}  // namespace qm::transition
