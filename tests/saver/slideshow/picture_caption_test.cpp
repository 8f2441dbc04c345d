// The captions of the user's own pictures: the day they give (the EXIF day taken, else the day
// the file last changed), their text, their place in the picture's lower left corner clear of the
// flag, and a prepared frame that carries the caption there and differs nowhere else.
#include "saver/slideshow/picture_caption.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/path_name.h"
#include "platform/text_drawing.h"
#include "saver/transition/engine.h"
#include "tests/support/scripted_random.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_pictures.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;
using platform::CalendarDate;

class PictureCaptionTest : public ::testing::Test {
 protected:
  // The program's narrow name of a file of the home (names in any language included).
  std::string Path(const std::string& name) const {
    return platform::NameOfPath(home.Root() / platform::PathFromName(name));
  }

  // A file last changed at noon UTC on the day `days` after 1970; the day that is locally.
  CalendarDate Changed(const std::string& file, int days) {
    test::WriteFile(platform::PathFromName(file), "x");
    const auto moment = std::chrono::system_clock::time_point(std::chrono::hours(days * 24 + 12));
    fs::last_write_time(platform::PathFromName(file), std::chrono::file_clock::from_sys(moment));
    return platform::LocalDate(moment);
  }

  test::TempHome home;
};

TEST_F(PictureCaptionTest, TheDayTakenElseTheDayTheFileChanged) {
  const std::string file = Path("IMG_2041.jpg");
  const CalendarDate changed = Changed(file, 18691);  // 5 March 2021
  ASSERT_EQ(changed.year, 2021);
  ASSERT_EQ(changed.month, 3);
  const struct {
    const char* what;
    std::string path;
    std::optional<CalendarDate> taken;
    std::optional<CalendarDate> day;
  } cases[] = {
      {"taken", file, CalendarDate{2019, 5, 4}, CalendarDate{2019, 5, 4}},
      {"no day taken", file, std::nullopt, changed},
      {"a day taken that is no day", file, CalendarDate{2019, 2, 29}, changed},
      {"a file gone, a day taken", Path("gone.jpg"), CalendarDate{2019, 5, 4},
       CalendarDate{2019, 5, 4}},
      {"a file gone, no day taken", Path("gone.jpg"), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CaptionDay(c.path, c.taken), c.day) << c.what;
}

TEST_F(PictureCaptionTest, TheNameWithoutItsExtensionAndTheDayInTheLocalesWords) {
  const struct {
    const char* file;
    const char* name;
  } cases[] = {{"IMG_2041.JPG", "IMG_2041"},
               {"two.dots.jpeg", "two.dots"},
               {"Café über 张伟.png", "Café über 张伟"},
               {"no extension", "no extension"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const CalendarDate changed = Changed(Path(c.file), 18691);
    const CaptionText text = CaptionOf(Path(c.file), std::nullopt);
    EXPECT_EQ(text.name, c.name);
    EXPECT_EQ(text.date, platform::FormatDate(changed));
    EXPECT_EQ(CaptionOf(Path(c.file), CalendarDate{2019, 5, 4}).date,
              platform::FormatDate({2019, 5, 4}));
  }
  EXPECT_EQ(CaptionOf(Path("gone.jpg"), std::nullopt).date, "");
}

bool Meet(const Rect& a, const Rect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TEST(CaptionPlaceTest, LowerLeftOfThePictureAndClearOfTheFlag) {
  const PictureSize hd{1920, 1080};
  const Rect flag = transition::FlagSlotOnFrame(1920, 1080);  // 1700, 930, 1900, 1046
  // At 1080 lines an em is 22 pixels, a line 33, the margin 22; at 768 15, 23 and 15; at 2160
  // 43, 65 and 43. The caption is at most 40 ems wide.
  const struct {
    const char* what;
    PictureSize screen;
    Rect placed;
    Rect flag;
    Rect caption;  // both lines; empty for none
    int em;
  } cases[] = {
      {"filling the screen", hd, {0, 0, 1920, 1080}, flag, {22, 992, 902, 1058}, 22},
      {"a portrait fitted", hd, {600, 0, 1320, 1080}, flag, {622, 992, 1298, 1058}, 22},
      {"beside the flag: short of it",
       hd,
       {1300, 500, 1900, 1050},
       flag,
       {1322, 962, 1678, 1028},
       22},
      {"under the flag: above it", hd, {1650, 400, 1900, 1080}, flag, {1672, 842, 1878, 908}, 22},
      {"under no flag: in the corner",
       hd,
       {1650, 400, 1900, 1080},
       {},
       {1672, 992, 1878, 1058},
       22},
      {"a picture too small for it", hd, {800, 500, 900, 560}, flag, {}, 22},
      {"at 768 lines",
       {1024, 768},
       {0, 0, 1024, 768},
       transition::FlagSlotOnFrame(1024, 768),
       {15, 707, 615, 753},
       15},
      {"at 2160 lines",
       {3840, 2160},
       {0, 0, 3840, 2160},
       transition::FlagSlotOnFrame(3840, 2160),
       {43, 1987, 1763, 2117},
       43},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CaptionPlace place = PlaceCaption(c.screen, c.placed, c.flag);
    if (c.caption.Empty()) {
      EXPECT_TRUE(place.Empty());
      continue;
    }
    ASSERT_FALSE(place.Empty());
    EXPECT_EQ(place.pixelHeight, c.em);
    EXPECT_EQ(place.nameLine.Bottom, place.dateLine.Top) << "the date right below the name";
    EXPECT_EQ((Rect{place.nameLine.Left, place.nameLine.Top, place.dateLine.Right,
                    place.dateLine.Bottom}),
              c.caption);
    for (const Rect& line : {place.nameLine, place.dateLine}) {
      EXPECT_FALSE(Meet(line, c.flag));
      EXPECT_TRUE(line.Left >= c.placed.Left && line.Right <= c.placed.Right &&
                  line.Top >= c.placed.Top && line.Bottom <= c.placed.Bottom);
    }
  }
}

// Every pixel that the caption changes lies on its two lines, and only there: each effect, which
// reveals the frame, brings it in with the picture; the flag's stamp never covers it.
TEST_F(PictureCaptionTest, ThePreparedFrameCarriesTheCaptionAndNothingElseChanges) {
  const std::string file = Path("Harbour at dawn.jpg");
  test::WriteJpegSurface(file, test::QuadrantPicture(640, 480),
                         test::ExifSegmentTaken("2019:05:04 06:12:00"));
  const FrameRequest request{{960, 540}, FitMode::Fit};
  test::ScriptedRandom random;
  platform::Surface plain, captioned;
  const Rect placed = PrepareFrame(file, request, random, plain);
  EXPECT_EQ(CaptionedPrepare(true)(file, request, random, captioned, {}), placed);
  ASSERT_EQ(captioned.Width(), plain.Width());
  ASSERT_EQ(captioned.Height(), plain.Height());

  const CaptionPlace place =
      PlaceCaption(request.screen, placed, transition::FlagSlotOnFrame(960, 540));
  ASSERT_FALSE(place.Empty());
  int onName = 0, onDate = 0;
  for (int y = 0; y < plain.Height(); ++y) {
    for (int x = 0; x < plain.Width(); ++x) {
      if (plain.At(x, y) == captioned.At(x, y)) continue;
      const Rect pixel{x, y, x + 1, y + 1};
      if (Meet(pixel, place.nameLine)) {
        ++onName;
      } else if (Meet(pixel, place.dateLine)) {
        ++onDate;
      } else {
        ADD_FAILURE() << "changed outside the caption at " << x << "," << y;
        return;
      }
    }
  }
  EXPECT_GT(onName, 50) << "the name is drawn";
  EXPECT_GT(onDate, 50) << "the day is drawn";
}

// The show draws the captions on the worker's thread, where the pictures are prepared.
TEST_F(PictureCaptionTest, TheWorkerDrawsTheCaptionOnItsOwnThread) {
  const fs::path folder = home.Root() / "pictures";
  fs::create_directories(folder);
  const std::string file = (folder / "IMG_2041.jpg").string();
  test::WriteJpegSurface(file, test::QuadrantPicture(320, 240),
                         test::ExifSegmentTaken("2019:05:04 06:12:00"));
  const FrameRequest request{{640, 480}, FitMode::Fit};
  PictureWorker::Options options;
  options.prepare = CaptionedPrepare(false);
  PictureWorker worker(folder, request, std::make_unique<test::ScriptedRandom>(), options);
  ASSERT_TRUE(worker.WaitUntilSettled(std::chrono::seconds(20)));
  platform::Surface frame;
  const std::optional<PictureWorker::Taken> taken = worker.TakeFrame(frame);
  ASSERT_TRUE(taken.has_value());
  test::ScriptedRandom random;
  platform::Surface plain;
  PrepareFrame(file, request, random, plain);
  const CaptionPlace place = PlaceCaption(request.screen, taken->placed, {});
  ASSERT_FALSE(place.Empty());
  int changed = 0;
  for (int y = 0; y < plain.Height(); ++y)
    for (int x = 0; x < plain.Width(); ++x) {
      if (plain.At(x, y) == frame.At(x, y)) continue;
      ++changed;
      ASSERT_TRUE(Meet({x, y, x + 1, y + 1}, place.nameLine) ||
                  Meet({x, y, x + 1, y + 1}, place.dateLine))
          << x << "," << y;
    }
  EXPECT_GT(changed, 100);
}

}  // namespace
}  // namespace qm::saver
