#include "saver/transition/interlaces.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/saver/transition/reveal_rig.h"

namespace qm::transition {
namespace {

using test::Rig;

StepRoutine StepOf(int entry) {
  switch (entry) {
    case 23:
      return StepInterlaceDown;
    case 24:
      return StepInterlaceUp;
    case 25:
      return StepInterlaceRight;
    default:
      return StepInterlaceLeft;
  }
}

TEST(Interlaces, StartDrawsIntervalThenBands) {
  struct Case {
    int entry, r20, r15, interval, bands, limit, start;
  };
  // A 40 x 30 screen.
  for (const Case& c : {Case{23, 0, 0, 10, 10, 30, 0}, Case{24, 19, 14, 29, 24, 30, 30},
                        Case{25, 3, 4, 13, 14, 40, 0}, Case{26, 10, 9, 20, 19, 40, 40}}) {
    SCOPED_TRACE(c.entry);
    Rig rig(40, 30, {c.r20, c.r15});
    StartInterlace(rig.e, "", c.entry);
    EXPECT_EQ(rig.random.Asked(), (std::vector<int>{20, 15}));
    const TransitionState& s = rig.e.state;
    EXPECT_EQ(s.TickInterval, c.interval);
    EXPECT_EQ(rig.timer.Interval(), c.interval);
    EXPECT_EQ(s.EffectStep, c.bands);
    EXPECT_EQ(s.EffectLimit, c.limit);
    EXPECT_EQ(s.EffectCounter, c.start);
    EXPECT_EQ(s.EffectMode, 0);
    EXPECT_EQ(s.ActiveEffect, c.entry);
    EXPECT_TRUE(s.EffectRunning);
  }
}

struct RunCase {
  const char* what;
  int entry, w, h, frameW, frameH;  // frame -1: the screen's size
  int bands;
  int calls;
};
void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.what;
}

class InterlaceRun : public testing::TestWithParam<RunCase> {};

TEST_P(InterlaceRun, RevealsEveryLineOnce) {
  const RunCase& c = GetParam();
  Rig rig(c.w, c.h);
  SetUpInterlace(rig.e, "", c.bands, 12, c.entry);
  rig.PaintFrame(c.frameW, c.frameH);
  EXPECT_EQ(rig.Run(StepOf(c.entry)), c.calls);
  EXPECT_EQ(rig.e.state.ActiveEffect, 0);
  EXPECT_FALSE(rig.e.state.EffectRunning);
  rig.ExpectRevealed();
}

// Calls: sum over the three passes of ceil(bands of the pass / bands per tick), plus the one
// that ends. Backward passes have one band more where the first lies beyond the edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterlaceRun,
    testing::Values(RunCase{"down_10", 23, 1024, 768, -1, -1, 10, 40},
                    RunCase{"down_24", 23, 1024, 768, -1, -1, 24, 19},
                    RunCase{"up_10", 24, 1024, 768, -1, -1, 10, 40},
                    RunCase{"up_odd_height", 24, 1023, 767, -1, -1, 10, 40},
                    RunCase{"right_odd_width", 25, 1023, 767, -1, -1, 24, 25},
                    RunCase{"left_odd_width", 26, 7, 5, -1, -1, 10, 4},
                    RunCase{"down_two_lines", 23, 8, 2, -1, -1, 10, 2},
                    RunCase{"up_two_lines", 24, 8, 2, -1, -1, 10, 3},
                    RunCase{"right_one_column", 25, 1, 6, -1, -1, 10, 2},
                    RunCase{"right_none", 25, 0, 6, -1, -1, 10, 1},
                    RunCase{"left_none", 26, 0, 6, -1, -1, 10, 2},
                    RunCase{"plain_on_larger_screen", 26, 1280, 1024, 1024, 768, 17, 40},
                    RunCase{"plain_on_smaller_screen", 23, 800, 600, 1024, 768, 20, 16}),
    [](const testing::TestParamInfo<RunCase>& i) { return std::string(i.param.what); });

// The first band of a backward pass lies beyond the edge; with an odd extent a band at -1
// reveals line 0.
TEST(Interlaces, BackwardPassesStartBeyondTheEdgeAndEndAtMinusOne) {
  Rig rig(7, 5);
  SetUpInterlace(rig.e, "", 1, 12, 24);  // one band per tick, so each call shows one band
  rig.PaintFrame();
  std::vector<int> bandTops;
  rig.Run(StepInterlaceUp, 20, [&](int) { bandTops.push_back(rig.e.state.EffectCounter + 6); });
  // Pass 0: 5 (beyond), -1; pass 1: 3; pass 2: 1; the last entry is the ending call.
  ASSERT_EQ(bandTops.size(), 5u);
  EXPECT_EQ(std::vector<int>(bandTops.begin(), bandTops.begin() + 4),
            (std::vector<int>{5, -1, 3, 1}));
  rig.ExpectRevealed();
}

TEST(Interlaces, SeededStartsStayInRangeAndCover) {
  for (int entry : {23, 24, 25, 26}) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(testing::Message() << "entry " << entry << " seed " << seed);
      Rig rig(131, 77, {}, seed);
      StartInterlace(rig.e, "", entry);
      EXPECT_GE(rig.e.state.TickInterval, 10);
      EXPECT_LE(rig.e.state.TickInterval, 29);
      EXPECT_GE(rig.e.state.EffectStep, 10);
      EXPECT_LE(rig.e.state.EffectStep, 24);
      rig.PaintFrame();
      rig.Run(StepOf(entry));
      EXPECT_EQ(rig.e.state.ActiveEffect, 0);
      rig.ExpectRevealed();
    }
  }
}

}  // namespace
}  // namespace qm::transition
