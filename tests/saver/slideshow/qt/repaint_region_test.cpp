// The region repainted after a tick: it holds everything that changed, joins the pieces of a band
// across the gaps that cost less than a rectangle and only those, paints nothing beyond the
// changes of a row, and is exact where the changes lie far apart.
#include "saver/slideshow/qt/repaint_region.h"

#include <gtest/gtest.h>

#include <QRect>
#include <algorithm>
#include <climits>
#include <random>
#include <string>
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

long Area(const QRegion& region) {
  long area = 0;
  for (const QRect& r : region) area += static_cast<long>(r.width()) * r.height();
  return area;
}

std::vector<Rect> Columns(int first, int spacing, int count, int width, int height) {
  std::vector<Rect> columns;
  for (int i = 0; i < count; ++i)
    columns.push_back({first + i * spacing, 0, first + i * spacing + width, height});
  return columns;
}

TEST(RegionToRepaint, IsExactWhereThePiecesLieFarApart) {
  const std::vector<std::vector<Rect>> cases = {
      {},
      {{0, 0, 0, 10}, {5, 5, 5, 5}},                             // empty rectangles change nothing
      {{804, 618, 1004, 734}},                                   // the flag slot
      {{0, 0, 100, 50}, {50, 25, 200, 75}, {600, 0, 610, 768}},  // overlapping
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 20, 20}},        // touching
      {{0, 0, 1024, 1}, {0, 100, 1024, 101}, {0, 700, 1024, 702}},  // rows of a dissolve
      Columns(3, 100, 40, 1, 1080),  // one-pixel columns across a wide screen, far apart
      Columns(0, 120, 32, 2, 2160),
  };
  for (const auto& rects : cases) {
    const QRegion region = RegionToRepaint(rects);
    EXPECT_TRUE(Same(region, Exact(rects))) << rects.size() << " rectangles";
  }
}

struct JoinCase {
  const char* name;
  std::vector<Rect> changed;
  std::vector<Rect> painted;  // as a union
};

TEST(RegionToRepaint, JoinsAcrossTheGapsCheaperThanARectangleOnly) {
  const std::vector<JoinCase> cases = {
      {"columns within a cache line of each other",
       Columns(5, 8, 200, 1, 1080),
       {{5, 0, 5 + 199 * 8 + 1, 1080}}},
      {"columns one pixel further apart than a cache line",
       Columns(5, kJoinGapWidth + 2, 50, 1, 1080), Columns(5, kJoinGapWidth + 2, 50, 1, 1080)},
      {"pieces of one row with few pixels between them",
       {{0, 10, 4, 11}, {1000, 10, 1004, 11}, {1004 + kJoinGapPixels + 1, 10, 5200, 11}},
       {{0, 10, 1004, 11}, {1004 + kJoinGapPixels + 1, 10, 5200, 11}}},
      {"the same gap over more rows holds too many pixels",
       {{0, 10, 4, 14}, {1104, 10, 1108, 14}},
       {{0, 10, 4, 14}, {1104, 10, 1108, 14}}},
      {"the gap of each band counts on its own",
       {{0, 0, 10, 100}, {40, 0, 50, 1}},
       {{0, 0, 10, 100}, {10, 0, 50, 1}}},
  };
  for (const JoinCase& c : cases) {
    const QRegion region = RegionToRepaint(c.changed);
    EXPECT_TRUE(Same(region, Exact(c.painted)))
        << c.name << ": " << Area(region) << " pixels painted, " << Area(Exact(c.painted))
        << " expected";
  }
}

// Random damage lists: every change painted; no pixel painted outside the leftmost and rightmost
// change of its row; no two pieces left apart that the rule joins; the region of the pieces is
// their union.
TEST(RegionToRepaint, HoldsEveryChangeAndPaintsOnlyBetweenTheChangesOfARow) {
  constexpr int kWidth = 640, kHeight = 400;
  std::mt19937 random(20240611);
  const auto draw = [&](int from, int to) {
    return std::uniform_int_distribution(from, to)(random);
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<Rect> rects;
    for (int i = draw(1, 160); i > 0; --i) {
      const int left = draw(-20, kWidth - 1), top = draw(-20, kHeight - 1);
      const bool column = draw(0, 3) == 0;
      rects.push_back({left, top, left + (column ? 1 : draw(0, 60)), top + draw(0, 300)});
    }
    const std::vector<Rect> pieces = RepaintPieces(rects);
    const QRegion region = RegionToRepaint(rects);
    const QRegion exact = Exact(rects);
    ASSERT_TRUE(exact.subtracted(region).isEmpty()) << "round " << round << ": a change left out";
    ASSERT_TRUE(Same(region, Exact(pieces))) << "round " << round << ": not the pieces' union";

    std::vector<int> rowLeft(kHeight + 340, INT_MAX), rowRight(kHeight + 340, INT_MIN);
    for (const Rect& r : rects) {
      if (r.Empty()) continue;
      for (int y = r.Top; y < r.Bottom; ++y) {
        rowLeft[static_cast<std::size_t>(y + 20)] =
            std::min(rowLeft[static_cast<std::size_t>(y + 20)], r.Left);
        rowRight[static_cast<std::size_t>(y + 20)] =
            std::max(rowRight[static_cast<std::size_t>(y + 20)], r.Right);
      }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Rect& p = pieces[i];
      ASSERT_FALSE(p.Empty()) << "round " << round;
      for (int y = p.Top; y < p.Bottom; ++y) {
        ASSERT_GE(p.Left, rowLeft[static_cast<std::size_t>(y + 20)]) << "round " << round;
        ASSERT_LE(p.Right, rowRight[static_cast<std::size_t>(y + 20)]) << "round " << round;
      }
      if (i + 1 < pieces.size() && pieces[i + 1].Top == p.Top && pieces[i + 1].Bottom == p.Bottom) {
        const long gap = pieces[i + 1].Left - p.Right;
        ASSERT_GT(gap, kJoinGapWidth) << "round " << round << ": a gap left open";
        ASSERT_GT(gap * p.Height(), kJoinGapPixels) << "round " << round << ": a gap left open";
      }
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
