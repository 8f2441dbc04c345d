// Every entry of the transition list, run to its end through the step table: the screen then
// shows the whole frame wherever the frame has pixels and is untouched elsewhere, on landscape,
// portrait, odd and tiny screens and with each placement; and every step reports the rectangles
// it changed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/saver/transition/engine_fixture.h"

namespace qm::test::fx {
namespace {

// Each test builds a Show for one screen, starts an entry on it, paints a known frame and steps
// the effect to its end. Most runs take their random numbers from a seed; the pinned cases script
// them to force particular parameters. Both kinds go through RunToTheEnd, which checks the
// finished screen. The damage test drives the steps itself, because it has to compare the screen
// before and after each one.
struct Screen {
  const char* name;
  int w, h;
  Placement placement;
  // Sets ShowFlag and also decides whether the engine is given a flag strip.
  bool flag;
};

// The names become part of the test names, so they must stay unique and use only letters, digits
// and underscores.
const Screen kScreens[] = {
    {"1024x768_stretch", 1024, 768, Placement::Stretch, true},
    {"1024x768_random", 1024, 768, Placement::Random, false},
    {"800x600_random", 800, 600, Placement::Random, true},
    {"1024x768_plain", 1024, 768, Placement::Plain, false},
    {"1280x1024_plain", 1280, 1024, Placement::Plain, true},
    {"800x600_plain", 800, 600, Placement::Plain, false},
    {"1023x767_stretch", 1023, 767, Placement::Stretch, false},
    {"768x1024_stretch", 768, 1024, Placement::Stretch, false},
    {"600x1000_stretch", 600, 1000, Placement::Stretch, false},
    {"2x2_stretch", 2, 2, Placement::Stretch, false},
    {"1x768_stretch", 1, 768, Placement::Stretch, false},
    {"1024x1_stretch", 1024, 1, Placement::Stretch, false},
    {"1x1_stretch", 1, 1, Placement::Stretch, false},
    {"5000x300_stretch", 5000, 300, Placement::Stretch, false},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of Screen; without it a
// failing parameter prints as raw bytes.
void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.name;
}

using CoverageParam = std::tuple<int, Screen>;

class EveryEntry : public ::testing::TestWithParam<CoverageParam> {};

// Returns void because the ASSERT macros need it; a failed one leaves only this helper, and the
// caller carries on.
void RunToTheEnd(Show& show, int entry) {
  show.Start(entry);
  ASSERT_TRUE(show.e.state.EffectRunning);
  show.PaintFrame();
  show.Run();
  show.ExpectCovered();
}

TEST_P(EveryEntry, EndsWithTheWholeFrameOnTheScreen) {
  const auto& [entry, screen] = GetParam();
  // Two seeds give each entry two sets of draws on the same screen.
  for (std::uint64_t seed : {1u, 2u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Show show(screen.w, screen.h, screen.placement, {}, seed);
    show.settings.ShowFlag = screen.flag;
    // The flag setting and strip are in place before the entry starts.
    if (screen.flag) show.e.surfaces.flags = FlagStrip();
    RunToTheEnd(show, entry);
  }
}

// Range leaves out its end, so this gives entries 1 to 30; with 14 screens that makes 420 tests of
// two runs each.
INSTANTIATE_TEST_SUITE_P(Transitions, EveryEntry,
                         ::testing::Combine(::testing::Range(1, 31), ::testing::ValuesIn(kScreens)),
                         [](const auto& param) {
                           // Entry 13 on the 2x2 screen becomes "entry13_2x2_stretch".
                           return "entry" + std::to_string(std::get<0>(param.param)) + "_" +
                                  std::get<1>(param.param).name;
                         });

// Parameters that leave lines uncovered unless the effect reaches the screen's edges itself.
struct Pinned {
  const char* name;
  int entry, w, h;
  // The random draws in the order the entry asks for them.
  std::vector<int> script;
};

void PrintTo(const Pinned& p, std::ostream* os) {
  *os << p.name;
}

class PinnedParameters : public ::testing::TestWithParam<Pinned> {};

TEST_P(PinnedParameters, EndWithTheWholeFrameOnTheScreen) {
  const Pinned& p = GetParam();
  Show show(p.w, p.h, Placement::Stretch, p.script);
  RunToTheEnd(show, p.entry);
  // Leftover numbers would mean the entry drew fewer than the case was written for, so the
  // intended parameters might not have been tested.
  EXPECT_TRUE(show.random.ScriptUsedUp());
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, PinnedParameters,
    ::testing::Values(
        // 1054 mod 60 = 34: growing left only, the bands end at column 1020.
        Pinned{"curtain_left_only_wide_remainder", 1, 1024, 768, {57, 0, 1}},
        Pinned{"curtain_up_only_square_screen", 2, 1000, 1000, {59, 0, 1}},
        Pinned{"curtain_down_only_portrait", 2, 600, 1000, {59, 0, 0}},
        Pinned{"curtain_up_only_portrait", 2, 600, 1000, {59, 0, 1}},
        Pinned{"multiple_curtains_portrait", 4, 600, 1000, {40, 0}},
        Pinned{"contracting_blocks_toward_top_left_portrait", 5, 600, 1000, {9, 0, 1, 1, 1, 1}},
        Pinned{"contracting_blocks_large_portrait", 7, 300, 1000, {19, 0, 1, 1, 1, 1}},
        // Odd sizes where the step divides the half exactly.
        Pinned{"outward_horizontal_odd_width", 8, 1023, 768, {0, 4}},
        Pinned{"outward_vertical_odd_height", 9, 1024, 769, {0, 29}},
        Pinned{"outward_cross_odd_height", 10, 1024, 769, {0, 29}},
        Pinned{"outward_horizontal_odd_width_portrait", 8, 601, 1000, {0, 0}},
        // Squares and triangles on screens taller than wide.
        Pinned{"square_top_left_portrait", 15, 600, 1000, {0, 0, 0}},
        Pinned{"square_bottom_left_portrait", 15, 600, 1000, {1, 0, 0}},
        Pinned{"square_top_right_portrait", 15, 600, 1000, {2, 0, 0}},
        Pinned{"square_bottom_right_portrait", 15, 600, 1000, {3, 0, 0}},
        Pinned{"triangle_left_portrait", 16, 600, 1000, {0, 0, 0}},
        Pinned{"triangle_left_narrow_portrait", 16, 300, 1000, {0, 19, 0}},
        Pinned{"triangle_top_portrait", 16, 600, 1000, {1, 0, 0}},
        Pinned{"strip_right_to_left_portrait", 13, 600, 1000, {1, 0, 0}},
        Pinned{"strip_bottom_up_portrait", 14, 600, 1000, {1, 19, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

// Every pixel a step changes lies in a rectangle that this step reported.
TEST(EveryEntryDamage, StepsReportWhatTheyChange) {
  // Small odd sizes, one wide and one tall, keep a full pixel comparison after every step
  // affordable: 97 x 61 is 5917 pixels.
  for (auto [w, h] : {std::pair{97, 61}, std::pair{61, 97}}) {
    for (int entry = 1; entry <= 30; ++entry) {
      SCOPED_TRACE("entry " + std::to_string(entry) + " on " + std::to_string(w) + "x" +
                   std::to_string(h));
      // Seeding with the entry number makes a failure repeatable.
      Show show(w, h, Placement::Stretch, {}, static_cast<std::uint64_t>(entry));
      show.Start(entry);
      show.PaintFrame();
      // Drops anything reported during setup, so the first step must account for its own changes.
      show.e.damage.Clear();
      platform::Surface before = show.e.surfaces.Image1;
      show.Run(100000, [&](int call) {
        const auto rects = show.e.damage.Rects();
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            // Only changed pixels need a rectangle; reporting a larger area than was changed
            // passes.
            if (show.Screen(x, y) == before.At(x, y)) continue;
            bool reported = false;
            // Right and Bottom are exclusive: Left 10 and Right 15 cover columns 10 to 14. One
            // matching rectangle is enough, and overlaps do no harm.
            for (const Rect& r : rects)
              reported |= x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
            ASSERT_TRUE(reported) << "call " << call << " changed " << x << "," << y;
          }
        }
        for (const Rect& r : rects) {
          // Right may equal w, since the last column is w - 1.
          ASSERT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= w && r.Bottom <= h);
        }
        // Clearing after each step keeps an old rectangle from excusing a later unreported change.
        show.e.damage.Clear();
        before = show.e.surfaces.Image1;
      });
    }
  }
}

}  // namespace
}  // namespace qm::test::fx
