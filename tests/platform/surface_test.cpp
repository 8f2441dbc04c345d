// CopyRect's rules (inversion, empty rectangles, nearest-neighbour scaling, clipping in
// proportion, never a mirror image) and Fill's clipping.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace qm::platform {
namespace {

// Fills every target before a copy, so a pixel still holding it was not written. No pattern pixel
// can equal it: the largest surface here is 23 by 17, whose last pixel is 0x17011.
constexpr Pixel kOld = 0xABCDEF;

// Every pixel of the source tells where it came from.
Pixel P(int x, int y) {
  // Column and row go in one-based, x above bit 12 and y in the low 12 bits, so pixel 2,1 becomes
  // 0x3002 and pixel 0,0 is 0x1001 rather than zero. Dump undoes this, which holds only while y +
  // 1 fits in 12 bits.
  return static_cast<Pixel>(((x + 1) << 12) | (y + 1));
}

Surface Pattern(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.Set(x, y, P(x, y));
  return s;
}

// Turns a surface into text, one line per row, so that a failed comparison shows the whole grid.
// Expected must build exactly the same format: a space before each pixel and a line end after each
// row.
std::string Dump(const Surface& s) {
  std::string out;
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      const Pixel p = s.At(x, y);
      // A pixel never set to a pattern value or kOld would still show up as wrong, since a zero
      // prints as -1,-1.
      out += p == kOld
                 ? std::string(" .")
                 : " " + std::to_string((p >> 12) - 1) + "," + std::to_string((p & 0xFFF) - 1);
    }
    out += "\n";
  }
  return out;
}

