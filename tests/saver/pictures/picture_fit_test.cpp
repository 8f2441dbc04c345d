// Fitting the user's pictures onto the frame: the geometry of the three placements, the
// resampling that turns each of the eight orientations upright from full or reduced pixels and
// smooths instead of dropping pixels, and PrepareFrame from a file (random position drawn only
// after a picture opened; a failure at the file's beginning leaves the frame as it was; the rows
// drawn as they are decoded give exactly what the whole decode gives).
#include "saver/pictures/picture_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "tests/support/scripted_random.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_pictures.h"

namespace qm::saver {
namespace {

using platform::Orientation;
using platform::Picture;
using platform::Pixel;
using platform::Surface;
using test::ChannelDistance;
using test::kQuadrants;

// Every mode shows the whole picture (the source is all of it) in proportion: Fit as large as the
// screen allows, OwnSize at its own size unless it is larger than the screen, both centred; the
// random position inside the placement region, with the room left on the screen.
TEST(PlanFit, PlacesEachPictureWholeAsItsModeSays) {
  const struct {
    const char* what;
    PictureSize picture, screen;
    FitMode mode;
    Rect dest;
    PictureSize room = {1, 1};
  } cases[] = {
      {"portrait, scaled: its whole height",
       {1000, 1500},
       {1920, 1080},
       FitMode::Fit,
       {600, 0, 1320, 1080}},
      {"portrait, own size: too tall, so fitted",
       {1000, 1500},
       {1920, 1080},
       FitMode::OwnSize,
       {600, 0, 1320, 1080}},
      {"panorama, scaled: its whole width",
       {12000, 1000},
       {1920, 1080},
       FitMode::Fit,
       {0, 460, 1920, 620}},
      {"panorama, own size: too wide, so fitted",
       {12000, 1000},
       {1920, 1080},
       FitMode::OwnSize,
       {0, 460, 1920, 620}},
      {"small, scaled: enlarged", {640, 480}, {1920, 1080}, FitMode::Fit, {240, 0, 1680, 1080}},
      {"small, own size: as it is, centred",
       {640, 480},
       {1920, 1080},
       FitMode::OwnSize,
       {640, 300, 1280, 780}},
      {"own size, odd margins round down",
       {641, 481},
       {1920, 1080},
       FitMode::OwnSize,
       {639, 299, 1280, 780}},
      {"own size, one side too large",
       {2000, 500},
       {1920, 1080},
       FitMode::OwnSize,
       {0, 300, 1920, 780}},
      {"own size, as wide as the screen",
       {1920, 800},
       {1920, 1080},
       FitMode::OwnSize,
       {0, 140, 1920, 940}},
      {"exact fit, scaled", {1920, 1080}, {1920, 1080}, FitMode::Fit, {0, 0, 1920, 1080}},
      {"exact fit, own size", {1920, 1080}, {1920, 1080}, FitMode::OwnSize, {0, 0, 1920, 1080}},
      {"same proportions, larger", {3840, 2160}, {1920, 1080}, FitMode::Fit, {0, 0, 1920, 1080}},
      {"rounded to the nearest pixel", {3, 1}, {10, 10}, FitMode::Fit, {0, 3, 10, 6}},
      {"a sliver keeps one pixel", {1, 1000}, {160, 90}, FitMode::Fit, {79, 0, 80, 90}},
      {"random: a portrait in the region, room on the screen",
       {1000, 1500},
       {1920, 1080},
       FitMode::RandomPosition,
       {0, 0, 400, 600},
       {1521, 481}},
      {"random: a small picture fills the region",
       {64, 48},
       {1920, 1080},
       FitMode::RandomPosition,
       {0, 0, 800, 600},
       {1121, 481}},
      {"random: a panorama",
       {12000, 1000},
       {1920, 1080},
       FitMode::RandomPosition,
       {0, 0, 800, 67},
       {1121, 1014}},
      {"random: a screen smaller than the region",
       {64, 48},
       {640, 480},
       FitMode::RandomPosition,
       {0, 0, 640, 480}},
      {"empty picture", {0, 48}, {160, 90}, FitMode::Fit, {0, 0, 0, 0}},
      {"empty screen", {64, 48}, {0, 90}, FitMode::OwnSize, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FitPlan plan = PlanFit(c.picture, c.screen, c.mode);
    EXPECT_EQ(plan.dest, c.dest);
    EXPECT_EQ(plan.room, c.room);
    if (plan.dest.Empty()) continue;
    EXPECT_EQ(plan.source.left, 0);
    EXPECT_EQ(plan.source.top, 0);
    EXPECT_EQ(plan.source.width, c.picture.width);
    EXPECT_EQ(plan.source.height, c.picture.height);
    if (plan.dest.Width() > 1 && plan.dest.Height() > 1) {
      // In proportion: the shown aspect within half a pixel of the picture's.
      const double want = static_cast<double>(c.picture.width) / c.picture.height;
      const double err = std::abs(plan.dest.Width() - want * plan.dest.Height());
      EXPECT_LE(err, std::max(0.5 * want, 0.5) + 1e-9);
    }
  }
  EXPECT_EQ(MovedTo(PlanFit({64, 48}, {1920, 1080}, FitMode::RandomPosition), 1120, 480).dest,
            (Rect{1120, 480, 1920, 1080}));
}

TEST(PlanFit, ModeFollowsTheSettingsWithTheRandomPositionFirst) {
  EXPECT_EQ(FitModeFor(false, false), FitMode::OwnSize);
  EXPECT_EQ(FitModeFor(true, false), FitMode::Fit);
  EXPECT_EQ(FitModeFor(false, true), FitMode::RandomPosition);
  EXPECT_EQ(FitModeFor(true, true), FitMode::RandomPosition);
}

// Samples the four quadrants of a picture drawn upright onto `dest` of `frame`.
void ExpectQuadrants(const Surface& frame, const Rect& dest, int tolerance) {
  const int qx[2] = {dest.Left + dest.Width() / 4, dest.Left + dest.Width() * 3 / 4};
  const int qy[2] = {dest.Top + dest.Height() / 4, dest.Top + dest.Height() * 3 / 4};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      EXPECT_LE(ChannelDistance(frame.At(qx[col], qy[row]), kQuadrants[row * 2 + col]), tolerance)
          << "quadrant " << row * 2 + col << " at " << qx[col] << "," << qy[row];
}

// Every orientation, from full-size pixels and from pixels reduced to half (as a DCT-scaled
// decode gives them): the picture lands upright on dest, and nothing around dest is touched.
TEST(DrawPicture, TurnsEveryOrientationUprightFromFullOrReducedPixels) {
  for (int o = 1; o <= 8; ++o) {
    for (bool reduced : {false, true}) {
      SCOPED_TRACE(testing::Message() << "orientation " << o << (reduced ? " reduced" : ""));
      const auto orientation = static_cast<Orientation>(o);
      Picture picture;
      picture.orientation = orientation;
      picture.pixels =
          test::StoredFor(test::QuadrantPicture(reduced ? 32 : 64, reduced ? 24 : 48), orientation);
      picture.stored = platform::SwapsAxes(orientation) ? PictureSize{48, 64} : PictureSize{64, 48};
      Surface frame(160, 90, 0x123456);
      const Rect dest{20, 0, 140, 90};
      DrawPicture(frame, dest, picture, {0, 0, 64, 48});
      ExpectQuadrants(frame, dest, 2);
      for (int y = 0; y < 90; ++y) {
        ASSERT_EQ(frame.At(19, y), 0x123456u) << y;
        ASSERT_EQ(frame.At(140, y), 0x123456u) << y;
      }
    }
  }
}

// Shrinking gives a pattern too fine for the frame as its average, enlarging interpolates: a
// nearest-neighbour scaler gives black or white, and interpolating while shrinking misses the
// thin lines. Only within the kernel's reach of the picture's edges, where it is cut, does the
// average sway.
TEST(DrawPicture, SmoothsInsteadOfDroppingOrRepeatingPixels) {
  Picture lines;  // one white column in four
  lines.pixels.Resize(400, 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) lines.pixels.Set(x, y, x % 4 == 0 ? 0xFFFFFF : 0x000000);
  lines.stored = {400, 300};
  Surface small(100, 75);
  DrawPicture(small, {0, 0, 100, 75}, lines, {0, 0, 400, 300});
  for (int y = 0; y < 75; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool edge = x < 3 || x >= 97;
      ASSERT_LE(ChannelDistance(small.At(x, y), 0x404040), edge ? 24 : 1) << x << "," << y;
    }

  Picture pair;
  pair.pixels.Resize(2, 1);
  pair.pixels.Set(1, 0, 0xFFFFFF);
  pair.stored = {2, 1};
  Surface ramp(8, 1);
  DrawPicture(ramp, {0, 0, 8, 1}, pair, {0, 0, 2, 1});
  // Pixel centres at 0.125 ... 1.875 of the source: flat at each end, rising between, close to
  // a straight ramp.
  const int want[8] = {0, 0, 32, 96, 159, 223, 255, 255};
  for (int x = 0; x < 8; ++x) {
    const int got = static_cast<int>(ramp.At(x, 0) & 0xFF);
    const bool flat = x < 2 || x > 5;
    EXPECT_NEAR(got, want[x], flat ? 1 : 6) << x;
    if (!flat) {
      EXPECT_GT(got, static_cast<int>(ramp.At(x - 1, 0) & 0xFF)) << x;
    }
  }
}

TEST(DrawPicture, DrawsOnlyTheSourceWindow) {
  // White bands at the top and bottom six rows, outside the window drawn.
  Picture picture;
  picture.pixels = test::QuadrantPicture(64, 48);
  for (int x = 0; x < 64; ++x)
    for (int y : {0, 1, 2, 3, 4, 5, 42, 43, 44, 45, 46, 47}) picture.pixels.Set(x, y, 0xFFFFFF);
  picture.stored = {64, 48};
  const Rect dest{0, 0, 160, 90};
  Surface frame(160, 90, 0x123456);
  DrawPicture(frame, dest, picture, {0, 6, 64, 36});
  ExpectQuadrants(frame, dest, 2);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 160; ++x) {
      ASSERT_NE(frame.At(x, y), 0x123456u) << "not covered at " << x << "," << y;
      ASSERT_GT(ChannelDistance(frame.At(x, y), 0xFFFFFF), 8) << "band left at " << x << "," << y;
    }
}

TEST(DrawPicture, DestBeyondTheFrameIsCutWithItsSource) {
  Picture picture;
  picture.pixels = test::QuadrantPicture(64, 48);
  picture.stored = {64, 48};
  Surface frame(60, 45, 0x123456);
  // The picture at twice its size from (-30, -45): only its bottom-right quadrant is on the frame
  // (from two pixels in: nearer, the kernel reaches over the quadrants' border).
  DrawPicture(frame, {-68, -51, 60, 45}, picture, {0, 0, 64, 48});
  for (int y = 2; y < 45; y += 4)
    for (int x = 2; x < 60; x += 4)
      ASSERT_LE(ChannelDistance(frame.At(x, y), kQuadrants[3]), 2) << x << "," << y;
}

class PrepareFrameTest : public ::testing::Test {
 protected:
  test::TempHome home;
  std::string Path(const char* name) const { return (home.Root() / name).string(); }
};

TEST_F(PrepareFrameTest, ComposesTheFileUprightOnBlackAtTheScreensSize) {
  const std::string file = Path("rotated.jpg");
  test::WriteJpegSurface(file,
                         test::StoredFor(test::QuadrantPicture(64, 48), Orientation::Rotate90),
                         test::ExifSegment(6));
  test::ScriptedRandom random;
  Surface frame(10, 10, 0xFFFFFF);
  const Rect placed = PrepareFrame(file, {{160, 90}, FitMode::Fit}, random, frame);
  EXPECT_EQ(placed, (Rect{20, 0, 140, 90}));
  ASSERT_EQ(frame.Width(), 160);
  ASSERT_EQ(frame.Height(), 90);
  ExpectQuadrants(frame, placed, 12);
  for (int y = 0; y < 90; ++y)
    for (int x : {0, 19, 140, 159}) ASSERT_EQ(frame.At(x, y), platform::kBlack) << x << "," << y;
  EXPECT_TRUE(random.Asked().empty());
}

TEST_F(PrepareFrameTest, RandomPositionIsDrawnAfterTheDecodeOnly) {
  test::WriteJpegSurface(Path("a.jpg"), test::QuadrantPicture(64, 48));
  test::WriteFile(Path("bad.jpg"), "not a picture");
  test::ScriptedRandom random({70, 5});
  Surface frame(300, 200, 0x123456);
  const FrameRequest request{{300, 200}, FitMode::RandomPosition, {200, 150}};
  EXPECT_THROW(PrepareFrame(Path("bad.jpg"), request, random, frame), platform::PictureError);
  EXPECT_TRUE(random.Asked().empty());
  EXPECT_EQ(frame.At(0, 0), 0x123456u);

  const Rect placed = PrepareFrame(Path("a.jpg"), request, random, frame);
  EXPECT_EQ(random.Asked(), (std::vector<int>{101, 51}));
  EXPECT_EQ(placed, (Rect{70, 5, 270, 155}));
  ExpectQuadrants(frame, placed, 12);
  EXPECT_EQ(frame.At(69, 100), platform::kBlack);
  EXPECT_EQ(frame.At(270, 100), platform::kBlack);
  EXPECT_EQ(frame.At(100, 4), platform::kBlack);
}

// A JPEG drawn row by row as it is decoded (the worker's way, so that a photograph is never held
// whole) gives the very pixels that the same reduced decode, held whole, gives: every
// orientation, shrunk with and without DCT scaling, enlarged, at its own size.
TEST_F(PrepareFrameTest, RowsDrawnAsTheyAreDecodedGiveWhatTheWholeDecodeGives) {
  Surface upright(150, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 150; ++x)
      upright.Set(x, y,
                  static_cast<Pixel>((x * 7 + y * 3) & 0xFF) << 16 |
                      static_cast<Pixel>((y * 5) & 0xFF) << 8 | static_cast<Pixel>(x ^ y));
  const struct {
    PictureSize screen;
    FitMode mode;
  } cases[] = {{{64, 40}, FitMode::Fit},        // reduced by DCT scaling, then resampled
               {{140, 90}, FitMode::Fit},       // the full decode, resampled
               {{400, 300}, FitMode::Fit},      // enlarged
               {{400, 300}, FitMode::OwnSize},  // at its own size
               {{90, 120}, FitMode::OwnSize}};  // too wide, so fitted
  for (int o = 1; o <= 8; ++o) {
    const auto orientation = static_cast<Orientation>(o);
    const std::string file = Path("textured.jpg");
    test::WriteJpegSurface(file, test::StoredFor(upright, orientation), test::ExifSegment(o));
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "orientation " << o << " on " << c.screen.width << "x" << c.screen.height);
      test::ScriptedRandom random;
      Surface streamed;
      const Rect placed = PrepareFrame(file, {c.screen, c.mode}, random, streamed);

      // The same plan, decoded whole at the same reduction, drawn from memory.
      const FitPlan plan = PlanFit({150, 100}, c.screen, c.mode);
      ASSERT_EQ(placed, plan.dest);
      const Picture whole = platform::DecodePictureFile(file, [&](PictureSize full) {
        return DecodeSizeFor(full, {c.screen, c.mode});
      });
      Surface expected(c.screen.width, c.screen.height, platform::kBlack);
      DrawPicture(expected, plan.dest, whole, plan.source);
      ASSERT_EQ(streamed.Width(), expected.Width());
      ASSERT_EQ(streamed.Height(), expected.Height());
      long differing = 0;
      for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
          differing += streamed.At(x, y) != expected.At(x, y);
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
}  // namespace qm::saver
