// The slide show (/s) on the real binary under Xvfb, with its settings pinned in the key store of
// the sandbox: after the first transition the screen is the first photograph exactly as the
// settings place it, the flag waves in its slot during the pause and nowhere else, the second
// photograph follows, and a key ends the show leaving no media behind. The expected frames are
// composed here from the JPEG files the show extracted. With a folder of the user's own, its
// picture arrives upright and in proportion on black, with the flag; a HEIC and a CMYK JPEG
// there are shown too.
#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>
#include <QRect>
#include <QRegion>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/bmp.h"
#include "platform/jpeg.h"
#include "platform/resources.h"
#include "platform/surface.h"
#include "platform/text_drawing.h"
#include "saver/slideshow/picture_caption.h"
#include "saver/transition/engine.h"
#include "tests/e2e/folder_pictures.h"
#include "tests/e2e/harness.h"

namespace qm::e2e {
namespace {

namespace fs = std::filesystem;

// The effect the tests enable: by default "Random Block Dissolve - Large", a 4 x 4 grid revealed
// two cells a tick at 100 to 149 ms, so about a second per transition.
constexpr int kLargeRandomBlocks = 20;
constexpr int kColumnDissolve = 18;  // 25 to 49 scattered columns a tick
constexpr int kWaitBetweenFrames = 2;

std::string OnlyEffect(int entry) {
  std::string mask(30, '0');
  mask[static_cast<std::size_t>(entry - 1)] = '1';
  return mask;
}

struct ShowSettings {
  bool stretch = true;
  bool randomPosition = false;
  bool playMusic = false;
  bool showFlag = true;
  int effect = kLargeRandomBlocks;
  std::string pictureFolder{};  // stored only when not empty
  bool captions = false;        // "ShowPictureCaptions", stored only when on
};

std::string Dword(const char* name, int value) {
  char line[96];
  std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", name, static_cast<unsigned>(value));
  return line;
}

// The settings key of the sandbox's key store, every value given, so that nothing is defaulted.
void PinSettings(const Sandbox& home, const ShowSettings& s) {
  fs::create_directories(home.RegistryFile().parent_path());
  std::ofstream(home.RegistryFile())
      << "Windows Registry Editor Version 5.00\n\n"
         "[HKEY_CURRENT_USER\\Software\\Talvence\\Quillmoor - KQ]\n"
      << Dword("RandomImagePosition", s.randomPosition) << Dword("StretchImagesToFit", s.stretch)
      << Dword("WaitBetweenFrames", kWaitBetweenFrames) << Dword("PlayMusic", s.playMusic)
      << "\"MusicDir\"=\"" << (home.Home() / "kqmusic").string() << "\"\n"
      << Dword("ShowFlag", s.showFlag) << "\"TransEffects\"=\"" << OnlyEffect(s.effect) << "\"\n"
      << "\"ShowPictures\"=\"" << std::string(20, '1') << "\"\n";
  if (!s.pictureFolder.empty())
    std::ofstream(home.RegistryFile(), std::ios::app)
        << "\"PictureFolder\"=\"" << s.pictureFolder << "\"\n";
  if (s.captions)
    std::ofstream(home.RegistryFile(), std::ios::app) << Dword("ShowPictureCaptions", 1);
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The flag slot of a W x H screen: (W - 220, H - 150) and 200 x 116.
QRect FlagSlot(int width, int height) {
  return {width - 220, height - 150, 200, 116};
}

// Pixels of the screenshot that differ from `expected`, the flag slot left out.
long MismatchesOutsideTheSlot(const QImage& shot, const platform::Surface& expected) {
  if (shot.width() != expected.Width() || shot.height() != expected.Height()) return -1;
  const QRect slot = FlagSlot(expected.Width(), expected.Height());
  long differing = 0;
  for (int y = 0; y < expected.Height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = 0; x < expected.Width(); ++x)
      if (!slot.contains(x, y) && (line[x] & 0xFFFFFFu) != expected.At(x, y)) ++differing;
  }
  return differing;
}

QImage ToImage(const platform::Surface& s) {
  QImage image(s.Width(), s.Height(), QImage::Format_RGB32);
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) image.setPixel(x, y, 0xFF000000u | s.At(x, y));
  return image;
}

class ShowPictures : public ::testing::Test {
 protected:
  void StartShow(int width, int height, const ShowSettings& settings, int dpi = 0) {
    x_ = XServer::Start({.width = width, .height = height, .depth = 24, .dpi = dpi});
    PinSettings(home_, settings);
    show_ = Process::Start(QM_QUILLMOOR, {"/s"}, home_.Environment(*x_), home_.Logs());
  }

