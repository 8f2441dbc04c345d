#include "saver/transition/line_dissolves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <vector>

#include "tests/saver/transition/reveal_rig.h"

namespace qm::transition {
namespace {

using test::Rig;

StepRoutine StepOf(int entry) {
  switch (entry) {
    case 17:
      return StepRowDissolve;
    case 18:
      return StepColumnDissolve;
    default:
      return StepCrossDissolve;
  }
}

int CeilDiv(int a, int b) {
  return (a + b - 1) / b;
}

TEST(LineDissolves, StartDrawsIntervalThenLinesPerTick) {
  struct Case {
    int entry, r20, r25, interval, perTick, limit;
  };
  // A 40 x 30 screen: rows for 17, columns for 18, the larger count for 19.
  for (const Case& c :
       {Case{17, 0, 0, 10, 25, 30}, Case{18, 19, 24, 29, 49, 40}, Case{19, 7, 3, 17, 28, 40}}) {
    SCOPED_TRACE(c.entry);
    Rig rig(40, 30, {c.r20, c.r25});
    StartLineDissolve(rig.e, "", c.entry);
    const std::vector<int> firstTwo(rig.random.Asked().begin(), rig.random.Asked().begin() + 2);
    EXPECT_EQ(firstTwo, (std::vector<int>{20, 25}));
    // Every further draw belongs to the shuffle of the set-up.
    EXPECT_TRUE(std::all_of(rig.random.Asked().begin() + 2, rig.random.Asked().end(),
                            [&](int n) { return n == c.limit; }));
    const TransitionState& s = rig.e.state;
    EXPECT_EQ(s.TickInterval, c.interval);
    EXPECT_EQ(rig.timer.Interval(), c.interval);
    EXPECT_EQ(s.EffectStep, c.perTick);
    EXPECT_EQ(s.EffectLimit, c.limit);
    EXPECT_EQ(s.EffectCounter, 0);
    EXPECT_EQ(s.ActiveEffect, c.entry);
    EXPECT_TRUE(s.EffectRunning);
    std::vector<int> order(s.LineOrder.begin(), s.LineOrder.begin() + c.limit);
    std::sort(order.begin(), order.end());
    std::vector<int> identity(static_cast<std::size_t>(c.limit));
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(order, identity);
  }
}

struct RunCase {
  const char* what;
  int entry, w, h;
  int frameW, frameH;  // copypic; -1: the screen's size
  int perTick;
  int calls;  // ceil(L / perTick) + 1
};
void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.what;
}

class LineDissolveRun : public testing::TestWithParam<RunCase> {};

// Each step reveals perTick lines (the last the rest), the step after the last reveals nothing
// and ends the effect, and every line was copied exactly once.
TEST_P(LineDissolveRun, RevealsEveryLineOnce) {
  const RunCase& c = GetParam();
  Rig rig(c.w, c.h);
  SetUpLineDissolve(rig.e, "", c.perTick, 15, c.entry);
  rig.PaintFrame(c.frameW, c.frameH);
  const int L = rig.e.state.EffectLimit;
  const int calls = rig.Run(StepOf(c.entry), 10000, [&](int call) {
    EXPECT_EQ(rig.e.state.EffectCounter, std::min(call * c.perTick, L)) << "call " << call;
  });
  EXPECT_EQ(calls, c.calls);
  EXPECT_EQ(calls, CeilDiv(L, c.perTick) + 1);
  EXPECT_EQ(rig.e.state.ActiveEffect, 0);
  EXPECT_FALSE(rig.e.state.EffectRunning);
  // A cross dissolve copies each pixel once through its column and once through its row.
  rig.ExpectRevealed(c.entry == 19 ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineDissolveRun,
    testing::Values(RunCase{"rows", 17, 1024, 768, -1, -1, 25, 32},
                    RunCase{"columns_fast", 18, 1024, 768, -1, -1, 49, 22},
                    RunCase{"columns_slow", 18, 1024, 768, -1, -1, 25, 42},
                    RunCase{"cross_landscape", 19, 64, 40, -1, -1, 30, 4},
                    RunCase{"cross_portrait", 19, 40, 67, -1, -1, 25, 4},
                    RunCase{"rows_two_lines", 17, 8, 2, -1, -1, 25, 2},
                    RunCase{"rows_none", 17, 16, 0, -1, -1, 25, 1},
                    RunCase{"plain_on_larger_screen", 17, 1280, 1024, 1024, 768, 49, 22},
                    RunCase{"plain_cross_larger_screen", 19, 1280, 1024, 1024, 768, 49, 28},
                    RunCase{"plain_on_smaller_screen", 18, 800, 600, 1024, 768, 33, 26},
                    RunCase{"columns_5000_wide", 18, 5000, 4, -1, -1, 49, 104},
                    RunCase{"cross_5000_wide", 19, 5000, 3, -1, -1, 27, 187}),
    [](const testing::TestParamInfo<RunCase>& i) { return std::string(i.param.what); });

TEST(LineDissolves, WideScreenOrderIsSizedInTheSetUp) {
  Rig rig(5000, 2);
  SetUpLineDissolve(rig.e, "", 49, 15, 18);
  ASSERT_GE(rig.e.state.LineOrder.size(), 5000u);
  const int* before = rig.e.state.LineOrder.data();
  rig.PaintFrame();
  rig.Run(StepColumnDissolve);
  EXPECT_EQ(rig.e.state.LineOrder.data(), before);
  rig.ExpectRevealed();
}

// On a landscape screen the cross dissolve runs for the width; indices from the height on
// reveal only their column, so the rows below the screen are never touched.
TEST(LineDissolves, CrossOnLandscapeRunsForTheWidth) {
  Rig rig(50, 20);
  SetUpLineDissolve(rig.e, "", 25, 15, 19);
  EXPECT_EQ(rig.e.state.EffectLimit, 50);
  rig.PaintFrame();
  // Pixel (x, y) gets two copies: column x and row y, each exactly once.
  EXPECT_EQ(rig.Run(StepCrossDissolve), 3);
  rig.ExpectRevealed(2);
}

// Seeded runs of the start routines: parameters in range, counts as promised, full coverage.
TEST(LineDissolves, SeededStartsStayInRangeAndCover) {
  for (int entry : {17, 18, 19}) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(testing::Message() << "entry " << entry << " seed " << seed);
      Rig rig(131, 77, {}, seed);
      StartLineDissolve(rig.e, "", entry);
      const TransitionState& s = rig.e.state;
      EXPECT_GE(s.TickInterval, 10);
      EXPECT_LE(s.TickInterval, 29);
      EXPECT_GE(s.EffectStep, 25);
      EXPECT_LE(s.EffectStep, 49);
      const int L = s.EffectLimit;
      const int step = s.EffectStep;
      rig.PaintFrame();
      EXPECT_EQ(rig.Run(StepOf(entry)), CeilDiv(L, step) + 1);
      rig.ExpectRevealed(entry == 19 ? 2 : 1);
    }
  }
}

TEST(LineDissolves, EachRunDrawsItsOwnOrder) {
  Rig rig(300, 200, {}, 42);
  SetUpLineDissolve(rig.e, "", 25, 15, 17);
  const std::vector<int> first(rig.e.state.LineOrder.begin(), rig.e.state.LineOrder.begin() + 200);
  rig.Run(StepRowDissolve);
  SetUpLineDissolve(rig.e, "", 25, 15, 17);
  const std::vector<int> second(rig.e.state.LineOrder.begin(), rig.e.state.LineOrder.begin() + 200);
  EXPECT_NE(first, second);
  EXPECT_EQ(rig.e.state.EffectCounter, 0);
  EXPECT_TRUE(rig.e.state.EffectRunning);
}

}  // namespace
}  // namespace qm::transition
