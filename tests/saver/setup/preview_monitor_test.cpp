// The preview monitor's three modes, read from its pixels, with pictures whose every pixel tells
// where it came from.
#include "saver/setup/preview_monitor.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/support/scripted_random.h"

namespace qm::saver {
namespace {

using platform::Pixel;
using platform::Surface;
using test::ScriptedRandom;

// Picture `tag` (one byte) with its coordinates in the other two bytes: 0xTTXXYY.
Surface Tagged(int w, int h, Pixel tag) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      s.Set(x, y, (tag << 16) | (static_cast<Pixel>(x) << 8) | static_cast<Pixel>(y));
  return s;
}

constexpr Pixel kMonitorTag = 0x10, kFullTag = 0x20, kSmallTag = 0x30, kFlagTag = 0x40;

class PreviewMonitorTest : public ::testing::Test {
 protected:
  PreviewMonitorTest() {
    monitor.imgMonitorBackup = Tagged(100, 100, kMonitorTag);
    monitor.imgFullScreen = Tagged(78, 59, kFullTag);
    monitor.imgSmallScreen = Tagged(39, 30, kSmallTag);
    monitor.imgFlag = Tagged(20, 12, kFlagTag);
  }
  static TPreviewMonitor::Options Opts(bool stretch, bool random, bool flag, int w = 1024,
                                       int h = 768) {
    return {stretch, random, flag, w, h};
  }
  Pixel At(int x, int y) const { return monitor.imgMonitor.At(x, y); }
  static Pixel Tag(Pixel p) { return p >> 16; }
  static int X(Pixel p) { return static_cast<int>((p >> 8) & 0xFF); }
  static int Y(Pixel p) { return static_cast<int>(p & 0xFF); }

  // Where the small sample's top left pixel landed, checking that the whole 39 x 29 block is
  // the sample's top left part, copied unscaled.
  std::pair<int, int> SmallSampleOrigin() const {
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (At(x, y) == (kSmallTag << 16)) {
          for (int dy = 0; dy < 29; ++dy)
            for (int dx = 0; dx < 39; ++dx) {
              const Pixel p = At(x + dx, y + dy);
              if (Tag(p) != kSmallTag || X(p) != dx || Y(p) != dy)
                ADD_FAILURE() << "at " << dx << "," << dy;
            }
          EXPECT_NE(Tag(At(x, y + 29)), kSmallTag) << "the sample's last row must not show";
          return {x, y};
        }
    return {-1, -1};
  }

  TPreviewMonitor monitor;
};

TEST_F(PreviewMonitorTest, FullScreenModeStretchesTheSampleOverTheScreenArea) {
  platform::SeededRandom random;
  for (const auto& [options, why] :
       {std::pair{Opts(true, false, false), "stretch box checked"},
        std::pair{Opts(false, true, false, 640, 480), "screen below 800 x 600"},
        std::pair{Opts(false, false, false, 1024, 576), "screen below 600 high"}}) {
    SCOPED_TRACE(why);
    monitor.Redraw(options, random);
    // The 77 x 58 top left of the sample, stretched over the 78 x 59 screen area, exactly.
    std::set<int> columns, rows;
    for (int y = 0; y < 105; ++y)
      for (int x = 0; x < 105; ++x) {
        const Pixel p = At(x, y);
        const bool inside = x >= 12 && x < 90 && y >= 10 && y < 69;
        ASSERT_EQ(Tag(p) == kFullTag, inside) << x << "," << y;
        if (inside) {
          columns.insert(X(p));
          rows.insert(Y(p));
          ASSERT_LE(X(p), 76);
          ASSERT_LE(Y(p), 57);
        }
      }
    EXPECT_EQ(columns.size(), 77u);
    EXPECT_EQ(rows.size(), 58u);
    EXPECT_EQ(At(12, 10), kFullTag << 16);
    EXPECT_EQ(Tag(At(11, 10)), kMonitorTag);
  }
}

TEST_F(PreviewMonitorTest, CornerModeIsTheSameAtEveryRedraw) {
  ScriptedRandom random;  // no script: the corner mode must draw nothing
  monitor.Redraw(Opts(false, false, false), random);
  EXPECT_EQ(SmallSampleOrigin(), std::make_pair(12, 10));
  const Surface first = monitor.imgMonitor;
  monitor.Redraw(Opts(false, false, false), random);
  EXPECT_EQ(std::vector<Pixel>(first.Data(), first.Data() + 105 * 105),
            std::vector<Pixel>(monitor.imgMonitor.Data(), monitor.imgMonitor.Data() + 105 * 105));
  EXPECT_TRUE(random.Asked().empty());
  // The rest of the screen area is the monitor picture itself.
  EXPECT_EQ(At(60, 50), (kMonitorTag << 16) | (60u << 8) | 50u);
}

TEST_F(PreviewMonitorTest, RandomModeDrawsLeftThenTopWithinTheScreen) {
  for (const auto& [draws, origin] : {std::pair{std::vector{0, 0}, std::pair{12, 12}},
                                      std::pair{std::vector{7, 3}, std::pair{19, 15}},
                                      std::pair{std::vector{34, 16}, std::pair{46, 28}}}) {
    ScriptedRandom random(draws);
    monitor.Redraw(Opts(false, true, false), random);
    EXPECT_EQ(random.Asked(), (std::vector{35, 17}));
    EXPECT_EQ(SmallSampleOrigin(), origin);
  }
  // The farthest place (drawn last) still ends inside the screen area (right edge 85, bottom 57).
  EXPECT_EQ(Tag(At(84, 56)), kSmallTag);
  EXPECT_EQ(Tag(At(85, 56)), kMonitorTag);
}

TEST_F(PreviewMonitorTest, FlagSitsAtTheSamePlaceInEveryModeAndGoesWithTheNextRedraw) {
  platform::SeededRandom random;
  for (const auto& options :
       {Opts(true, false, true), Opts(false, false, true), Opts(false, true, true)}) {
    monitor.Redraw(options, random);
    for (int y = 57; y < 67; ++y)
      for (int x = 63; x < 82; ++x)
        ASSERT_EQ(At(x, y), (kFlagTag << 16) | (static_cast<Pixel>(x - 63) << 8) |
                                static_cast<Pixel>(y - 57));
    EXPECT_NE(Tag(At(82, 60)), kFlagTag);
    EXPECT_NE(Tag(At(70, 67)), kFlagTag);
  }
  monitor.Redraw(Opts(true, false, false), random);
  EXPECT_EQ(Tag(At(70, 60)), kFullTag);
}

TEST_F(PreviewMonitorTest, StoredMonitorPictureIsNeverDrawnOn) {
  platform::SeededRandom random;
  monitor.Redraw(Opts(true, false, true), random);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      ASSERT_EQ(monitor.imgMonitorBackup.At(x, y),
                (kMonitorTag << 16) | (static_cast<Pixel>(x) << 8) | static_cast<Pixel>(y));
}

}  // namespace
}  // namespace qm::saver
