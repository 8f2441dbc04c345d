// The preview of /p <window> on the real binary under Xvfb: the thumbnails drawn into the corner
// of a window of the test, and every way the preview ends.
#include <signal.h>

#include <QImage>
#include <QRect>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bmp.h"
#include "platform/resources.h"
#include "tests/e2e/harness.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace qm::e2e {
namespace {

constexpr unsigned kFill = 0x3366CC;  // the test window's own colour
constexpr int kThumbWidth = 153;
constexpr int kThumbHeight = 115;

// Thumbnail n as the program's resource decodes.
platform::Surface Thumbnail(int n) {
  const platform::Resource* r = platform::FindResource("MINI" + std::to_string(n), "BMP");
  if (r == nullptr) throw std::runtime_error("no resource MINI" + std::to_string(n));
  platform::Surface s;
  platform::DecodeBmp(r->bytes, s);
  return s;
}

// True when the top-left part of `shot` (as far as both reach) shows thumbnail `t` exactly.
bool ShowsInCorner(const QImage& shot, const platform::Surface& t) {
  if (shot.isNull()) return false;
  const int w = std::min(shot.width(), t.Width());
  const int h = std::min(shot.height(), t.Height());
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = 0; x < w; ++x)
      if ((line[x] & 0xFFFFFFu) != t.At(x, y)) return false;
  }
  return true;
}

// Every file named like the thumbnail's temporary file anywhere in the throwaway home.
std::vector<std::filesystem::path> LeftoverThumbnailFiles(const Sandbox& home) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(home.Root(), ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->path().filename() == "resldtmp.bmp") found.push_back(it->path());
  return found;
}

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { x_ = XServer::Start({.width = 1024, .height = 768, .depth = 24}); }

  std::unique_ptr<Process> StartPreview(XWindow window) {
    return StartPreview(std::to_string(window));
  }
  std::unique_ptr<Process> StartPreview(const std::string& handle) {
    return Process::Start(QM_QUILLMOOR, {"/p", handle}, home_.Environment(*x_), home_.Logs());
  }

  // Waits until the window shows thumbnail n in its corner. On the way it watches the
  // temporary file: it exists for a moment while each thumbnail loads, but must never stay.
  bool WaitForThumbnail(XWindow window, int n, std::chrono::milliseconds timeout) {
    const platform::Surface t = Thumbnail(n);
    return WaitUntil(
        [&] {
          if (LeftoverThumbnailFiles(home_).empty()) {
            tempFileSince_.reset();
          } else if (!tempFileSince_) {
            tempFileSince_ = Clock::now();
          } else if (Clock::now() - *tempFileSince_ > 300ms) {
            tempFileStayed_ = true;
          }
          return ShowsInCorner(Screenshot(*x_, window), t);
        },
        timeout);
  }

  // What every preview must leave: no window of its own, no settings read, no temporary file.
  void ExpectNoTraces(const Process& p) {
    EXPECT_FALSE(tempFileStayed_) << "resldtmp.bmp stayed in the temporary folder";
    EXPECT_TRUE(LeftoverThumbnailFiles(home_).empty());
    EXPECT_FALSE(std::filesystem::exists(home_.RegistryFile())) << "the settings were read";
    for (const WindowInfo& w : MappedTopLevels(*x_))
      EXPECT_NE(w.pid, p.Pid()) << "the preview showed a window: " << w.title;
  }

  std::unique_ptr<XServer> x_;
  Sandbox home_;
  std::optional<Clock::time_point> tempFileSince_;
  bool tempFileStayed_ = false;
};

TEST_F(PreviewTest, LargeWindowShowsTheThumbnailsInItsCornerAndEndsWhenUnmapped) {
  ColourWindow window(*x_, 40, 30, 400, 300, kFill);
  auto p = StartPreview(window.Id());

  ASSERT_TRUE(WaitForThumbnail(window.Id(), 1, 15s))
      << "no thumbnail 1; see " << SavePng(Screenshot(*x_, window.Id()), home_.Logs() / "1.png")
      << "\n"
      << p->Stderr();
  const auto first = Clock::now();
  const QImage shot1 = Screenshot(*x_, window.Id());
  // Only the corner is painted: the rest of the window keeps its colour.
  EXPECT_EQ(ShareOfColour(shot1, QRect(kThumbWidth, 0, 400 - kThumbWidth, 300), kFill), 1.0);
  EXPECT_EQ(ShareOfColour(shot1, QRect(0, kThumbHeight, kThumbWidth, 300 - kThumbHeight), kFill),
            1.0);

  // Thumbnail 2 about two seconds later (200 passes of at least 10 ms).
  ASSERT_TRUE(WaitForThumbnail(window.Id(), 2, 8s))
      << "no thumbnail 2; see " << SavePng(Screenshot(*x_, window.Id()), home_.Logs() / "2.png");
  const auto interval = Clock::now() - first;
  EXPECT_GE(interval, 1800ms);
  EXPECT_LE(interval, 4000ms);
  const QImage shot2 = Screenshot(*x_, window.Id());
  EXPECT_EQ(ShareOfColour(shot2, QRect(kThumbWidth, 0, 400 - kThumbWidth, 300), kFill), 1.0);
  ASSERT_TRUE(p->Running());

  XUnmapWindow(x_->Connection(), window.Id());
  XSync(x_->Connection(), False);
  EXPECT_EQ(p->WaitExit(1s), 0) << p->Stderr();
  ExpectNoTraces(*p);
}

