// Curtains and contracting blocks tick by tick: after every call of the step the screen equals a
// plain model of the bands, which copies every whole strip of every band at the current extent,
// as the effect is defined, without any of the step's shortcuts (one new line per strip, further
// bands at the edge). Where the bands never reach (a gap at the right or the bottom edge) the
// effect may bring the frame in its own way, but only there, and it must end complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/saver/transition/engine_fixture.h"

namespace qm::test::fx {
namespace {

// The screen as the band steps define it.
class BandModel {
 public:
  BandModel(const platform::Surface& screen, const platform::Surface& frame, int n,
            std::array<int, 4> kinds, int frameWidth, int frameHeight)
      : screen_(screen),
        frame_(frame),
        n_(n),
        limit_(frameWidth / n),
        kinds_(kinds),
        fw_(frameWidth),
        fh_(frameHeight) {}

  // One call of the step; false once the effect is over (that call draws nothing).
  bool Step() {
    if (i_ > limit_) {
      ++j_;
      i_ = 0;
    } else {
      ++i_;
    }
    if (j_ >= n_) return false;
    for (int i = 0; i <= limit_; ++i) {
      for (int kind : kinds_) {
        const int edge = i * n_;
        switch (kind) {
          case 1:
            Copy({edge, 0, edge + j_, fh_});
            break;
          case 2:
            Copy({edge - j_, 0, edge, fh_});
            break;
          case 3:
            Copy({0, edge, fw_, edge + j_});
            break;
          case 4:
            Copy({0, edge - j_, fw_, edge});
            break;
          default:
            break;
        }
      }
    }
    i_ = limit_ + 1;
    return true;
  }

  const platform::Surface& Screen() const { return screen_; }

 private:
  // The same rectangle of frame and screen: inverted sides exchanged, cut to both surfaces.
  void Copy(Rect r) {
    if (r.Right < r.Left) std::swap(r.Left, r.Right);
    if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
    const int x0 = std::max(r.Left, 0);
    const int x1 = std::min({r.Right, screen_.Width(), frame_.Width()});
    const int y0 = std::max(r.Top, 0);
    const int y1 = std::min({r.Bottom, screen_.Height(), frame_.Height()});
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y)
      std::copy(frame_.Row(y) + x0, frame_.Row(y) + x1, screen_.Row(y) + x0);
  }

  platform::Surface screen_;
  const platform::Surface& frame_;
  int n_, limit_;
  std::array<int, 4> kinds_;
  int fw_, fh_;
  int i_ = -1, j_ = -1;
};

struct TickCase {
  const char* name;
  int entry, w, h;
  std::vector<int> script;  // band size, interval, then the four kinds (0: the lower kind)
  int n;
  std::array<int, 4> kinds;
};

void PrintTo(const TickCase& c, std::ostream* os) {
  *os << c.name;
}

class CurtainTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(CurtainTicks, EveryTickEqualsTheBands) {
  const TickCase& c = GetParam();
  Show show(c.w, c.h, Placement::Stretch, c.script);
  show.Start(c.entry, "");
  show.PaintFrame();
  ASSERT_TRUE(show.random.ScriptUsedUp());
  const transition::TransitionState& s = show.e.state;
  ASSERT_EQ(s.EffectStep, c.n);
  ASSERT_EQ(
      (std::array<int, 4>{s.StripKinds[1], s.StripKinds[2], s.StripKinds[3], s.StripKinds[4]}),
      c.kinds);