// One CopyRect call and its outcome. The rows of expect also set the size of the target, so there
// must be at least one row and all rows need the same length.
struct Case {
  const char* name;
  Rect dest, src;
  // Expected target rows: "sx,sy" per pixel for a copied one, "." for one left alone.
  std::vector<std::vector<const char*>> expect;
  // What CopyRect must return: upright, clipped to the pixels really written, and a default Rect
  // when there are none.
  Rect written;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

std::string Expected(const Case& c) {
  std::string out;
  for (const auto& row : c.expect) {
    for (const char* px : row) out += std::string(" ") + px;
    out += "\n";
  }
  return out;
}

class CopyRectRules : public ::testing::TestWithParam<Case> {};

TEST_P(CopyRectRules, CopiesExactlyTheExpectedPixels) {
  const Case& c = GetParam();
  const Surface from = Pattern(4, 3);
  const int h = static_cast<int>(c.expect.size());
  const int w = static_cast<int>(c.expect[0].size());
  Surface to(w, h, kOld);
  const Rect written = CopyRect(to, c.dest, from, c.src);
  EXPECT_EQ(Dump(to), Expected(c));
  EXPECT_EQ(written, c.written);
}

// The source is always 4 by 3. In scaled_down_drops four columns go into two, so target column 1
// reads 1 * 4 / 2 = 2. In scaled_destination_clipped_in_proportion column 0 is already two steps
// into a width of four and reads 2 * 2 / 4 = 1. The last argument names the tests, so each name
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Surface, CopyRectRules,
    ::testing::Values(
        Case{"plain",
             {0, 0, 2, 2},
             {1, 1, 3, 3},
             {{"1,1", "2,1", "."}, {"1,2", "2,2", "."}},
             {0, 0, 2, 2}},
        Case{"both_inverted_is_not_mirrored",
             {2, 2, 0, 0},
             {3, 3, 1, 1},
             {{"1,1", "2,1", "."}, {"1,2", "2,2", "."}},
             {0, 0, 2, 2}},
        Case{"only_source_inverted_is_not_mirrored",
             {0, 0, 2, 1},
             {3, 1, 1, 0},
             {{"1,0", "2,0", "."}},
             {0, 0, 2, 1}},
        Case{"inverted_one_pixel_strip",
             {2, 0, 1, 2},
             {2, 0, 1, 2},
             {{".", "1,0", "."}, {".", "1,1", "."}},
             {1, 0, 2, 2}},
        Case{"zero_width", {1, 0, 1, 2}, {1, 0, 1, 2}, {{".", "."}, {".", "."}}, {}},
        Case{"zero_height_source", {0, 0, 2, 2}, {0, 1, 2, 1}, {{".", "."}, {".", "."}}, {}},
        Case{"scaled_up_repeats",
             {0, 0, 4, 2},
             {0, 0, 2, 1},
             {{"0,0", "0,0", "1,0", "1,0"}, {"0,0", "0,0", "1,0", "1,0"}},
             {0, 0, 4, 2}},
        Case{"scaled_down_drops", {0, 0, 2, 1}, {0, 0, 4, 3}, {{"0,0", "2,0"}}, {0, 0, 2, 1}},
        Case{"scaled_and_inverted_is_not_mirrored",
             {4, 1, 0, 0},
             {2, 1, 0, 0},
             {{"0,0", "0,0", "1,0", "1,0"}},
             {0, 0, 4, 1}},
        Case{"destination_clipped_cuts_source",
             {-1, -1, 2, 2},
             {0, 0, 3, 3},
             {{"1,1", "2,1", "."}, {"1,2", "2,2", "."}},
             {0, 0, 2, 2}},
        Case{"scaled_destination_clipped_in_proportion",
             {-2, 0, 2, 1},
             {0, 0, 2, 1},
             {{"1,0", "1,0", "."}},
             {0, 0, 2, 1}},
        Case{"source_left_of_surface_leaves_pixels",
             {0, 0, 2, 1},
             {-1, 0, 1, 1},
             {{".", "0,0", "."}},
             {1, 0, 2, 1}},
        Case{"scaled_source_outside_in_proportion",
             {0, 0, 4, 1},
             {-1, 0, 1, 1},
             {{".", ".", "0,0", "0,0"}},
             {2, 0, 4, 1}},
        Case{"source_beyond_right_edge",
             {0, 0, 3, 1},
             {2, 2, 5, 3},
             {{"2,2", "3,2", "."}},
             {0, 0, 2, 1}},
        Case{"wholly_outside", {5, 0, 7, 1}, {0, 0, 2, 1}, {{".", "."}}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

// Reference: every destination pixel takes source pixel Left + t * srcSize / destSize along each
// axis, when both lie on their surfaces.
std::optional<Pixel> ReferencePixel(const Surface& from, Rect d, Rect s, int x, int y) {
  // Both rectangles are by-value copies, so the caller's stay as they were. Sorting each one's
  // edges on its own is what rules out a mirror image.
  if (d.Right < d.Left) std::swap(d.Left, d.Right);
  if (d.Bottom < d.Top) std::swap(d.Top, d.Bottom);
  if (s.Right < s.Left) std::swap(s.Left, s.Right);
  if (s.Bottom < s.Top) std::swap(s.Top, s.Bottom);
  // Empty rectangles must leave here, because the widths and heights are divisors below.
  if (d.Empty() || s.Empty() || x < d.Left || x >= d.Right || y < d.Top || y >= d.Bottom)
    return std::nullopt;
  // The product comes before the division, and Left is added after it, so the rounding is always
  // down even for a negative Left. With d from 0 to 4 and s from -1 to 1, x = 1 gives -1 + 2 / 4 =
  // -1, off the source, and x = 2 gives 0.
  const long long sx = s.Left + static_cast<long long>(x - d.Left) * s.Width() / d.Width();
  const long long sy = s.Top + static_cast<long long>(y - d.Top) * s.Height() / d.Height();
  if (sx < 0 || sy < 0 || sx >= from.Width() || sy >= from.Height()) return std::nullopt;
  return from.At(static_cast<int>(sx), static_cast<int>(sy));
}

TEST(Surface, CopyRectMatchesTheReferenceForRandomRectangles) {
  const Surface from = Pattern(23, 17);
  std::mt19937 gen(7);
  // The range passes both surfaces on every side, and unordered edges give inverted and empty
  // rectangles too.
  std::uniform_int_distribution<int> coord(-12, 34);
  for (int round = 0; round < 3000; ++round) {
    const Rect d{coord(gen), coord(gen), coord(gen), coord(gen)};
    Rect s{coord(gen), coord(gen), coord(gen), coord(gen)};
    if (round % 2 == 0) {  // half of them plain copies, inverted alike
      // The signed size of d is carried over: d from 5 to 2 makes s.Right equal s.Left - 3.
      s.Right = s.Left + d.Right - d.Left;
      s.Bottom = s.Top + d.Bottom - d.Top;
    }
    Surface to(19, 21, kOld);
    const Rect written = CopyRect(to, d, from, s);
    // Bounding box of the pixels the reference says are written, with Right and Bottom exclusive.
    // It stays a default Rect when there are none, and CopyRect must then return the same.
    Rect seen{};
    bool any = false;
    for (int y = 0; y < to.Height(); ++y) {
      for (int x = 0; x < to.Width(); ++x) {
        const auto want = ReferencePixel(from, d, s, x, y);
        ASSERT_EQ(to.At(x, y), want.value_or(kOld)) << "round " << round << " at " << x << "," << y;
        if (want) {
          // The first pixel starts the box by itself; merging it with the default Rect would pull
          // Left and Top to zero.
          seen = any ? Rect{std::min(seen.Left, x), std::min(seen.Top, y),
                            std::max(seen.Right, x + 1), std::max(seen.Bottom, y + 1)}
                     : Rect{x, y, x + 1, y + 1};
          any = true;
        }
      }
    }
    ASSERT_EQ(written, seen) << "round " << round;
  }
}

TEST(Surface, FillIsClippedAndTakesInvertedRectangles) {
  Surface s(3, 2, kOld);
  s.Fill({2, 5, -4, 1}, 0x1);  // rows 1 ... 4, columns -4 ... 1
  // Of the sorted rectangle only columns 0 and 1 of row 1 lie on the surface. Right is exclusive,
  // so column 2 keeps its old value.
  EXPECT_EQ(s.At(0, 0), kOld);
  EXPECT_EQ(s.At(0, 1), 0x1u);
  EXPECT_EQ(s.At(1, 1), 0x1u);
  EXPECT_EQ(s.At(2, 1), kOld);
}

}  // namespace
}  // namespace qm::platform