  fs::path TempFolder() const { return home_.RuntimeDir() / "quillmoor"; }

  // Photograph n as the show extracted it (once the file is whole), decoded here, placed on a
  // black screen of the server's size: scaled onto all but the last column and row when
  // stretched, else unscaled at the top left.
  ::testing::AssertionResult ExpectedFrame(int n, bool stretched, platform::Surface& frame) {
    const platform::Resource* r = platform::FindResource("IMAGE" + std::to_string(n), "JPG");
    if (r == nullptr) return ::testing::AssertionFailure() << "no resource IMAGE" << n;
    const std::string whole(reinterpret_cast<const char*>(r->bytes.data()), r->bytes.size());
    const fs::path file = TempFolder() / ("l3jvbfr9a" + std::to_string(n) + ".jpg");
    if (!WaitUntil([&] { return Slurp(file) == whole; }, 20s))
      return ::testing::AssertionFailure() << file << " was not extracted; " << Diagnose();
    platform::Surface photo;
    platform::DecodeJpegFile(file.string(), photo);
    const int W = x_->Width(), H = x_->Height();
    frame.Resize(W, H, platform::kBlack);
    const platform::Rect all{0, 0, photo.Width(), photo.Height()};
    if (stretched)
      platform::CopyRect(frame, {0, 0, W - 1, H - 1}, photo, all);
    else
      platform::CopyRect(frame, all, photo, all);
    return ::testing::AssertionSuccess();
  }

  // Waits until the screen is `expected` everywhere but the flag slot.
  ::testing::AssertionResult WaitForFrame(const platform::Surface& expected, const char* what) {
    QImage shot;
    long differing = -1;
    if (WaitUntil(
            [&] {
              shot = Screenshot(*x_);
              differing = MismatchesOutsideTheSlot(shot, expected);
              return differing == 0;
            },
            20s))
      return ::testing::AssertionSuccess();
    SavePng(ToImage(expected), home_.Logs() / (std::string(what) + "-expected.png"));
    return ::testing::AssertionFailure()
           << what << ": " << differing << " pixels differ from the expected frame; see "
           << SavePng(shot, home_.Logs() / (std::string(what) + "-screen.png")) << "\n"
           << Diagnose();
  }

  // Waits until the flag slot of the screen shows one of the eight frames of the flag strip that
  // the show extracted, each as the flag timer copies it: 199 x 115 of the strip onto 200 x 116.
  ::testing::AssertionResult WaitForFlagFrame(const char* what) {
    platform::Surface strip;
    try {
      platform::LoadBmpFile((TempFolder() / "flags.bmp").string(), strip);
    } catch (const std::exception& e) {
      return ::testing::AssertionFailure() << e.what();
    }
    std::vector<QImage> frames;
    for (int f = 1; f <= 8; ++f) {
      platform::Surface frame(200, 116);
      platform::CopyRect(frame, {0, 0, 200, 116}, strip,
                         {200 * (f - 1), 0, 200 * (f - 1) + 199, 115});
      frames.push_back(ToImage(frame));
    }
    const QRect slot = FlagSlot(x_->Width(), x_->Height());
    QImage part;
    if (WaitUntil(
            [&] {
              part = Screenshot(*x_).copy(slot).convertToFormat(QImage::Format_RGB32);
              return std::find(frames.begin(), frames.end(), part) != frames.end();
            },
            20s))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << ": the flag slot shows no frame of the flag; see "
           << SavePng(part, home_.Logs() / (std::string(what) + "-slot.png")) << "\n"
           << Diagnose();
  }

  std::vector<std::string> LeftoverMedia() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(home_.Root(), ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      if (ext == ".jpg" || ext == ".bmp" || ext == ".mid") found.push_back(it->path().string());
    }
    return found;
  }

  std::string Diagnose() const { return show_ ? "stderr:\n" + show_->Stderr() : ""; }

  std::unique_ptr<XServer> x_;
  Sandbox home_;
  std::unique_ptr<Process> show_;
};

