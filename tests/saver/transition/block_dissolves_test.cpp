#include "saver/transition/block_dissolves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "tests/saver/transition/reveal_rig.h"

namespace qm::transition {
namespace {

using test::Rig;

StepRoutine StepOf(int entry) {
  switch (entry) {
    case 27:
      return StepBlockDissolveRight;
    case 28:
      return StepBlockDissolveLeft;
    case 29:
      return StepBlockDissolveDown;
    default:
      return StepBlockDissolveUp;
  }
}

bool Forward(int entry) {
  return entry == 27 || entry == 29;
}

// Revealed cells of grid line `line` (a column for 27 and 28, a row for 29 and 30).
int DoneInLine(const TransitionState& s, int entry, int line) {
  int done = 0;
  for (int p = 1; p <= s.EffectStep; ++p) {
    done += (entry <= 28 ? s.CellDone.Get(line, p) : s.CellDone.Get(p, line)) ? 1 : 0;
  }
  return done;
}

TEST(BlockDissolves, StartDrawsIntervalThenGridSize) {
  // n := 70 + R(10), raised to the next multiple of 3.
  const int nFor[10] = {72, 72, 72, 75, 75, 75, 78, 78, 78, 81};
  for (int entry : {27, 28, 29, 30}) {
    for (int r10 = 0; r10 < 10; ++r10) {
      SCOPED_TRACE(testing::Message() << "entry " << entry << " R(10) = " << r10);
      const int r20 = (r10 * 7) % 20;
      Rig rig(1024, 768, {r20, r10});
      rig.e.state.EffectLimit = -5;
      StartBlockDissolve(rig.e, "", entry);
      EXPECT_EQ(rig.random.Asked(), (std::vector<int>{20, 10}));
      const TransitionState& s = rig.e.state;
      const int n = nFor[r10];
      EXPECT_EQ(s.TickInterval, 20 + r20);
      EXPECT_EQ(rig.timer.Interval(), 20 + r20);
      EXPECT_EQ(s.EffectStep, n);
      EXPECT_EQ(s.EffectCounter, Forward(entry) ? 1 : n + 2);
      EXPECT_EQ(s.EffectLimit, Forward(entry) ? n + 3 : -5);  // backward sweeps end at 0
      EXPECT_EQ(s.CellWidth, 1024 / n + 1);
      EXPECT_EQ(s.CellHeight, 768 / n + 1);
      EXPECT_EQ(s.ActiveEffect, entry);
      EXPECT_TRUE(s.EffectRunning);
    }
  }
}

// After the step at sweep position s the lines behind the band are complete, the band's lines
// hold two thirds and one third, and the lines ahead nothing; the phantom lines fill up alike.
TEST(BlockDissolves, BandRevealsEachLineAThirdPerTick) {
  for (int entry : {27, 28, 29, 30}) {
    SCOPED_TRACE(entry);
    const int n = 72;
    Rig rig(150, 110);
    SetUpBlockDissolve(rig.e, "", n, 25, entry);
    rig.PaintFrame();
    const TransitionState& s = rig.e.state;
    const int calls = rig.Run(StepOf(entry), 200, [&](int call) {
      if (!s.EffectRunning) return;
      // Forward: the step at position `at` serves at, at - 1, at - 2; backward: at - 2 ... at.
      const int at = Forward(entry) ? call : n + 3 - call;
      for (int line = -1; line <= n + 2; ++line) {
        const int behind = Forward(entry) ? at - line : line - (at - 2);
        const int want = behind < 0 ? 0 : behind >= 2 ? n : (behind + 1) * n / 3;
        if (line >= 1 && line <= n) {
          ASSERT_EQ(DoneInLine(s, entry, line), want) << "line " << line << " call " << call;
        }
      }
    });
    EXPECT_EQ(calls, n + 3);
    rig.ExpectRevealed();
  }
}

TEST(BlockDissolves, FirstStepOfTheRightwardSweepDrawsOnlyInColumnOne) {
  Rig rig(1024, 768);
  SetUpBlockDissolve(rig.e, "", 72, 25, 27);
  rig.PaintFrame();
  rig.Run(StepBlockDissolveRight, 1);
  // A third of the 72 cells of column 1 (15 x 11 each); the cells of rows 71 and 72 and the
  // lower part of row 70 lie below the picture.
  const TransitionState& s = rig.e.state;
  int cells = 0, visible = 0;
  for (int row = 1; row <= 72; ++row) {
    if (!s.CellDone.Get(1, row)) continue;
    ++cells;
    visible += 15 * std::max(0, std::min(768, row * 11) - (row - 1) * 11);
  }
  EXPECT_EQ(cells, 24);
  int drawn = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      if (rig.CopiesAt(x, y) == 0) continue;
      ++drawn;
      ASSERT_LT(x, 15) << "row " << y;
      ASSERT_TRUE(s.CellDone.Get(1, y / 11 + 1)) << "row " << y;
    }
  }
  EXPECT_EQ(drawn, visible);
}

