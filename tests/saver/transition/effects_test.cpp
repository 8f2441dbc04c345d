// Curtains, outward wipes, move-in and wipes: the order and ranges of the drawn parameters, the
// number of calls and the extents of each effect, and the exact pixels of the cases that rely on
// inverted rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "saver/transition/curtains.h"
#include "saver/transition/move_in.h"
#include "saver/transition/outward_wipes.h"
#include "saver/transition/wipes.h"
#include "tests/saver/transition/engine_fixture.h"

namespace qm::test::fx {
namespace {

using namespace qm::transition;

// ---------------------------------------------------------------------------------------------
// Start routines: what each entry draws, in which order, and the state its set-up leaves.

struct StartCase {
  int entry;
  std::vector<int> script;
  // The ranges asked for, in order. The order itself is checked: the outward wipes ask for the
  // interval before the step, the wipes for the step before the interval.
  std::vector<int> asked;
  int step, interval, mode;  // mode: EffectMode, or for the curtains the kinds as a number 1234
  // For the curtains limit is the last band index, 1054 / n; for the others it is the distance to
  // cover, half the side for an outward wipe. The counter starts one step below zero, -32 for step
  // 32, so that the first call works at 0; the curtains start at -1.
  int activeEffect, limit, counter;
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << "entry " << c.entry;
}

class StartRoutine : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartRoutine, DrawsItsParametersInOrderAndSetsUp) {
  const StartCase& c = GetParam();
  Show show(1024, 768, Placement::Stretch, c.script);
  show.Start(c.entry, "");
  EXPECT_EQ(show.random.Asked(), c.asked);
  const TransitionState& s = show.e.state;
  EXPECT_EQ(s.EffectStep, c.step);
  EXPECT_EQ(s.TickInterval, c.interval);
  EXPECT_EQ(show.timer.Interval(), c.interval);
  if (c.entry <= 7) {
    // The four kinds become the digits of one number, so 2323 means that StripKinds[1] to [4] hold
    // 2, 3, 2, 3; an unused kind is 0.
    EXPECT_EQ(
        s.StripKinds[1] * 1000 + s.StripKinds[2] * 100 + s.StripKinds[3] * 10 + s.StripKinds[4],
        c.mode);
    // Curtains work on a size 30 larger than the screen each way, 1024 + 30 and 768 + 30, and the
    // band limit follows from it: 1054 / 62 = 17.
    EXPECT_EQ(s.FrameWidth, 1054);
    EXPECT_EQ(s.FrameHeight, 798);
    EXPECT_EQ(s.EffectCounter2, -1);
  } else {
    EXPECT_EQ(s.EffectMode, c.mode);
    EXPECT_EQ(s.FrameWidth, 1024);
    EXPECT_EQ(s.FrameHeight, 768);
  }
  EXPECT_EQ(s.ActiveEffect, c.activeEffect);
  EXPECT_TRUE(s.EffectRunning);
  EXPECT_EQ(s.EffectLimit, c.limit);
  EXPECT_EQ(s.EffectCounter, c.counter);
}

// Reading a row: entry 5 draws 3 and 7, giving band size 3 + 5 = 8 and interval 7 + 40 = 47; the
// draws 1, 0, 1, 0 give the kinds 2, 3, 2, 3. Entry 13 draws 1, 19, 19, giving mode 3 + 1 = 4,
// step 19 + 10 = 29 and interval 19 + 8 = 27.
INSTANTIATE_TEST_SUITE_P(
    Effects, StartRoutine,
    ::testing::Values(
        // Curtains: band size, interval, kinds. L = 1054 div n.
        StartCase{1, {0, 5, 1}, {60, 30, 2}, 3, 25, 2000, 1, 351, -1},
        StartCase{1, {59, 29, 0}, {60, 30, 2}, 62, 49, 1000, 1, 17, -1},
        StartCase{2, {59, 29, 0}, {60, 30, 2}, 62, 69, 3000, 1, 17, -1},
        StartCase{2, {10, 0, 1}, {60, 30, 2}, 13, 40, 4000, 1, 81, -1},
        StartCase{3, {10, 0}, {60, 30}, 13, 40, 1200, 1, 81, -1},
        StartCase{4, {10, 29}, {60, 30}, 13, 69, 3400, 1, 81, -1},
        StartCase{5, {3, 7, 1, 0, 1, 0}, {10, 30, 2, 2, 2, 2}, 8, 47, 2323, 1, 131, -1},
        StartCase{6, {19, 0, 0, 1, 0, 1}, {20, 30, 2, 2, 2, 2}, 44, 40, 1414, 1, 23, -1},
        StartCase{7, {0, 29, 1, 1, 1, 1}, {20, 30, 2, 2, 2, 2}, 190, 69, 2424, 1, 5, -1},
        // Outward wipes: interval, then step.
        StartCase{8, {9, 29}, {10, 30}, 32, 19, 1, 8, 512, -32},
        StartCase{9, {0, 0}, {10, 30}, 3, 10, 2, 8, 384, -3},
        StartCase{10, {5, 7}, {10, 30}, 10, 15, 3, 8, 384, -10},
        // Move-in: mode, interval, step.
        StartCase{11, {1, 14, 19}, {2, 15, 20}, 22, 24, 2, 12, 1024, -22},
        StartCase{11, {0, 0, 0}, {2, 15, 20}, 3, 10, 1, 12, 1024, -3},
        StartCase{12, {1, 3, 4}, {2, 15, 20}, 7, 13, 4, 12, 768, -7},
        // Wipes: mode, step, interval.
        StartCase{13, {1, 19, 19}, {2, 20, 20}, 29, 27, 4, 13, 1024, -29},
        StartCase{14, {0, 0, 0}, {2, 20, 20}, 10, 8, 1, 13, 768, -10},
        StartCase{15, {3, 5, 6}, {4, 20, 20}, 15, 14, 8, 13, 1024, -15},
        StartCase{16, {0, 2, 4}, {2, 20, 20}, 12, 12, 9, 13, 1024, -12},
        StartCase{16, {1, 2, 4}, {2, 20, 20}, 12, 12, 10, 13, 1024, -12}));

// ---------------------------------------------------------------------------------------------
// Curtains.

TEST(Curtains, BandSizeThreeDrawsFourTicksThenEnds) {
  Show show(1024, 768, Placement::Stretch, {0, 0, 0});  // n = 3, kind 1
  show.Start(1, "");
  show.PaintFrame();
  std::vector<int> extents, running;
  // EffectCounter2 is the extent of the bands. It is -1 in the first call, and the call that takes
  // it to n clears EffectRunning, so n = 3 gives n + 1 = 4 running calls and one that ends the
  // effect.
  const int calls = show.Run(100, [&](int) {
    extents.push_back(show.e.state.EffectCounter2);
    running.push_back(show.e.state.EffectRunning);
  });
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(extents, (std::vector<int>{-1, 0, 1, 2, 3}));
  EXPECT_EQ(running, (std::vector<int>{1, 1, 1, 1, 0}));
  show.ExpectCovered();
}

TEST(Curtains, BandSize62On1024HasBands0To17) {
  Show show(1024, 768, Placement::Stretch, {59, 0, 0});
  show.Start(1, "");
  EXPECT_EQ(show.e.state.EffectLimit, 17);
  show.PaintFrame();
  EXPECT_EQ(show.Run(), 64);  // n + 2
  show.ExpectCovered();
}

// The first tick copies inverted strips one pixel wide: single columns or rows at the band
// edges. The second (extent 0) copies nothing; the third adds the line at each edge.
TEST(Curtains, FirstTicksRevealSingleLinesAtTheBandEdges) {
  struct Case {
    int kind;
    bool columns;
    std::set<int> tick1, tick3;  // lines revealed after the first and the third call
  };
  // With band size 5 and extent -1, kind 1 spans from an edge to one less, and exchanging the
  // sides gives the column before the edge: 4, 9, 14, 19. Edge 0 gives column -1 and edge 25
  // column 24, both off the 23 wide screen. Kind 2 spans edge + 1 to edge and so shows the edge
  // itself. At extent 1 each of the two adds the lines the other began with. Kinds 3 and 4 do the
  // same with rows, cut at 17.
  const Case cases[] = {
      {1, true, {4, 9, 14, 19}, {0, 4, 5, 9, 10, 14, 15, 19, 20}},
      {2, true, {0, 5, 10, 15, 20}, {0, 4, 5, 9, 10, 14, 15, 19, 20}},
      {3, false, {4, 9, 14}, {0, 4, 5, 9, 10, 14, 15}},
      {4, false, {0, 5, 10, 15}, {0, 4, 5, 9, 10, 14, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    Show show(23, 17);
    SetUpCurtains(show.e, "", 5, 20, {c.kind, 0, 0, 0});
    show.PaintFrame();
    // Collects a line as soon as one of its pixels equals the frame; the loop at the end then
    // demands the rest of it. Old and new can be told apart because FramePixel never yields kOld.
    const auto revealedLines = [&] {
      std::set<int> lines;
      for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 23; ++x) {
          if (!show.Revealed(x, y)) continue;
          lines.insert(c.columns ? x : y);
        }
      }
      // Every revealed line is revealed whole.
      for (int line : lines)
        for (int i = 0; i < (c.columns ? 17 : 23); ++i)
          EXPECT_TRUE(c.columns ? show.Revealed(line, i) : show.Revealed(i, line)) << line;
      return lines;
    };
    StepCurtains(show.e);
    EXPECT_EQ(revealedLines(), c.tick1);
    show.e.damage.Clear();
    StepCurtains(show.e);
    EXPECT_EQ(revealedLines(), c.tick1);
    EXPECT_TRUE(show.e.damage.Empty());
    StepCurtains(show.e);
    EXPECT_EQ(revealedLines(), c.tick3);
  }
}

TEST(Curtains, BandsFromBothEdgesAreCompleteAtHalfTheBand) {
  Show show(1024, 768);
  // Kind 3 grows down from an edge and kind 4 up from the next. At extent 3, band 0 has rows 0 to
  // 2 and 4 to 6, leaving row 3; at extent 4 the two overlap there, which an odd band size needs.
  SetUpCurtains(show.e, "", 7, 40, {3, 4, 0, 0});
  show.PaintFrame();
  for (int call = 1; call <= 5; ++call) StepCurtains(show.e);  // extents -1, 0, 1, 2, 3
  EXPECT_FALSE(show.Revealed(0, 3));                           // row 3 of band 0 is the middle
  StepCurtains(show.e);                                        // extent 4 = 7 / 2 rounded up
  show.ExpectCovered();
}

TEST(Curtains, KindZeroDrawsNothing) {
  Show show(64, 48);
  SetUpCurtains(show.e, "", 5, 40, {0, 0, 0, 0});
  show.PaintFrame();
  // Kind 0 copies nothing, yet the effect keeps its length of n + 2 = 7 calls.
  EXPECT_EQ(show.Run(), 7);
  EXPECT_EQ(show.Screen(20, 20), kOld);
}

// ---------------------------------------------------------------------------------------------
// Outward wipes.

struct OutwardCase {
  // calls includes the ending call. lastExtent is the first multiple of s at or past the limit:
  // with s = 30 and limit 384 the extents run 0, 30 ... 390, which is 14 drawing calls plus one.
  int mode, s, calls, lastExtent;
};

TEST(OutwardWipe, CallsAndBandsOn1024x768) {
  for (const OutwardCase& c :
       {OutwardCase{1, 32, 18, 512}, OutwardCase{2, 30, 15, 390}, OutwardCase{3, 32, 14, 384}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    Show show(1024, 768);
    SetUpOutwardWipe(show.e, "", c.s, 10, c.mode);
    show.PaintFrame();
    std::vector<int> extents;
    const int calls = show.Run(100, [&](int) {
      if (!show.e.state.EffectRunning) return;
      const int e = show.e.state.EffectCounter;
      extents.push_back(e);
      // The bands of half-extent e and nothing else (up to the last call).
      if (e >= (c.mode == 1 ? 512 : 384)) return;
      const bool vertical = c.mode != 2, horizontal = c.mode != 1;
      // The probes sit on both sides of each band edge and at the screen edges. In mode 1 with e =
      // 32 the columns 479 and 544 must be old, 480 and 543 new; at e = 0 the band is empty.
      for (int x : {0, 512 - e - 1, 512 - e, 511 + e, 512 + e, 1023})
        for (int y : {0, 384 - e - 1, 384 - e, 383 + e, 384 + e, 767}) {
          if (x < 0 || y < 0 || x > 1023 || y > 767) continue;
          const bool in = (vertical && x >= 512 - e && x < 512 + e) ||
                          (horizontal && y >= 384 - e && y < 384 + e);
          ASSERT_EQ(show.Revealed(x, y), in) << "e " << e << " at " << x << "," << y;
        }
    });
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(extents.front(), 0);
    EXPECT_EQ(extents.back(), c.lastExtent);
    EXPECT_EQ(static_cast<int>(extents.size()), c.calls - 1);
    show.ExpectCovered();
  }
}

TEST(OutwardWipe, CrossEndsWithTheVerticalBandAtHalfTheHeight) {
  Show show(1024, 768);
  SetUpOutwardWipe(show.e, "", 32, 10, 3);
  show.PaintFrame();
  int left = -1, right = -1;
  show.Run(100, [&](int call) {
    if (call == 13) {  // e = 384, the last drawing call
      EXPECT_EQ(show.e.state.EffectCounter, 384);
      // The vertical band has grown to the columns 128 ... 895 and no further.
      for (const Rect& r : show.e.damage.Rects()) {
        if (r.Top == 0 && r.Bottom == 768) {
          left = left < 0 ? r.Left : std::min(left, r.Left);
          right = std::max(right, r.Right);
        }
      }
    }
    // The damage is emptied after each call, so at call 13 it holds what that call alone drew.
    show.e.damage.Clear();
  });
  EXPECT_EQ(left, 128);
  EXPECT_EQ(right, 896);
  show.ExpectCovered();
}

// ---------------------------------------------------------------------------------------------
// Move-in.

TEST(MoveIn, FromTheLeftWithStep22TakesFortyNineCalls) {
  Show show(1024, 768);
  SetUpMoveIn(show.e, "", 22, 10, 1);
  show.PaintFrame();
  std::vector<int> distances;
  const int calls = show.Run(100, [&](int) {
    if (!show.e.state.EffectRunning) return;
    const int d = show.e.state.EffectCounter;
    distances.push_back(d);
    for (int x = 0; x < 1024; ++x) {
      // The frame slides in with its right part first: at distance 22 screen column 0 shows frame
      // column 1002 and column 21 shows 1023.
      const Pixel want = x < d ? show.Frame(1024 - d + x, 300) : kOld;
      ASSERT_EQ(show.Screen(x, 300), want) << "d " << d << " x " << x;
    }
  });
  // 46 * 22 = 1012, and the next distance is cut from 1034 to 1024, so there are 48 drawing calls
  // counted from distance 0, then the ending call.
  EXPECT_EQ(calls, 49);
  EXPECT_EQ(distances[1], 22);
  EXPECT_EQ(distances[46], 1012);
  EXPECT_EQ(distances.back(), 1024);
  show.ExpectCovered();
}

TEST(MoveIn, FromTheBottomWithStep3TakesTwoHundredFiftyEightCalls) {
  Show show(1024, 768);
  SetUpMoveIn(show.e, "", 3, 10, 4);
  show.PaintFrame();
  const int calls = show.Run(1000, [&](int) {
    if (!show.e.state.EffectRunning) return;
    const int d = show.e.state.EffectCounter;
    if (d == 0 || d % 99 != 0) return;
    for (int y = 0; y < 768; ++y) {
      // The top of the frame enters first: at d = 99 screen row 669 shows frame row 0.
      const Pixel want = y >= 768 - d ? show.Frame(5, y - (768 - d)) : kOld;
      ASSERT_EQ(show.Screen(5, y), want) << "d " << d << " y " << y;
    }
  });
  EXPECT_EQ(calls, 258);
  show.ExpectCovered();
}

// ---------------------------------------------------------------------------------------------
// Wipes.

TEST(Wipe, StripFromTheTopWithStep29TakesTwentyNineCalls) {
  Show show(1024, 768);
  SetUpWipe(show.e, "", 29, 8, 1);
  show.PaintFrame();
  const int calls = show.Run(100, [&](int call) {
    if (!show.e.state.EffectRunning) return;
    // The first call already draws rows 0 to 28, so call k reaches 29 * k. Call 27 would reach 783
    // and is cut to 768; call 28 has nothing left to reveal, and call 29 ends the effect.
    const int reached = std::min(29 * call, 768);
    EXPECT_TRUE(show.Revealed(500, reached - 1));
    if (reached < 768) {
      EXPECT_FALSE(show.Revealed(500, reached));
    }
  });
  EXPECT_EQ(calls, 29);
  show.ExpectCovered();
}

TEST(Wipe, StripFromTheBottomStartsBelowTheScreen) {
  Show show(1024, 768);
  SetUpWipe(show.e, "", 20, 8, 2);
  show.PaintFrame();
  // At e = 0 the strip begins at row 768, just below the screen, so this call reports no damage.
  // At e = 20 it covers rows 748 to 767.
  StepWipe(show.e);
  EXPECT_TRUE(show.e.damage.Empty());
  EXPECT_FALSE(show.Revealed(0, 767));
  StepWipe(show.e);
  EXPECT_TRUE(show.Revealed(0, 748));
  EXPECT_TRUE(show.Revealed(1023, 767));
  EXPECT_FALSE(show.Revealed(0, 747));
}

TEST(Wipe, BlockTriangleFromTheLeft) {
  Show show(1024, 768);
  SetUpWipe(show.e, "", 12, 8, 9);
  show.PaintFrame();
  // Pixels (x, y) that the call of e must have revealed (true) or left (false).
  const auto expectAt = [&](int x, int y, bool revealed) {
    EXPECT_EQ(show.Revealed(x, y), revealed) << x << "," << y;
  };
  const int calls = show.Run(200, [&](int) {
    const int e = show.e.state.EffectCounter;
    if (!show.e.state.EffectRunning) return;
    // The band takes columns 0 to e - 1 and rows e to 767 - e, so it gets shorter as it widens,
    // until e reaches 384.
    if (e == 96) {
      // Columns 0 ... 95 of the rows 96 ... 671; column 95 is new in this call.
      expectAt(95, 96, true);
      expectAt(95, 671, true);
      expectAt(95, 95, false);
      expectAt(95, 672, false);
      expectAt(96, 200, false);
      expectAt(0, 95, true);  // an earlier, narrower band reached further up
    }
    // Past half the height the two row limits, 504 and 768 - 504 = 264, are inverted and get
    // exchanged, so the band grows taller again.
    if (e == 504) {
      // Columns 0 ... 503 of the rows 264 ... 503.
      expectAt(503, 264, true);
      expectAt(503, 503, true);
      expectAt(503, 263, false);
      expectAt(503, 504, false);
      expectAt(504, 300, false);
    }
  });
  EXPECT_EQ(show.e.state.EffectCounter, 1032);  // the last drawing call had e = 1032
  EXPECT_EQ(calls, 88);                         // K = 86 drawing values 0 ... 1032, + 1
  show.ExpectCovered();
}

TEST(Wipe, TriangleCallAtHalfTheHeightCopiesNothing) {
  Show show(1024, 768);
  SetUpWipe(show.e, "", 12, 8, 9);
  show.PaintFrame();
  for (int e = 0; e <= 372; e += 12) StepWipe(show.e);
  ASSERT_EQ(show.e.state.EffectCounter, 372);
  const platform::Surface before = show.e.surfaces.Image1;
  show.e.damage.Clear();
  StepWipe(show.e);  // e = 384: the rectangle (0, 384, 384, 384) has no height
  ASSERT_EQ(show.e.state.EffectCounter, 384);
  EXPECT_TRUE(show.e.damage.Empty());
  EXPECT_TRUE(std::equal(before.Data(), before.Data() + 1024 * 768, show.e.surfaces.Image1.Data()));
}

TEST(Wipe, SquareGoesOnUntilItReachesTheWidth) {
  Show show(1024, 768);
  SetUpWipe(show.e, "", 10, 8, 5);
  show.PaintFrame();
  // 0 stands for not yet covered, as call numbers start at 1. Call k has e = 10 * (k - 1): call
  // 103 with e = 1020 still leaves column 1023, and call 104 covers it. The height alone would be
  // reached at e = 770.
  int coveredAt = 0;
  const int calls = show.Run(200, [&](int call) {
    if (coveredAt == 0 && show.Revealed(1023, 767)) coveredAt = call;
  });
  EXPECT_EQ(calls, 105);      // e = 0, 10, ..., 1030, then the ending call
  EXPECT_EQ(coveredAt, 104);  // e = 1030 covers the last column
  show.ExpectCovered();
}

}  // namespace
}  // namespace qm::test::fx
