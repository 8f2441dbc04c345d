// Line dissolves, random blocks, interlaces and block dissolves tick by tick: after every step the
// screen shows the frame exactly where the effect's own state says it has arrived (the lines
// taken from the order so far, the cells marked revealed, the bands of the passes so far) and the
// old picture everywhere else, whatever order the step copies its pieces in.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "tests/saver/transition/reveal_rig.h"

namespace qm::test {
namespace {

using transition::TransitionState;

// Whether pixel (x, y) has arrived, by the state after a step.
using Arrived = std::function<bool(const TransitionState&, int x, int y)>;

bool LineTaken(const TransitionState& s, int line) {
  for (int k = 0; k < s.EffectCounter; ++k)
    if (s.LineOrder[static_cast<std::size_t>(k)] == line) return true;
  return false;
}

bool CellArrived(const TransitionState& s, int x, int y) {
  return s.CellDone.Get(x / s.CellWidth + 1, y / s.CellHeight + 1);
}

// Line t of the axis the passes run along: its pass k and the first line of its band; forward
// passes start at 2k and go on by 6, backward ones start at D - 2k and go back by 6.
bool InterlaceArrived(const TransitionState& s, bool backward, int t) {
  if (s.ActiveEffect == 0) return true;  // the step that ended found every pass over
  const int D = s.EffectLimit;
  int pass = 0, band = 0;
  if (!backward) {
    pass = (t % 6) / 2;
    band = t - t % 2;
  } else {
    pass = ((D - t + 1) % 6) / 2;
    band = (D - t - 2 * pass) % 6 == 0 ? t : t - 1;
  }
  if (pass != s.EffectMode) return pass < s.EffectMode;
  return backward ? band > s.EffectCounter : band < s.EffectCounter;
}

struct TickCase {
  const char* name;
  int entry, w, h, frameW, frameH;  // frame -1: the screen's size
  Arrived arrived;
};

void PrintTo(const TickCase& c, std::ostream* os) {
  *os << c.name;
}

const Arrived kRows = [](const TransitionState& s, int, int y) { return LineTaken(s, y); };
const Arrived kColumns = [](const TransitionState& s, int x, int) { return LineTaken(s, x); };
const Arrived kCross = [](const TransitionState& s, int x, int y) {
  return LineTaken(s, x) || LineTaken(s, y);
};
const Arrived kCells = CellArrived;
const Arrived kDown = [](const TransitionState& s, int, int y) {
  return InterlaceArrived(s, false, y);
};
const Arrived kUp = [](const TransitionState& s, int, int y) {
  return InterlaceArrived(s, true, y);
};
const Arrived kRight = [](const TransitionState& s, int x, int) {
  return InterlaceArrived(s, false, x);
};
const Arrived kLeft = [](const TransitionState& s, int x, int) {
  return InterlaceArrived(s, true, x);
};

class RevealTicks : public testing::TestWithParam<TickCase> {};

TEST_P(RevealTicks, EveryStepShowsWhatHasArrived) {
  const TickCase& c = GetParam();
  for (std::uint64_t seed : {3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rig rig(c.w, c.h, {}, seed);
    transition::TransitionList()[static_cast<std::size_t>(c.entry - 1)].Start(rig.e, "");
    rig.PaintFrame(c.frameW, c.frameH);
    const platform::Surface& frame = rig.e.surfaces.copypic;
    const platform::Surface& screen = rig.e.surfaces.Image1;
    const auto step = [&] { transition::StepActiveEffect(rig.e); };
    int calls = 0;
    while (rig.e.state.EffectRunning && calls < 10000) {
      step();
      ++calls;
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
          const bool framed = x < frame.Width() && y < frame.Height();
          const bool in = framed && c.arrived(rig.e.state, x, y);
          const platform::Pixel want = in ? frame.At(x, y) : kSentinel;
          if (screen.At(x, y) != want) {
            FAIL() << "step " << calls << ": pixel " << x << "," << y
                   << (in ? " has not arrived" : " arrived too early");
          }
        }
      }
    }
    EXPECT_FALSE(rig.e.state.EffectRunning);
    rig.ExpectRevealed(0);  // nothing counted: Run() was not used
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RevealTicks,
    testing::Values(TickCase{"rows", 17, 97, 61, -1, -1, kRows},
                    TickCase{"columns", 18, 97, 61, -1, -1, kColumns},
                    TickCase{"columns_plain_on_larger", 18, 333, 250, 300, 200, kColumns},
                    TickCase{"cross_landscape", 19, 97, 61, -1, -1, kCross},
                    TickCase{"cross_portrait", 19, 61, 97, -1, -1, kCross},
                    TickCase{"random_large", 20, 97, 61, -1, -1, kCells},
                    TickCase{"random_medium", 21, 250, 170, -1, -1, kCells},
                    TickCase{"random_small_plain_on_smaller", 22, 200, 150, 260, 190, kCells},
                    TickCase{"interlace_down_odd", 23, 97, 61, -1, -1, kDown},
                    TickCase{"interlace_up_odd", 24, 97, 61, -1, -1, kUp},
                    TickCase{"interlace_up_even", 24, 96, 64, -1, -1, kUp},
                    TickCase{"interlace_right_odd", 25, 97, 61, -1, -1, kRight},
                    TickCase{"interlace_left_odd", 26, 97, 61, -1, -1, kLeft},
                    TickCase{"interlace_left_plain_on_larger", 26, 333, 250, 300, 200, kLeft},
                    TickCase{"block_right", 27, 250, 170, -1, -1, kCells},
                    TickCase{"block_left", 28, 250, 170, -1, -1, kCells},
                    TickCase{"block_down_plain_on_larger", 29, 333, 250, 300, 200, kCells},
                    TickCase{"block_up", 30, 170, 250, -1, -1, kCells}),
    [](const testing::TestParamInfo<TickCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qm::test
