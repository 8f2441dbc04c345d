// The settings dialog on a scaled desktop (Xft.dpi 120 and 192) under Xvfb: the window is the
// form scaled as a whole, the screen still counts in its own pixels (no small-resolution warning
// on 1024 x 768), the preview monitor is enlarged sharply or smoothly, and no text of the Screen
// page is cut off. And its error box in the middle of the screen, scaled or not.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "saver/setup/preview_monitor.h"
#include "saver/setup/setup_layout.h"
#include "saver/setup/stored_pictures.h"
#include "tests/e2e/dialog_checks.h"
#include "tests/e2e/harness.h"

namespace qm::e2e {
namespace {

using saver::LayoutOf;
using C = saver::SetupControl;

// Where the pictures kept for a look go: the build folder under CTest, else the temporary folder
// (never the working folder, which may be the source tree).
std::filesystem::path BuildDir() {
  const char* build = std::getenv("QM_BUILD_DIR");
  return build != nullptr ? std::filesystem::path(build) : std::filesystem::temp_directory_path();
}

// The preview a newly opened dialog shows on a screen of 800 x 600 or more with the settings of a
// fresh account (stretch and flag on): it needs no random draw.
QImage DefaultPreview() {
  saver::TPreviewMonitor monitor;
  monitor.imgMonitorBackup = saver::StoredPicture("MONITOR");
  monitor.imgFlag = saver::StoredPicture("SMALLFLAG");
  monitor.imgFullScreen = saver::StoredPicture("PREVL");
  monitor.imgSmallScreen = saver::StoredPicture("PREVS");
  platform::SeededRandom unused;
  monitor.Redraw({true, false, true, 1024, 768}, unused);
  return ImageOf(monitor.imgMonitor);
}

class SetupDialogScaleE2eTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    x_ = XServer::Start({.width = 1024, .height = 768, .depth = 24});
    SetXftDpi(*x_, GetParam());
  }

  // Starts "/c" and waits until the dialog is up and, unless an error stops its activation,
  // active (its preview files are written).
  void OpenDialog(bool becomesActive = true) {
    p_ = Process::Start(QM_QUILLMOOR, {"/c"}, home_.Environment(*x_), home_.Logs());
    dialog_ = WaitForWindow(*x_, AllOf({OfProcess(p_->Pid()), Titled("Quillmoor Setup")}), 30s);
    ASSERT_TRUE(dialog_) << p_->Stderr();
    if (!becomesActive) return;
    ASSERT_TRUE(WaitUntil(
        [&] { return std::filesystem::exists(home_.RuntimeDir() / "quillmoor" / "znvfq2.bmp"); },
        10s));
  }

  void StoreThemeActiveAsNumber() {
    const std::filesystem::path reg = home_.RegistryFile();
    std::filesystem::create_directories(reg.parent_path());
    std::ofstream(reg) << "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                          "ThemeManager]\n"
                          "\"ThemeActive\"=dword:00000001\n";
  }

  std::unique_ptr<XServer> x_;
  Sandbox home_;
  std::unique_ptr<Process> p_;
  std::optional<WindowInfo> dialog_;
};

TEST_P(SetupDialogScaleE2eTest, LayoutScalesAsAWholeAndNothingIsCutOff) {
  const double scale = ScaleOf(GetParam());
  OpenDialog();
  EXPECT_NEAR(dialog_->width, saver::kSetupWindow.width * scale, 1.0);
  EXPECT_NEAR(dialog_->height, saver::kSetupWindow.height * scale, 1.0);

  // The preview has been drawn by now, and the timer has redrawn it the same way.
  std::this_thread::sleep_for(700ms);
  const QImage shot = Screenshot(*x_, dialog_->id);
  SavePng(shot, BuildDir() / ("setup-e2e-" + std::to_string(GetParam()) + "dpi.png"));

  // The preview monitor: a sharp copy at a whole-number scale, a smooth one at any other.
  const bool whole = scale == std::floor(scale);
  const QImage preview = DefaultPreview();
  const QImage expected = whole ? SharpScaled(preview, scale) : SmoothScaled(preview, scale);
  const Found found = FindPicture(shot, expected, QRect(0, 0, shot.width() / 2, shot.height() / 2));
  if (whole) {
    EXPECT_EQ(found.meanDifference, 0.0) << "sharp, pixel for pixel";
  } else {
    EXPECT_LT(found.meanDifference, 4.0) << "scaled smoothly";
    EXPECT_GT(MeanDifference(shot, SharpScaled(preview, scale), found.at), found.meanDifference)
        << "not with rows and columns doubled here and there";
  }

  // Every text of the Screen page whole inside its label, from the page's corner that the
  // preview's place gives.
  const platform::Rect monitor = LayoutOf(C::imgMonitor).place;
  const platform::Rect panel = LayoutOf(C::Panel1).place;
  const QPointF page(found.at.x() - (panel.Left + monitor.Left) * scale,
                     found.at.y() - (panel.Top + monitor.Top) * scale);
  for (C label : {C::Label1, C::Label6, C::Label9, C::Label11, C::Label7}) {
    SCOPED_TRACE(std::string(LayoutOf(label).name));
    const TextInk ink = TextInkOf(shot, Scaled(page, LayoutOf(label).place, scale));
    EXPECT_GT(ink.inside, 20) << "the text is there";
    EXPECT_EQ(ink.onFarEdges, 0) << "and not cut off";
  }
  // The screen has 1024 x 768 pixels of its own, whatever Qt makes of them: no warning.
  EXPECT_EQ(TextInkOf(shot, Scaled(page, LayoutOf(C::lblLowResWarning).place, scale)).inside, 0);

  Key(*x_, "Escape");
  EXPECT_EQ(p_->WaitExit(10s), 0) << p_->Stderr();
}

