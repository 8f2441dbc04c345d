// The show's presenter on a private Xvfb: after each repaint pass the window's pixels are the
// picture's, for the damage patterns the effects make (thin columns near and far apart, rows,
// cells of a grid, a growing rectangle, pieces past the picture's edges), whether the pixels come
// from memory shared with the server or through the connection; black where the pieces reach
// past the picture; a picture of a new size shares new memory.
#include "platform/linux/x11/x11_presenter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "saver/slideshow/qt/repaint_region.h"
#include "tests/e2e/harness.h"

namespace qm::e2e {
namespace {

using platform::Rect;
using platform::Surface;

constexpr int kWindowWidth = 400, kWindowHeight = 300;

struct Pattern {
  const char* name;
  std::function<std::vector<Rect>(std::mt19937&)> damage;
};

int Draw(std::mt19937& random, int from, int to) {
  return std::uniform_int_distribution(from, to)(random);
}

std::vector<Rect> Columns(int first, int spacing, int width, int height) {
  std::vector<Rect> rects;
  for (int x = first; x < kWindowWidth; x += spacing) rects.push_back({x, 0, x + width, height});
  return rects;
}

const std::vector<Pattern>& Patterns() {
  static const std::vector<Pattern> patterns = {
      {"one-pixel columns close together",
       [](std::mt19937& r) { return Columns(Draw(r, 0, 5), 6, 1, 240); }},
      {"one-pixel columns far apart",
       [](std::mt19937& r) { return Columns(Draw(r, 0, 40), 41, 1, 240); }},
      {"rows",
       [](std::mt19937& r) {
         std::vector<Rect> rows;
         for (int i = 0; i < 30; ++i) {
           const int y = Draw(r, 0, 239);
           rows.push_back({0, y, 320, y + 1});
         }
         return rows;
       }},
      {"cells of a grid",
       [](std::mt19937& r) {
         std::vector<Rect> cells;
         for (int i = 0; i < 12; ++i) {
           const int col = Draw(r, 0, 7), row = Draw(r, 0, 5);
           cells.push_back({col * 40, row * 40, col * 40 + 40, row * 40 + 40});
         }
         return cells;
       }},
      {"a growing rectangle",
       [](std::mt19937& r) {
         const int w = Draw(r, 1, 320), h = Draw(r, 1, 240);
         return std::vector<Rect>{{0, 0, w, h}};
       }},
      {"pieces past the picture's edges",
       [](std::mt19937& r) {
         std::vector<Rect> pieces;
         for (int i = 0; i < 20; ++i) {
           const int left = Draw(r, -30, 390), top = Draw(r, -30, 290);
           pieces.push_back({left, top, left + Draw(r, 1, 80), top + Draw(r, 1, 80)});
         }
         return pieces;
       }},
      {"nothing",
       [](std::mt19937&) {
         return std::vector<Rect>{{5, 5, 5, 9}};
       }},
  };
  return patterns;
}

// Where the picture does not reach, the window is black.
std::string Mismatch(const QImage& shot, const Surface& picture) {
  if (shot.width() != kWindowWidth || shot.height() != kWindowHeight) return "no screenshot";
  long wrong = 0;
  std::string first;
  for (int y = 0; y < kWindowHeight; ++y) {
    for (int x = 0; x < kWindowWidth; ++x) {
      const bool on = x < picture.Width() && y < picture.Height();
      const platform::Pixel want = on ? picture.At(x, y) : platform::kBlack;
      const platform::Pixel got = shot.pixel(x, y) & 0xFFFFFFu;
      if (got != want && wrong++ == 0)
        first = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) +
                " instead of " + std::to_string(want);
    }
  }
  return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ, first " + first;
}

class X11PresenterTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    x_ = XServer::Start({.width = 640, .height = 480});
    window_ = std::make_unique<ColourWindow>(*x_, 0, 0, kWindowWidth, kWindowHeight, 0x808080);
    presenter_ =
        platform::X11Presenter::Open(x_->Name().c_str(), static_cast<std::uint32_t>(window_->Id()));
    ASSERT_TRUE(presenter_) << "a depth-24 window of Xvfb takes the picture's pixels";
  }
  bool Shared() const { return GetParam(); }

  // The picture changes inside `damage`, and the repaint pass shows its pieces.
  void Repaint(Surface& picture, const std::vector<Rect>& damage, platform::Pixel salt) {
    for (const Rect& r : damage)
      for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, picture.Height()); ++y)
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, picture.Width()); ++x)
          picture.Set(x, y, (static_cast<platform::Pixel>(x * 7 + y * 13) ^ salt) & 0xFFFFFFu);
    presenter_->Show(picture, saver::RepaintPieces(damage));
    presenter_->WaitUntilShown();
  }

  std::unique_ptr<XServer> x_;
  std::unique_ptr<ColourWindow> window_;
  std::unique_ptr<platform::X11Presenter> presenter_;
};

