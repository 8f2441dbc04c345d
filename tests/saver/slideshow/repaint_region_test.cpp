// The region repainted after a tick: it holds everything that changed, keeps at most a few pieces
// per band of rows, and is exact where the changes already are that few.
#include "saver/slideshow/repaint_region.h"

#include <gtest/gtest.h>

#include <QRect>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace qm::saver {
namespace {

using platform::Rect;

QRect ToQRect(const Rect& r) {
  return {r.Left, r.Top, r.Width(), r.Height()};
}

QRegion Exact(const std::vector<Rect>& rects) {
  QRegion region;
  for (const Rect& r : rects)
    if (!r.Empty()) region += ToQRect(r);
  return region;
}

bool Same(const QRegion& a, const QRegion& b) {
  return a.xored(b).isEmpty();
}

// The largest number of rectangles that share one band (the same top and bottom).
std::size_t MostPiecesInABand(const QRegion& region) {
  std::map<std::pair<int, int>, std::size_t> bands;
  for (const QRect& r : region) ++bands[{r.top(), r.bottom()}];
  std::size_t most = 0;
  for (const auto& [band, count] : bands) most = std::max(most, count);
  return most;
}

TEST(RegionToRepaint, IsExactForFewPieces) {
  const std::vector<std::vector<Rect>> cases = {
      {},
      {{0, 0, 0, 10}, {5, 5, 5, 5}},                             // empty rectangles change nothing
      {{804, 618, 1004, 734}},                                   // the flag slot
      {{0, 0, 100, 50}, {50, 25, 200, 75}, {300, 0, 310, 768}},  // overlapping
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 20, 20}},        // touching
      {{0, 0, 1024, 1}, {0, 100, 1024, 101}, {0, 700, 1024, 702}},  // rows of a dissolve
  };
  for (const auto& rects : cases) {
    const QRegion region = RegionToRepaint(rects);
    EXPECT_TRUE(Same(region, Exact(rects))) << rects.size() << " rectangles";
  }
}

TEST(RegionToRepaint, JoinsManyThinColumnsAcrossTheNarrowestGaps) {
  // Forty one-pixel columns ten pixels apart, and one far to the right.
  std::vector<Rect> columns;
  for (int i = 0; i < 40; ++i) columns.push_back({10 * i, 0, 10 * i + 1, 1080});
  columns.push_back({1900, 0, 1901, 1080});
  const QRegion region = RegionToRepaint(columns);
  EXPECT_LE(MostPiecesInABand(region), kMaxPiecesPerBand);
  EXPECT_TRUE(Exact(columns).subtracted(region).isEmpty()) << "a change left unpainted";
  // The widest gap, between the run of columns and the far one, is not painted.
  EXPECT_FALSE(region.contains(QPoint(1000, 500)));
  EXPECT_TRUE(region.contains(QPoint(1900, 500)));
}

TEST(RegionToRepaint, HoldsEveryChangeWithFewPiecesPerBand) {
  std::mt19937 random(20240611);
  const auto draw = [&](int from, int to) {
    return std::uniform_int_distribution(from, to)(random);
  };
  for (int round = 0; round < 100; ++round) {
    std::vector<Rect> rects;
    const int count = draw(1, 160);
    for (int i = 0; i < count; ++i) {
      const int left = draw(-20, 1919), top = draw(-20, 1079);
      rects.push_back({left, top, left + draw(0, 60), top + draw(0, 300)});
    }
    const QRegion region = RegionToRepaint(rects);
    const QRegion exact = Exact(rects);
    ASSERT_TRUE(exact.subtracted(region).isEmpty()) << "round " << round << ": a change left out";
    ASSERT_TRUE(region.subtracted(exact.boundingRect()).isEmpty()) << "round " << round;
    ASSERT_LE(MostPiecesInABand(region), kMaxPiecesPerBand) << "round " << round;
    if (MostPiecesInABand(exact) <= kMaxPiecesPerBand) {
      ASSERT_TRUE(Same(region, exact)) << "round " << round;
    }
  }
}

// On a scaled desktop the window repaints in the toolkit's units and paints device pixels: what
// changed must survive the way there and back, and a device pixel the toolkit's rectangle touches
// must be painted; at a ratio of 1 nothing changes.
TEST(RegionToRepaint, ScaledRegionsCoverEveryChangedDevicePixel) {
  std::mt19937 random(20241219);
  const auto draw = [&](int from, int to) {
    return std::uniform_int_distribution(from, to)(random);
  };
  for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
    for (int round = 0; round < 50; ++round) {
      QRegion device;
      for (int i = draw(1, 20); i > 0; --i)
        device += QRect(draw(0, 1900), draw(0, 1060), draw(1, 300), draw(1, 300));
      const QRegion logical = DeviceToLogical(device, ratio);
      const QRegion back = LogicalToDevice(logical, ratio);
      ASSERT_TRUE(device.subtracted(back).isEmpty()) << "ratio " << ratio << " round " << round;
      if (ratio == 1.0) {
        ASSERT_EQ(logical, device);
        ASSERT_EQ(back, device);
      } else {
        // No more than the margin of one unit, and the rounding, around each piece.
        ASSERT_LE(back.boundingRect().width(), device.boundingRect().width() + 4 * ratio + 2);
      }
    }
  }
  // A unit touching device pixels in part covers them whole: at 1.25, unit 1 covers device
  // pixels 1.25 to 2.5, so 1 and 2.
  EXPECT_EQ(LogicalToDevice(QRegion(1, 0, 1, 1), 1.25), QRegion(1, 0, 2, 2));
  // Exact multiples stay exact.
  EXPECT_EQ(LogicalToDevice(QRegion(10, 20, 30, 40), 2.0), QRegion(20, 40, 60, 80));
}

}  // namespace
}  // namespace qm::saver