// The Pictures page with a folder of the user's own: under the field, the line that says how many
// pictures the folder holds, whole at the scale. The page is found by its first thumbnail.
TEST_P(SetupDialogScaleE2eTest, ThePicturesPageSaysHowManyPicturesTheFolderHolds) {
  const double scale = ScaleOf(GetParam());
  const std::filesystem::path photos = home_.Home() / "Photos";
  std::filesystem::create_directories(photos / "2024");
  for (int i = 0; i < 1234; ++i)
    std::ofstream(photos / (i < 600 ? "2024" : ".") / ("IMG_" + std::to_string(i) + ".jpg")) << "x";
  const std::filesystem::path reg = home_.RegistryFile();
  std::filesystem::create_directories(reg.parent_path());
  std::ofstream(reg) << "Windows Registry Editor Version 5.00\n\n"
                        "[HKEY_CURRENT_USER\\Software\\Talvence\\Quillmoor - KQ]\n"
                        "\"PictureFolder\"=\""
                     << photos.string() << "\"\n";
  OpenDialog();
  // The last tab, "Pictures", the middle of its place at 96 dpi, which its caption scales with.
  MouseMove(*x_, dialog_->x + static_cast<int>(362 * scale),
            dialog_->y + static_cast<int>(12 * scale));
  Click(*x_);

  const QImage thumbnail = ImageOf(saver::StoredPicture("MINI1"));
  const bool whole = scale == std::floor(scale);
  const QImage expected = whole ? SharpScaled(thumbnail, scale) : SmoothScaled(thumbnail, scale);
  const platform::Rect& at = LayoutOf(C::imgPreview1).place;
  const platform::Rect& count = LayoutOf(C::lblPictureFolderCount).place;
  QImage shot, line;
  TextInk ink;
  // Until the line says something, and the same twice, a second apart: the count,
  // not "Counting the pictures..." before it.
  const bool seen = WaitUntil(
      [&] {
        shot = Screenshot(*x_, dialog_->id);
        const Found found =
            FindPicture(shot, expected, QRect(0, 0, shot.width() / 2, shot.height() / 2));
        if (found.meanDifference > 16.0) return false;  // found, however it was smoothed
        const QPointF page(found.at.x() - at.Left * scale, found.at.y() - at.Top * scale);
        const QRect place = Scaled(page, count, scale);
        ink = TextInkOf(shot, place);
        const QImage before = line;
        line = shot.copy(place);
        if (ink.inside <= 20 || line != before) {
          std::this_thread::sleep_for(1000ms);  // longer than the quiet moment and a tick
          return false;
        }
        return true;
      },
      20s);
  SavePng(shot, BuildDir() / ("setup-e2e-pictures-" + std::to_string(GetParam()) + "dpi.png"));
  ASSERT_TRUE(seen) << "no count under the field on the Pictures page";
  EXPECT_EQ(ink.onFarEdges, 0) << "the count is cut off";
  Key(*x_, "Escape");
  EXPECT_EQ(p_->WaitExit(10s), 0) << p_->Stderr();
}

TEST_P(SetupDialogScaleE2eTest, ErrorBoxSitsInTheMiddleOfTheScreen) {
  StoreThemeActiveAsNumber();  // an error that the activation reports in the box
  OpenDialog(false);
  const auto box =
      WaitForWindow(*x_,
                    AllOf({OfProcess(p_->Pid()), Titled("Quillmoor"),
                           [](const WindowInfo& w) { return w.width > 20 && w.height > 20; }}),
                    10s);
  ASSERT_TRUE(box) << p_->Stderr();
  EXPECT_NEAR(box->x + box->width / 2.0, x_->Width() / 2.0, 1.0);
  EXPECT_NEAR(box->y + box->height / 2.0, x_->Height() / 2.0, 1.0);
  std::this_thread::sleep_for(300ms);  // painted, for the picture kept
  SavePng(Screenshot(*x_),
          BuildDir() / ("setup-e2e-error-" + std::to_string(GetParam()) + "dpi.png"));

  MouseMove(*x_, box->x + box->width / 2, box->y + 5);
  ASSERT_TRUE(WaitUntil([&] { return HasKeyboard(*x_, box->id); }, 10s)) << "no keyboard";
  Key(*x_, "Return");
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const WindowInfo& w : MappedTopLevels(*x_))
          if (w.id == box->id) return false;
        return true;
      },
      5s))
      << "the box went with Enter";
  Key(*x_, "Escape");
  EXPECT_EQ(p_->WaitExit(10s), 0) << p_->Stderr();
}

INSTANTIATE_TEST_SUITE_P(Dpi, SetupDialogScaleE2eTest, ::testing::Values(96, 120, 144, 192),
                         [](const ::testing::TestParamInfo<int>& dpi) {
                           return std::to_string(dpi.param) + "dpi";
                         });

}  // namespace
}  // namespace qm::e2e