// A desktop scaled by 2 changes nothing: the thumbnail keeps its 153 x 115 pixels.
class PreviewAtDpi192 : public PreviewTest {
 protected:
  void SetUp() override {
    x_ = XServer::Start({.width = 1024, .height = 768, .depth = 24, .dpi = 192});
  }
};

TEST_F(PreviewAtDpi192, DrawsTheThumbnailInDevicePixels) {
  ColourWindow window(*x_, 40, 30, 400, 300, kFill);
  auto p = StartPreview(window.Id());
  ASSERT_TRUE(WaitForThumbnail(window.Id(), 1, 15s))
      << "no thumbnail 1; see " << SavePng(Screenshot(*x_, window.Id()), home_.Logs() / "1.png")
      << "\n"
      << p->Stderr();
  const QImage shot = Screenshot(*x_, window.Id());
  EXPECT_EQ(ShareOfColour(shot, QRect(kThumbWidth, 0, 400 - kThumbWidth, 300), kFill), 1.0);
  EXPECT_EQ(ShareOfColour(shot, QRect(0, kThumbHeight, kThumbWidth, 300 - kThumbHeight), kFill),
            1.0);
  p->Signal(SIGTERM);
  EXPECT_EQ(p->WaitExit(5s), 0) << p->Stderr();
}

TEST_F(PreviewTest, SmallWindowShowsTheThumbnailClippedAndEndsWhenDestroyed) {
  auto window = std::make_unique<ColourWindow>(*x_, 300, 200, 152, 112, kFill);
  const XWindow id = window->Id();
  const QImage before = Screenshot(*x_);
  auto p = StartPreview(id);

  ASSERT_TRUE(WaitForThumbnail(id, 1, 15s))
      << "no thumbnail 1; see " << SavePng(Screenshot(*x_, id), home_.Logs() / "small.png") << "\n"
      << p->Stderr();
  // The window is smaller than the thumbnail: all of it shows the thumbnail's corner, and
  // nothing is drawn beyond its edges.
  EXPECT_EQ(ShareOfColour(Screenshot(*x_, id), QRect(0, 0, 152, 112), kFill), 0.0);
  const QImage after = Screenshot(*x_);
  for (const QRect& beside : {QRect(300 + 152, 200, 10, 115), QRect(300, 200 + 112, 153, 10)})
    EXPECT_EQ(after.copy(beside), before.copy(beside)) << "drawn beyond the window's edge";

  window.reset();  // destroyed
  EXPECT_EQ(p->WaitExit(1s), 0) << p->Stderr();
  EXPECT_EQ(p->Stderr(), "");
  ExpectNoTraces(*p);
}

TEST_F(PreviewTest, TermEndsItQuietly) {
  ColourWindow window(*x_, 0, 0, 200, 150, kFill);
  auto p = StartPreview(window.Id());
  ASSERT_TRUE(WaitForThumbnail(window.Id(), 1, 15s)) << p->Stderr();
  p->Signal(SIGTERM);
  EXPECT_EQ(p->WaitExit(1s), 0) << p->Stderr();
  ExpectNoTraces(*p);
}

TEST_F(PreviewTest, AnIdThatIsNoWindowEndsItAtOnce) {
  XWindow destroyed = 0;
  {
    ColourWindow gone(*x_, 0, 0, 10, 10, kFill);
    destroyed = gone.Id();
  }
  for (const std::string& id : {std::to_string(destroyed), std::string("0"), std::string("-7")}) {
    SCOPED_TRACE(id);
    auto p = StartPreview(id);
    EXPECT_EQ(p->WaitExit(2s), 0) << p->Stderr();
    EXPECT_EQ(p->Stderr(), "");
    ExpectNoTraces(*p);
  }
}

TEST_F(PreviewTest, WaitsAFewSecondsForItsWindowToBeShown) {
  {
    // Shown a second after the start: thumbnail 1 comes as soon as it is.
    ColourWindow window(*x_, 0, 0, 200, 150, kFill);
    XUnmapWindow(x_->Connection(), window.Id());
    XSync(x_->Connection(), False);
    auto p = StartPreview(window.Id());
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(p->Running()) << p->Stderr();
    XMapWindow(x_->Connection(), window.Id());
    XSync(x_->Connection(), False);
    EXPECT_TRUE(WaitForThumbnail(window.Id(), 1, 5s)) << p->Stderr();
  }
  {
    // Never shown: the preview gives up quietly after about five seconds.
    ColourWindow window(*x_, 0, 0, 200, 150, kFill);
    XUnmapWindow(x_->Connection(), window.Id());
    XSync(x_->Connection(), False);
    auto p = StartPreview(window.Id());
    std::this_thread::sleep_for(4s);
    EXPECT_TRUE(p->Running()) << "gave up too early";
    EXPECT_EQ(p->WaitExit(5s), 0) << p->Stderr();
    ExpectNoTraces(*p);
  }
}

}  // namespace
}  // namespace qm::e2e