// The first step serves its three lines in the order of the sweep, and a drawn cell that is
// already revealed is drawn again and counts nothing: the first line gets positions 1 ... 24,
// each new one drawn after a repeat of the one before; the next lines get the next positions,
// each drawn once.
TEST(BlockDissolves, FirstStepTakesTheDrawsInOrderAndRedrawsRevealedCells) {
  const int n = 72, third = n / 3;
  for (int entry : {27, 28, 29, 30}) {
    SCOPED_TRACE(entry);
    std::vector<int> script{0};
    for (int v = 1; v < third; ++v) script.insert(script.end(), {v - 1, v});
    for (int v = third; v < n; ++v) script.push_back(v);
    Rig rig(1024, 768, script);
    SetUpBlockDissolve(rig.e, "", n, 25, entry);
    rig.PaintFrame();
    rig.Run(StepOf(entry), 1);
    EXPECT_TRUE(rig.random.ScriptUsedUp());
    EXPECT_EQ(rig.random.Asked(), std::vector<int>(script.size(), n));
    // Forward: lines 1, 0, -1; backward: n, n + 1, n + 2.
    const std::vector<int> lines =
        Forward(entry) ? std::vector<int>{1, 0, -1} : std::vector<int>{n, n + 1, n + 2};
    const TransitionState& s = rig.e.state;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      for (int p = 1; p <= n; ++p) {
        const bool want = p > static_cast<int>(k) * third && p <= static_cast<int>(k + 1) * third;
        const bool got = entry <= 28 ? s.CellDone.Get(lines[k], p) : s.CellDone.Get(p, lines[k]);
        ASSERT_EQ(got, want) << "line " << lines[k] << " position " << p;
      }
    }
    // On the screen only the first line's cells 1 ... 24 (15 x 11 pixels each), once.
    const int line = lines[0];
    for (int y = 0; y < 768; ++y) {
      for (int x = 0; x < 1024; ++x) {
        const int col = x / 15 + 1, row = y / 11 + 1;
        const int p = entry <= 28 ? row : col;
        const bool want = (entry <= 28 ? col : row) == line && p <= third;
        ASSERT_EQ(rig.CopiesAt(x, y), want ? 1 : 0) << x << ", " << y;
      }
    }
  }
}

struct RunCase {
  const char* what;
  int entry, w, h, frameW, frameH;  // frame -1: the screen's size
  int n, cellW, cellH;
};
void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.what;
}

class BlockDissolveRun : public testing::TestWithParam<RunCase> {};

TEST_P(BlockDissolveRun, RevealsEveryCellOnce) {
  const RunCase& c = GetParam();
  Rig rig(c.w, c.h);
  SetUpBlockDissolve(rig.e, "", c.n, 25, c.entry);
  EXPECT_EQ(rig.e.state.CellWidth, c.cellW);
  EXPECT_EQ(rig.e.state.CellHeight, c.cellH);
  rig.PaintFrame(c.frameW, c.frameH);
  EXPECT_EQ(rig.Run(StepOf(c.entry)), c.n + 3);
  EXPECT_EQ(rig.e.state.ActiveEffect, 0);
  EXPECT_FALSE(rig.e.state.EffectRunning);
  rig.ExpectRevealed();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockDissolveRun,
    testing::Values(RunCase{"right_81", 27, 1024, 768, -1, -1, 81, 13, 10},
                    RunCase{"left_72", 28, 1024, 768, -1, -1, 72, 15, 11},
                    RunCase{"down_75", 29, 1023, 767, -1, -1, 75, 14, 11},
                    RunCase{"up_78", 30, 1023, 767, -1, -1, 78, 14, 10},
                    RunCase{"right_tiny", 27, 2, 2, -1, -1, 72, 1, 1},
                    RunCase{"up_plain_on_larger", 30, 1280, 1024, 1024, 768, 81, 16, 13},
                    RunCase{"left_plain_on_smaller", 28, 800, 600, 1024, 768, 78, 11, 8}),
    [](const testing::TestParamInfo<RunCase>& i) { return std::string(i.param.what); });

TEST(BlockDissolves, SeededStartsCoverTheirRange) {
  std::vector<int> seen;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    const int entry = 27 + static_cast<int>(seed % 4);
    Rig rig(97, 61, {}, seed);
    StartBlockDissolve(rig.e, "", entry);
    const int n = rig.e.state.EffectStep;
    EXPECT_TRUE(n == 72 || n == 75 || n == 78 || n == 81) << n;
    EXPECT_GE(rig.e.state.TickInterval, 20);
    EXPECT_LE(rig.e.state.TickInterval, 39);
    if (std::find(seen.begin(), seen.end(), n) == seen.end()) seen.push_back(n);
    rig.PaintFrame();
    EXPECT_EQ(rig.Run(StepOf(entry)), n + 3);
    rig.ExpectRevealed();
  }
  EXPECT_EQ(seen.size(), 4u);
}

}  // namespace
}  // namespace qm::transition
