/*
 * Pins the random block dissolves down in three ways: scripted draws show which parameters a start
 * derives, 400 seeded starts show their spread, and full runs check the reveal. The first two read
 * the engine's state after the start routine, where EffectStep holds the grid size n and
 * EffectMode holds m. The runs skip the draws by handing n and m to the set-up, then paint the
 * frame and step to the end. A step takes m + 1 of the n * n cells, which fixes the number of
 * calls.
 */
#include "saver/transition/random_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <vector>

#include "tests/saver/transition/reveal_rig.h"

namespace qm::transition {
namespace {

using test::Rig;

TEST(RandomBlocks, StartDrawsIntervalThenGridThenCellsPerStep) {
  struct Case {
    int entry;
    std::vector<int> script;  // values of the three draws
    std::vector<int> asked;   // their ranges, in the order drawn
    int interval, n, m;
  };
  // Grid draws are rounded to even sizes: for entry 21 a draw of 1 gives 14, for entry 22 a draw
  // of 31 gives 62. Entry 20 still makes all three draws, though n and m come out as 4 and 1.
  const Case cases[] = {
      {20, {0, 0, 0}, {50, 2, 1}, 100, 4, 1},       {20, {49, 1, 0}, {50, 2, 1}, 149, 4, 1},
      {21, {0, 0, 0}, {40, 15, 10}, 10, 12, 11},    {21, {5, 1, 1}, {40, 15, 10}, 15, 14, 11},
      {21, {39, 14, 9}, {40, 15, 10}, 49, 26, 19},  {22, {0, 0, 0}, {40, 32, 25}, 10, 32, 21},
      {22, {39, 31, 24}, {40, 32, 25}, 49, 62, 45}, {22, {20, 2, 3}, {40, 32, 25}, 30, 34, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << c.entry << " first value " << c.script[0]);
    Rig rig(1024, 768, c.script);
    StartRandomBlockDissolve(rig.e, "", c.entry);
    EXPECT_EQ(rig.random.Asked(), c.asked);  // the set-up itself draws nothing
    const TransitionState& s = rig.e.state;
    EXPECT_EQ(s.TickInterval, c.interval);
    EXPECT_EQ(rig.timer.Interval(), c.interval);
    EXPECT_EQ(s.EffectStep, c.n);
    EXPECT_EQ(s.EffectMode, c.m);
    EXPECT_EQ(s.EffectLimit, c.n * c.n);
    EXPECT_EQ(s.EffectCounter, 0);
    // The extra 1 makes n cells reach past the far edge even when the division is exact: 1024 / 4
    // + 1 = 257, and 4 * 257 = 1028.
    EXPECT_EQ(s.CellWidth, 1024 / c.n + 1);
    EXPECT_EQ(s.CellHeight, 768 / c.n + 1);
    EXPECT_EQ(s.ActiveEffect, 20);
    EXPECT_TRUE(s.EffectRunning);
  }
}

// Over many starts every value of the ranges turns up, and nothing else: n even, m odd.
TEST(RandomBlocks, SeededStartsCoverTheirRanges) {
  struct Case {
    int entry;
    std::set<int> ns, ms;
  };
  const Case cases[] = {
      {20, {4}, {1}},
      {21, {12, 14, 16, 18, 20, 22, 24, 26}, {11, 13, 15, 17, 19}},
      {22,
       {32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62},
       {21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    std::set<int> ns, ms, intervals;
    // One rig serves all 400 starts, so the generator runs on between them instead of repeating
    // its first draws.
    Rig rig(8, 8, {}, 7);
    for (int run = 0; run < 400; ++run) {
      StartRandomBlockDissolve(rig.e, "", c.entry);
      ns.insert(rig.e.state.EffectStep);
      ms.insert(rig.e.state.EffectMode);
      intervals.insert(rig.e.state.TickInterval);
    }
    EXPECT_EQ(ns, c.ns);
    EXPECT_EQ(ms, c.ms);
    const int first = c.entry == 20 ? 100 : 10;
    const int count = c.entry == 20 ? 50 : 40;
    EXPECT_EQ(*intervals.begin(), first);
    EXPECT_EQ(*intervals.rbegin(), first + count - 1);
  }
}

struct RunCase {
  const char* what;
  int w, h, frameW, frameH;  // frame -1: the screen's size
  int n, m;
  int cellW, cellH;
  int revealingSteps;  // ceil(n² / (m + 1))
};
void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.what;
}

class RandomBlocksRun : public testing::TestWithParam<RunCase> {};

TEST_P(RandomBlocksRun, RevealsEveryCellOnce) {
  const RunCase& c = GetParam();
  Rig rig(c.w, c.h);
  // A flag outside the grid is neither cleared nor read.
  rig.e.state.CellDone.Set(c.n + 1, 1, true);
  SetUpRandomBlocks(rig.e, "", c.n, 120, c.m);
  EXPECT_EQ(rig.e.state.CellWidth, c.cellW);
  EXPECT_EQ(rig.e.state.CellHeight, c.cellH);
  rig.PaintFrame(c.frameW, c.frameH);
  const int cells = c.n * c.n;
  // With n = 14 and m = 11 the counter reaches 192 after call 16 and is capped at 196 after call
  // 17; call 18 leaves it there and ends the effect.
  const int calls = rig.Run(StepRandomBlocks, 100000, [&](int call) {
    EXPECT_EQ(rig.e.state.EffectCounter, std::min(call * (c.m + 1), cells)) << "call " << call;
  });
  EXPECT_EQ(calls, c.revealingSteps + 1);
  EXPECT_EQ(rig.e.state.ActiveEffect, 0);
  for (int col = 1; col <= c.n; ++col) {
    for (int row = 1; row <= c.n; ++row) ASSERT_TRUE(rig.e.state.CellDone.Get(col, row));
  }
  EXPECT_TRUE(rig.e.state.CellDone.Get(c.n + 1, 1));
  rig.ExpectRevealed();
}

// Cell sizes follow the screen, not the frame: 1280 / 4 + 1 = 321 although that frame is 1024
// wide. On the 2 x 2 screen most cells lie outside, yet all 16 still take their turn, hence 8
// steps.
INSTANTIATE_TEST_SUITE_P(
    Cases, RandomBlocksRun,
    testing::Values(RunCase{"large_1024x768", 1024, 768, -1, -1, 4, 1, 257, 193, 8},
                    RunCase{"medium_remainder", 1024, 768, -1, -1, 14, 11, 74, 55, 17},
                    RunCase{"small_62_21", 1024, 768, -1, -1, 62, 21, 17, 13, 175},
                    RunCase{"small_32_45", 1024, 768, -1, -1, 32, 45, 33, 25, 23},
                    RunCase{"odd_screen", 1023, 767, -1, -1, 26, 19, 40, 30, 34},
                    RunCase{"tiny_screen", 2, 2, -1, -1, 4, 1, 1, 1, 8},
                    RunCase{"plain_on_larger_screen", 1280, 1024, 1024, 768, 4, 1, 321, 257, 8},
                    RunCase{"plain_on_smaller_screen", 800, 600, 1024, 768, 12, 13, 67, 51, 11}),
    [](const testing::TestParamInfo<RunCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace qm::transition
