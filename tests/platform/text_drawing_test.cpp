// Shadowed text drawn by the system (Qt's fonts on Linux, GDI on Windows): light and dark pixels
// within the box and none outside it, a size that follows the pixel height, long lines cut short
// inside the box; and dates in the desktop's locale.
#include "platform/text_drawing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace qm::platform {
namespace {

constexpr Pixel kGrey = 0x808080;

// How many pixels of `r` are near `colour` (each channel within 48).
int Near(const Surface& s, const Rect& r, Pixel colour) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const Pixel p = s.At(x, y);
      bool near = true;
      for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((p >> shift) & 0xFF);
        const int b = static_cast<int>((colour >> shift) & 0xFF);
        near = near && a - b < 48 && b - a < 48;
      }
      n += near ? 1 : 0;
    }
  return n;
}

// The pixels of `after` that differ from `before`, and their bounds.
Rect Changes(const Surface& before, const Surface& after, int* count = nullptr) {
  Rect bounds{after.Width(), after.Height(), 0, 0};
  int n = 0;
  for (int y = 0; y < after.Height(); ++y)
    for (int x = 0; x < after.Width(); ++x) {
      if (before.At(x, y) == after.At(x, y)) continue;
      ++n;
      bounds = {std::min(bounds.Left, x), std::min(bounds.Top, y), std::max(bounds.Right, x + 1),
                std::max(bounds.Bottom, y + 1)};
    }
  if (count != nullptr) *count = n;
  return n == 0 ? Rect{} : bounds;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

TEST(ShadowedText, LightTextWithADarkShadowWithinItsBoxOnly) {
  const Surface before(400, 120, kGrey);
  for (int height : {12, 20, 40}) {
    SCOPED_TRACE(height);
    Surface s = before;
    const Rect box{30, 20, 330, 20 + 2 * height};
    const Rect drawn = DrawShadowedText(s, box, "IMG_2041  Friday, July 14, 2023", height);
    int changed = 0;
    EXPECT_EQ(Changes(before, s, &changed), drawn) << "the rectangle it reports";
    ASSERT_FALSE(drawn.Empty());
    EXPECT_TRUE(Inside(drawn, box));
    EXPECT_GT(Near(s, drawn, kLightText), changed / 10) << "light text";
    EXPECT_GT(Near(s, drawn, kTextShadow), changed / 10) << "its dark shadow";
    // Glyphs of the size asked for: the line's ink is about an em high (more with the outline).
    EXPECT_GE(drawn.Height(), height * 3 / 5);
    EXPECT_LE(drawn.Height(), height * 2);
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) ASSERT_EQ(s.At(x, y) >> 24, 0u) << "top byte kept 0";
  }
}

TEST(ShadowedText, ALongLineIsCutShortWithinTheBox) {
  Surface s(300, 60, kGrey);
  const Surface before = s;
  const Rect box{10, 10, 110, 40};
  const Rect drawn = DrawShadowedText(
      s, box, "A name far too long to fit into one hundred pixels of width at all", 16);
  ASSERT_FALSE(drawn.Empty());
  EXPECT_TRUE(Inside(Changes(before, s), box));
  EXPECT_GT(drawn.Right, box.Left + box.Width() / 2) << "the room is used";
}

TEST(ShadowedText, NothingWithoutTextRoomOrSizeAndNothingOffTheSurface) {
  Surface s(100, 50, kGrey);
  const Surface before = s;
  EXPECT_TRUE(DrawShadowedText(s, {0, 0, 100, 50}, "", 16).Empty());
  EXPECT_TRUE(DrawShadowedText(s, {0, 0, 100, 50}, "text", 0).Empty());
  EXPECT_TRUE(DrawShadowedText(s, {0, 0, 0, 50}, "text", 16).Empty());
  EXPECT_TRUE(DrawShadowedText(s, {200, 0, 300, 50}, "text", 16).Empty());
  EXPECT_EQ(Changes(before, s), Rect{});
  // A box partly off the surface changes only what lies on it.
  const Rect drawn = DrawShadowedText(s, {-20, 30, 80, 70}, "Café 张伟 Œuvre", 16);
  EXPECT_TRUE(Inside(drawn, {0, 30, 80, 50}));
  EXPECT_EQ(Changes(before, s), drawn);
}

TEST(LocaleDates, TheLongFormOfARealDayAndNothingForAnother) {
  const std::string july = FormatDate({2023, 7, 14});
  EXPECT_NE(july.find("2023"), std::string::npos) << july;
  EXPECT_NE(july.find("14"), std::string::npos) << july;
  EXPECT_NE(FormatDate({2023, 7, 15}), july);
  EXPECT_NE(FormatDate({2023, 8, 14}), july) << "the month is written";
  EXPECT_EQ(FormatDate({2023, 2, 29}), "");
  EXPECT_EQ(FormatDate({0, 0, 0}), "");
}

TEST(LocaleDates, TheLocalDayOfAMoment) {
  // Noon UTC on 14 July 2023 (19,552 days after 1970): that day, or one beside it in a time zone
  // far enough east or west.
  const auto noon = std::chrono::system_clock::time_point(std::chrono::hours(19552 * 24 + 12));
  const CalendarDate day = LocalDate(noon);
  EXPECT_EQ(day.year, 2023);
  EXPECT_EQ(day.month, 7);
  EXPECT_GE(day.day, 13);
  EXPECT_LE(day.day, 15);
  const CalendarDate nextDay = LocalDate(noon + std::chrono::hours(24));
  EXPECT_EQ(nextDay.day, day.day + 1);
}

}  // namespace
}  // namespace qm::platform