  const platform::Surface& frame = show.e.surfaces.copypic;
  BandModel model(show.e.surfaces.Image1, frame, c.n, c.kinds, c.w + 30, c.h + 30);
  // The pixels that the bands never reveal.
  BandModel whole = model;
  while (whole.Step()) {
  }
  const auto inGap = [&](int x, int y) { return whole.Screen().At(x, y) != frame.At(x, y); };
  int calls = 0;
  while (show.e.state.EffectRunning && calls < c.n + 10) {
    transition::StepActiveEffect(show.e);
    ++calls;
    EXPECT_EQ(model.Step(), show.e.state.EffectRunning) << "call " << calls;
    const platform::Surface& want = model.Screen();
    for (int y = 0; y < c.h; ++y) {
      const Pixel* got = show.e.surfaces.Image1.Row(y);
      const Pixel* end = got + c.w;
      if (std::equal(got, end, want.Row(y))) continue;
      for (auto [g, m] = std::mismatch(got, end, want.Row(y)); g != end;
           std::tie(g, m) = std::mismatch(g + 1, end, m + 1)) {
        const int x = static_cast<int>(g - got);
        if (!inGap(x, y)) {
          FAIL() << "call " << calls << ": pixel " << x << "," << y << " is " << std::hex << *g
                 << ", the bands give " << *m;
        }
      }
    }
  }
  EXPECT_EQ(calls, c.n + 2);
  show.ExpectCovered();
}

INSTANTIATE_TEST_SUITE_P(
    Effects, CurtainTicks,
    ::testing::Values(
        // The horizontal strips span the whole width, so the columns right of the last band
        // edge arrive with the rows, not with an extra band of columns.
        TickCase{"large_190_left_down_1024", 7, 1024, 768, {0, 0, 1, 0, 1, 0}, 190, {2, 3, 2, 3}},
        TickCase{"large_201_left_down_1366", 7, 1366, 768, {11, 0, 1, 0, 1, 0}, 201, {2, 3, 2, 3}},
        TickCase{"large_209_left_up_1366", 7, 1366, 768, {19, 5, 1, 1, 1, 1}, 209, {2, 4, 2, 4}},
        TickCase{"large_195_mixed_1024", 7, 1024, 768, {5, 9, 0, 1, 1, 0}, 195, {1, 4, 2, 3}},
        TickCase{"medium_44_left_down_1024", 6, 1024, 768, {19, 0, 1, 0, 1, 0}, 44, {2, 3, 2, 3}},
        TickCase{"medium_41_left_up_1366", 6, 1366, 768, {16, 3, 1, 1, 1, 1}, 41, {2, 4, 2, 4}},
        TickCase{"medium_25_both_1366", 6, 1366, 768, {0, 29, 0, 1, 1, 0}, 25, {1, 4, 2, 3}},
        TickCase{"small_14_left_up_1024", 5, 1024, 768, {9, 0, 1, 1, 1, 1}, 14, {2, 4, 2, 4}},
        TickCase{"small_5_right_down_1366", 5, 1366, 768, {0, 0, 0, 0, 0, 0}, 5, {1, 3, 1, 3}},
        TickCase{"small_13_both_1366", 5, 1366, 768, {8, 1, 0, 0, 1, 1}, 13, {1, 3, 2, 4}},
        // Gaps that the bands leave: growing left only on a wide remainder (1054 mod 60 = 34),
        // and on screens taller than wide, where the bands counted from the width end above
        // the bottom edge.
        TickCase{"curtain_60_left_1024", 1, 1024, 768, {57, 0, 1}, 60, {2, 0, 0, 0}},
        TickCase{"curtain_62_up_portrait", 2, 600, 1000, {59, 0, 1}, 62, {4, 0, 0, 0}},
        TickCase{"curtain_62_down_portrait", 2, 600, 1000, {59, 0, 0}, 62, {3, 0, 0, 0}},
        TickCase{
            "large_209_left_up_portrait", 7, 300, 1000, {19, 0, 1, 1, 1, 1}, 209, {2, 4, 2, 4}},
        TickCase{
            "large_200_right_up_portrait", 7, 330, 900, {10, 0, 0, 1, 0, 1}, 200, {1, 4, 1, 4}},
        TickCase{
            "medium_44_left_down_portrait", 6, 400, 1200, {19, 0, 1, 0, 1, 0}, 44, {2, 3, 2, 3}},
        // More columns in a tick than the copy queue holds at once (2 x 4111).
        TickCase{"multiple_3_very_wide", 3, 12300, 40, {0, 0}, 3, {1, 2, 0, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qm::test::fx