TEST_F(ShowPictures, FirstPictureThenTheWavingFlagThenTheSecondPictureAndAKeyEndsIt) {
  // The music is asked for; without a sound device it stays silent and the show goes on.
  StartShow(1024, 768, {.stretch = true, .randomPosition = false, .playMusic = true});
  platform::Surface first, second;
  ASSERT_TRUE(ExpectedFrame(1, true, first));
  ASSERT_TRUE(ExpectedFrame(2, true, second));
  ASSERT_TRUE(WaitForFrame(first, "first"));

  // The pause: the flag slot shows several frames of the flag; the rest of the screen stays.
  const QRect slot = FlagSlot(1024, 768);
  std::set<std::string> slotContents;
  for (int i = 0; i < 8; ++i) {
    const QImage shot = Screenshot(*x_);
    const QImage part = shot.copy(slot);
    slotContents.emplace(reinterpret_cast<const char*>(part.constBits()),
                         static_cast<std::size_t>(part.sizeInBytes()));
    EXPECT_EQ(MismatchesOutsideTheSlot(shot, first), 0) << "during the pause, shot " << i;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_GE(slotContents.size(), 3u) << "the flag does not wave during the pause";

  ASSERT_TRUE(WaitForFrame(second, "second"));

  Key(*x_, "a");
  EXPECT_EQ(show_->WaitExit(10s), 0) << Diagnose();
  EXPECT_EQ(LeftoverMedia(), std::vector<std::string>{});
}

TEST_F(ShowPictures, APictureOfTheUsersFolderArrivesUprightInProportionOnBlackWithTheFlag) {
  Sandbox elsewhere;  // the user's folder, away from where the media go
  const fs::path folder = elsewhere.Root() / "My Pictures";
  WriteFolderPicture(folder / "2024");
  StartShow(1024, 768, {.stretch = false, .pictureFolder = folder.string()});
  const QRect slot = FlagSlot(1024, 768);
  QImage shot;
  long differing = -1;
  const bool shown = WaitUntil(
      [&] {
        shot = Screenshot(*x_);
        differing = MismatchesFromFitted(shot, {1024, 768}, kFittedOn1024x768, slot);
        return differing == 0;
      },
      20s);
  EXPECT_TRUE(shown) << differing << " pixels differ from the fitted picture; see "
                     << SavePng(shot, home_.Logs() / "folder-screen.png") << "\n"
                     << Diagnose();
  EXPECT_TRUE(WaitForFlagFrame("folder"));
  Key(*x_, "a");
  EXPECT_EQ(show_->WaitExit(10s), 0) << Diagnose();
  EXPECT_EQ(LeftoverMedia(), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(folder / "2024" / "camera.jpg")) << "the user's picture stays";
}

// A phone's HEIC (made by libheif's heif-enc) and a CMYK JPEG of print work (made by
// ImageMagick, its inks inverted under Adobe's marker): both are shown, each upright and in its
// colours, and neither is refused.
TEST_F(ShowPictures, AHeicAndACmykJpegOfTheUsersFolderAreShown) {
  Sandbox elsewhere;
  const fs::path folder = elsewhere.Root() / "Phone and print";
  const fs::path work = elsewhere.Root() / "work";
  fs::create_directories(folder);
  fs::create_directories(work);
  const auto quadrants = [](const fs::path& file, int w, int h) {
    const platform::Surface upright = test::QuadrantPicture(w, h);
    test::WritePng(file.string(), w, h,
                   [&](int x, int y) { return 0xFF000000u | upright.At(x, y); });
  };
  quadrants(work / "phone.png", kFolderPictureWidth, kFolderPictureHeight);
  quadrants(work / "print.png", 1024, 768);
  const auto run = [](const std::string& command) { return std::system(command.c_str()); };
  ASSERT_EQ(run("heif-enc -q 90 -o '" + (folder / "phone.heic").string() + "' '" +
                (work / "phone.png").string() + "' >/dev/null"),
            0);
  ASSERT_EQ(run("convert '" + (work / "print.png").string() + "' -colorspace CMYK -quality 95 '" +
                (folder / "print.jpg").string() + "'"),
            0);

  StartShow(1024, 768, {.stretch = false, .pictureFolder = folder.string()});
  const QRect slot = FlagSlot(1024, 768);
  const QRect whole(0, 0, 1024, 768);
  bool heic = false, cmyk = false;
  QImage shot;
  WaitUntil(
      [&] {
        shot = Screenshot(*x_);
        heic = heic || MismatchesFromFitted(shot, {1024, 768}, kFittedOn1024x768, slot) == 0;
        cmyk = cmyk || MismatchesFromFitted(shot, {1024, 768}, whole, slot) == 0;
        return heic && cmyk;
      },
      30s);
  EXPECT_TRUE(heic) << "the HEIC was not shown; last screen "
                    << SavePng(shot, home_.Logs() / "heic-cmyk-screen.png") << "\n"
                    << Diagnose();
  EXPECT_TRUE(cmyk) << "the CMYK JPEG was not shown\n" << Diagnose();
  show_->Signal(SIGTERM);
  EXPECT_EQ(show_->WaitExit(10s), 0) << Diagnose();
  EXPECT_EQ(show_->Stderr().find("cannot decode"), std::string::npos) << Diagnose();
}

// With "Show the name and date of each picture" the folder's picture arrives with its caption
// in its lower left corner, light with a dark shadow, and is the fitted picture everywhere else.
TEST_F(ShowPictures, APictureOfTheUsersFolderCarriesItsNameAndDayInItsLowerLeftCorner) {
  Sandbox elsewhere;
  const fs::path folder = elsewhere.Root() / "My Pictures";
  fs::create_directories(folder);
  test::WriteJpegSurface(
      (folder / "Harbour at dawn.jpg").string(),
      test::StoredFor(test::QuadrantPicture(kFolderPictureWidth, kFolderPictureHeight),
                      platform::Orientation::Rotate90),
      test::ExifSegmentTaken("2019:05:04 06:12:00", false, 6));
  StartShow(1024, 768, {.stretch = false, .pictureFolder = folder.string(), .captions = true});
  const QRect slot = FlagSlot(1024, 768);
  const saver::CaptionPlace place =
      saver::PlaceCaption({1024, 768}, {224, 0, 800, 768}, transition::FlagSlotOnFrame(1024, 768));
  ASSERT_FALSE(place.Empty());
  const QRect caption(place.nameLine.Left, place.nameLine.Top, place.nameLine.Width(),
                      place.dateLine.Bottom - place.nameLine.Top);
  QImage shot;
  long differing = -1;
  int light = 0, dark = 0;
  const bool shown = WaitUntil(
      [&] {
        shot = Screenshot(*x_);
        differing = MismatchesFromFitted(shot, {1024, 768}, kFittedOn1024x768,
                                         QRegion(slot) + QRegion(caption));
        light = dark = 0;
        const QImage part = shot.copy(caption).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < part.height(); ++y)
          for (int x = 0; x < part.width(); ++x) {
            const platform::Pixel p = part.pixel(x, y) & 0xFFFFFFu;
            light += test::ChannelDistance(p, platform::kLightText) < 40;
            dark += test::ChannelDistance(p, platform::kTextShadow) < 40;
          }
        return differing == 0 && light > 100 && dark > 100;
      },
      20s);
  EXPECT_TRUE(shown) << differing << " pixels differ from the fitted picture, " << light
                     << " light and " << dark << " dark ones in the caption; see "
                     << SavePng(shot, home_.Logs() / "caption-screen.png") << "\n"
                     << Diagnose();
  Key(*x_, "a");
  EXPECT_EQ(show_->WaitExit(10s), 0) << Diagnose();
}

