// How sharp the user's photographs come out, on the test card (test_card.h): written as a PNG and
// as a JPEG of quality 95 and fitted to 1620 x 1080 through the real decode and fit
// (PrepareFrame), against the exact Lanczos-3 of the file's full-size decode. A box filter (30.0
// and 31.8 dB here), or a kernel too narrow for the ratio, turns the card's gratings, rings and
// strokes into moiré and falls below the bounds. And the resampler alone, shrinking and
// enlarging pixels held in memory, against the same exact resampling: only its fixed point
// stands between them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "saver/pictures/picture_fit.h"
#include "tests/saver/slideshow/test_card.h"
#include "tests/support/scripted_random.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_pictures.h"

namespace qm::saver {
namespace {

TEST(TestCard, ThroughTheDecodeAndFitWithinThePsnrBounds) {
  test::TempHome home;
  const platform::Surface card = test::MakeTestCard(6000, 4000);
  const struct {
    const char* name;
    double bound;  // dB
  } cases[] = {{"card.png", 37.0}, {"card.jpg", 35.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (home.Root() / c.name).string();
    const bool png = std::string(c.name).ends_with(".png");
    if (png)
      test::WritePngSurface(file, card);
    else
      test::WriteJpegSurface(file, card, {}, 95);
    test::ScriptedRandom random;
    platform::Surface frame;
    const Rect placed = PrepareFrame(file, {{1620, 1080}, FitMode::Fit}, random, frame);
    ASSERT_EQ(placed, (Rect{0, 0, 1620, 1080}));
    // The full-size decode: the card itself where the file is lossless.
    const platform::Picture full =
        png ? platform::Picture{} : platform::DecodePictureFile(file, nullptr);
    const platform::Surface& pixels = png ? card : full.pixels;
    ASSERT_EQ(pixels.Width(), 6000);
    const double psnr = test::Psnr(frame, 0, 0, test::LanczosReference(pixels, 1620, 1080));
    std::printf("%s: %.2f dB against the exact Lanczos-3\n", c.name, psnr);
    EXPECT_GE(psnr, c.bound);
  }
}

TEST(TestCard, TheResamplerAloneKeepsToTheExactLanczos) {
  const struct {
    PictureSize card, shown;
  } cases[] = {{{1500, 1000}, {405, 270}}, {{600, 400}, {1620, 1080}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.card.width << "x" << c.card.height << " to "
                                    << c.shown.width << "x" << c.shown.height);
    platform::Picture picture;
    picture.pixels = test::MakeTestCard(c.card.width, c.card.height);
    picture.stored = c.card;
    platform::Surface frame(c.shown.width, c.shown.height);
    DrawPicture(frame, {0, 0, c.shown.width, c.shown.height}, picture,
                {0, 0, static_cast<double>(c.card.width), static_cast<double>(c.card.height)});
    const double psnr = test::Psnr(
        frame, 0, 0, test::LanczosReference(picture.pixels, c.shown.width, c.shown.height));
    std::printf("%dx%d to %dx%d: %.2f dB against the exact Lanczos-3\n", c.card.width,
                c.card.height, c.shown.width, c.shown.height, psnr);
    EXPECT_GE(psnr, 50.0);
  }
}

}  // namespace
}  // namespace qm::saver
