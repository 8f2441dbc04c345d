// maillist on a normal and a scaled desktop (Xft.dpi 120 and 192) under Xvfb: the form is scaled
// as a whole, its artwork enlarged sharply or smoothly, no text cut off; the "Please enter"
// warning sits in the middle of the screen; a passing address reaches the browser as the
// subscription address and the program ends.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "maillist/qt/artwork.h"
#include "maillist/signup_layout.h"
#include "platform/resources.h"
#include "tests/e2e/dialog_checks.h"
#include "tests/e2e/harness.h"

namespace qm::e2e {
namespace {

using maillist::LayoutOf;
using C = maillist::SignUpControl;

// Where the pictures kept for a look go: the build folder under CTest, else the temporary folder
// (never the working folder, which may be the source tree).
std::filesystem::path BuildDir() {
  const char* build = std::getenv("QM_BUILD_DIR");
  return build != nullptr ? std::filesystem::path(build) : std::filesystem::temp_directory_path();
}

class MaillistScaleE2eTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    x_ = XServer::Start({.width = 1024, .height = 768, .depth = 24});
    SetXftDpi(*x_, GetParam());
    // A browser that only writes down the address it is given.
    const std::filesystem::path bin = home_.Root() / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << Opened().string() << "\"\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  }

  std::filesystem::path Opened() const { return home_.Root() / "opened.txt"; }

  void OpenForm() {
    const std::string path = (home_.Root() / "bin").string() + ":/usr/bin:/bin";
    p_ = Process::Start(QM_MAILLIST, {}, home_.Environment(*x_, {"PATH=" + path}), home_.Logs());
    form_ = WaitForWindow(
        *x_, AllOf({OfProcess(p_->Pid()), Titled(std::string(maillist::kSignUpWindow.caption))}),
        30s);
    ASSERT_TRUE(form_) << p_->Stderr();
    MouseMove(*x_, form_->x + form_->width / 2, form_->y + 5);
    std::this_thread::sleep_for(500ms);  // mapped, painted and holding the keyboard
  }

  std::unique_ptr<XServer> x_;
  Sandbox home_;
  std::unique_ptr<Process> p_;
  std::optional<WindowInfo> form_;
};

TEST_P(MaillistScaleE2eTest, FormScalesAsAWholeAndNothingIsCutOff) {
  const double scale = ScaleOf(GetParam());
  OpenForm();
  EXPECT_NEAR(form_->width, maillist::kSignUpWindow.width * scale, 1.0);
  EXPECT_NEAR(form_->height, maillist::kSignUpWindow.height * scale, 1.0);
  const QImage shot = Screenshot(*x_, form_->id);
  SavePng(shot, BuildDir() / ("maillist-e2e-" + std::to_string(GetParam()) + "dpi.png"));

  const platform::Resource* art = platform::FindResource(maillist::kArtworkResource, "BMP");
  ASSERT_NE(art, nullptr);
  // Its last column lies under the white panel.
  const platform::Rect panel = LayoutOf(C::Panel1).place;
  const QImage artwork = maillist::DecodeBitmapResource(art->bytes)
                             .convertToFormat(QImage::Format_RGB32)
                             .copy(0, 0, panel.Left, LayoutOf(C::Image1).place.Height());
  const bool whole = scale == std::floor(scale);
  const QImage expected = whole ? SharpScaled(artwork, scale) : SmoothScaled(artwork, scale);
  const double difference = MeanDifference(shot, expected, QPoint(0, 0));
  if (whole) {
    EXPECT_EQ(difference, 0.0) << "sharp, pixel for pixel";
  } else {
    EXPECT_LT(difference, 4.0) << "scaled smoothly";
    EXPECT_GT(MeanDifference(shot, SharpScaled(artwork, scale), QPoint(0, 0)), difference)
        << "not with rows and columns doubled here and there";
  }

  const QPointF inPanel(panel.Left * scale, panel.Top * scale);
  for (C label : {C::Label1, C::Label2, C::Label3}) {
    SCOPED_TRACE(std::string(LayoutOf(label).name));
    const TextInk ink = TextInkOf(shot, Scaled(inPanel, LayoutOf(label).place, scale));
    EXPECT_GT(ink.inside, 100) << "the text is there";
    EXPECT_EQ(ink.onFarEdges, 0) << "and not cut off";
  }
}

TEST_P(MaillistScaleE2eTest, WarningSitsInTheMiddleOfTheScreenAndAnAddressReachesTheBrowser) {
  OpenForm();
  Key(*x_, "Return");  // the placeholder: "Please enter ..."
  const auto box = WaitForWindow(*x_, AllOf({OfProcess(p_->Pid()), Titled("Warning")}), 10s);
  ASSERT_TRUE(box) << p_->Stderr();
  EXPECT_NEAR(box->x + box->width / 2.0, x_->Width() / 2.0, 1.0);
  EXPECT_NEAR(box->y + box->height / 2.0, x_->Height() / 2.0, 1.0);
  std::this_thread::sleep_for(300ms);  // painted, for the picture kept
  SavePng(Screenshot(*x_),
          BuildDir() / ("maillist-e2e-warning-" + std::to_string(GetParam()) + "dpi.png"));

  MouseMove(*x_, box->x + box->width / 2, box->y + 5);
  std::this_thread::sleep_for(300ms);
  Key(*x_, "Return");  // OK; the field is empty now and has the focus
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const WindowInfo& w : MappedTopLevels(*x_))
          if (w.id == box->id) return false;
        return true;
      },
      5s));
  MouseMove(*x_, form_->x + form_->width / 2, form_->y + 5);
  std::this_thread::sleep_for(300ms);
  for (const char* key : {"m", "e", "at", "x", "period", "o", "r", "g", "Return"}) Key(*x_, key);
  ASSERT_EQ(p_->WaitExit(10s), 0) << p_->Stderr();
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(Opened()); }, 5s));
  std::ifstream in(Opened());
  std::string url;
  std::getline(in, url);
  EXPECT_EQ(url, "http://www.example.com/cgi-bin/sub.pl?email=me@x.org&list=plover&saver=1");
}

INSTANTIATE_TEST_SUITE_P(Dpi, MaillistScaleE2eTest, ::testing::Values(96, 120, 192),
                         [](const ::testing::TestParamInfo<int>& dpi) {
                           return std::to_string(dpi.param) + "dpi";
                         });

}  // namespace
}  // namespace qm::e2e