struct PlacementCase {
  const char* name;
  int width, height;
  bool stretch, randomPosition;
  bool stretched;  // how the picture must arrive
  int effect = kLargeRandomBlocks;
  int dpi = 0;  // the desktop's scale; the show counts device pixels whatever it is
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
  *os << c.name;
}

class ShowPlacement : public ShowPictures, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ShowPlacement, FirstPictureArrivesAsTheSettingsAndTheScreenPlaceIt) {
  const PlacementCase& c = GetParam();
  StartShow(c.width, c.height,
            {.stretch = c.stretch, .randomPosition = c.randomPosition, .effect = c.effect}, c.dpi);
  platform::Surface first;
  ASSERT_TRUE(ExpectedFrame(1, c.stretched, first));
  EXPECT_TRUE(WaitForFrame(first, c.name));
  EXPECT_TRUE(WaitForFlagFrame(c.name));
  show_->Signal(SIGTERM);
  EXPECT_EQ(show_->WaitExit(10s), 0) << Diagnose();
  EXPECT_EQ(LeftoverMedia(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ShowPlacement,
    ::testing::Values(
        PlacementCase{"PlainOn1024x768", 1024, 768, false, false, false},
        // A screen below 800 x 600 gets the pictures stretched, never at random places.
        PlacementCase{"RandomPositionOn640x480IsStretched", 640, 480, false, true, true},
        PlacementCase{"PlainOn640x480IsStretched", 640, 480, false, false, true},
        // Many thin pieces a tick: the repaints join them, and nothing is left behind.
        PlacementCase{"StretchedByAColumnDissolve", 1024, 768, true, false, true, kColumnDissolve},
        // A desktop scaled by 2 and by 1.25: the screen is still 1920 x 1080 and 1024 x 768
        // device pixels, large enough for plain placement, and the flag has its slot there.
        PlacementCase{"PlainOn1920x1080AtDpi192", 1920, 1080, false, false, false,
                      kLargeRandomBlocks, 192},
        PlacementCase{"PlainOn1024x768AtDpi120", 1024, 768, false, false, false, kLargeRandomBlocks,
                      120},
        PlacementCase{"StretchedOn1024x768AtDpi120", 1024, 768, true, false, true, kColumnDissolve,
                      120}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace qm::e2e