TEST_P(X11PresenterTest, AfterEachRepaintPassTheWindowShowsThePicture) {
  Surface picture(320, 240, 0x204060);
  if (Shared()) picture.UseMemory(presenter_.get());
  // A local server shares memory; the other way is the one of a remote server.
  ASSERT_EQ(presenter_->Holds(picture), Shared());

  std::mt19937 random(20251219);
  Repaint(picture, {{0, 0, kWindowWidth, kWindowHeight}}, 0x101010);
  ASSERT_EQ(Mismatch(Screenshot(*x_, window_->Id()), picture), "") << "the first full pass";
  platform::Pixel salt = 0x35AB21;
  for (int round = 0; round < 3; ++round) {
    for (const Pattern& pattern : Patterns()) {
      salt = salt * 2654435761u + 12345u;
      Repaint(picture, pattern.damage(random), salt);
      ASSERT_EQ(Mismatch(Screenshot(*x_, window_->Id()), picture), "")
          << pattern.name << ", round " << round;
    }
  }
}

TEST_P(X11PresenterTest, APictureOfANewSizeIsShownFromNewMemory) {
  Surface picture(320, 240, 0x204060);
  if (Shared()) picture.UseMemory(presenter_.get());
  Repaint(picture, {{0, 0, kWindowWidth, kWindowHeight}}, 0x010203);
  picture.Resize(200, 150, 0x00C0FF);
  EXPECT_EQ(presenter_->Holds(picture), Shared());
  Repaint(picture, {{0, 0, kWindowWidth, kWindowHeight}}, 0x0F0F0F);
  EXPECT_EQ(Mismatch(Screenshot(*x_, window_->Id()), picture), "");
}

// A server without shared memory (a remote one): the presenter gives no memory, and the picture,
// kept on the heap, still reaches the window in full.
TEST(X11PresenterWithoutSharedMemoryTest, ShowsThePictureThroughTheConnection) {
  const auto x = XServer::Start({.width = 640, .height = 480, .sharedMemory = false});
  ColourWindow window(*x, 0, 0, kWindowWidth, kWindowHeight, 0x808080);
  const auto presenter =
      platform::X11Presenter::Open(x->Name().c_str(), static_cast<std::uint32_t>(window.Id()));
  ASSERT_TRUE(presenter);
  Surface picture(320, 240, 0x204060);
  picture.UseMemory(presenter.get());
  EXPECT_FALSE(presenter->Holds(picture));
  for (int y = 0; y < picture.Height(); ++y)
    for (int x0 = 0; x0 < picture.Width(); ++x0)
      picture.Set(x0, y, static_cast<platform::Pixel>(x0 * 7 + y * 13) & 0xFFFFFFu);
  const std::vector<Rect> all = {{0, 0, kWindowWidth, kWindowHeight}};
  presenter->Show(picture, all);
  presenter->WaitUntilShown();
  EXPECT_EQ(Mismatch(Screenshot(*x, window.Id()), picture), "");
}

std::string MemoryName(const ::testing::TestParamInfo<bool>& param) {
  return param.param ? "Shared" : "ThroughTheConnection";
}

INSTANTIATE_TEST_SUITE_P(Memory, X11PresenterTest, ::testing::Bool(), MemoryName);

}  // namespace
}  // namespace qm::e2e
