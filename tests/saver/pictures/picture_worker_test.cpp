// The worker that prepares the next picture on its own thread, on a folder of generated
// pictures (a JPEG of each of the eight EXIF orientations, one in a subfolder, a tall PNG, a
// corrupt file and a text file): every picture shown once per round, upright, in proportion,
// black where it does not fill; the corrupt one told once. With a preparation held by the test:
// a frame that is not ready is not waited for, a change of screen makes the same picture again,
// and the end of the worker stops the preparation under way. Every wait is bounded.
#include "saver/pictures/picture_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/path_name.h"
#include "tests/support/files.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_pictures.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Orientation;
using platform::Surface;
using test::ChannelDistance;
using test::kQuadrants;

constexpr auto kBound = 20s;  // far beyond any preparation here, short of the test's timeout

// Log lines, written from the worker's thread.
struct Lines {
  std::mutex mutex;
  std::vector<std::string> lines;
  PictureWorker::Log Sink() {
    return [this](const std::string& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line);
    };
  }
  std::vector<std::string> Get() {
    std::lock_guard lock(mutex);
    return lines;
  }
};

class PictureWorkerTest : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path root = home.Root() / "Photos";
  Lines log;

  void WriteFixture() {
    const Surface upright = test::QuadrantPicture(64, 48);
    for (int o = 1; o <= 8; ++o) {
      const fs::path file = o == 6   ? root / "Holiday" / "o6.JPG"
                            : o == 5 ? root / "Holiday" / "o5.jpeg"
                                     : root / ("o" + std::to_string(o) + ".jpg");
      fs::create_directories(file.parent_path());
      test::WriteJpegSurface(file.string(), test::StoredFor(upright, static_cast<Orientation>(o)),
                             test::ExifSegment(o));
    }
    const Surface tall = test::QuadrantPicture(48, 64);
    test::WritePng((root / "tall.png").string(), 48, 64,
                   [&](int x, int y) { return 0xFF000000u | tall.At(x, y); });
    test::WriteFile(root / "corrupt.jpg", "\xFF\xD8\xFF\xE0 no picture after all");
    test::WriteFile(root / "notes.txt", "not a picture");
  }

  std::unique_ptr<PictureWorker> Start(FrameRequest request,
                                       PictureWorker::Prepare prepare = PrepareFrame) {
    return std::make_unique<PictureWorker>(root, request,
                                           std::make_unique<platform::SeededRandom>(7),
                                           PictureWorker::Options{std::move(prepare), log.Sink()});
  }
};

// Where each picture of the fixture lands on a 160 x 90 screen when fitted, and at its own size.
Rect FittedOn160x90(const std::string& path) {
  return path.ends_with("tall.png") ? Rect{46, 0, 114, 90} : Rect{20, 0, 140, 90};
}
Rect OwnSizeOn160x90(const std::string& path) {
  return path.ends_with("tall.png") ? Rect{56, 13, 104, 77} : Rect{48, 21, 112, 69};
}

void ExpectUpright(const Surface& frame, const Rect& placed, const std::string& path) {
  const int qx[2] = {placed.Left + placed.Width() / 4, placed.Left + placed.Width() * 3 / 4};
  const int qy[2] = {placed.Top + placed.Height() / 4, placed.Top + placed.Height() * 3 / 4};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      EXPECT_LE(ChannelDistance(frame.At(qx[col], qy[row]), kQuadrants[row * 2 + col]), 12)
          << path << " quadrant " << row * 2 + col;
}

TEST_F(PictureWorkerTest, EveryPictureOncePerRoundUprightInProportionOnBlack) {
  WriteFixture();
  const std::set<std::string> good = {"o1.jpg", "o2.jpg",          "o3.jpg",
                                      "o4.jpg", "Holiday/o5.jpeg", "Holiday/o6.JPG",
                                      "o7.jpg", "o8.jpg",          "tall.png"};
  for (FitMode mode : {FitMode::Fit, FitMode::OwnSize}) {
    SCOPED_TRACE(mode == FitMode::Fit ? "fit" : "own size");
    auto worker = Start({{160, 90}, mode});
    Surface frame;
    std::set<const platform::Pixel*> buffers;
    for (int round = 0; round < 2; ++round) {
      std::set<std::string> shown;
      for (std::size_t i = 0; i < good.size(); ++i) {
        ASSERT_TRUE(worker->WaitUntilSettled(kBound));
        const auto taken = worker->TakeFrame(frame);
        ASSERT_TRUE(taken);
        const std::string name = fs::path(taken->path).lexically_relative(root).generic_string();
        EXPECT_TRUE(shown.insert(name).second) << name << " twice in round " << round;
        ASSERT_EQ(frame.Width(), 160);
        ASSERT_EQ(frame.Height(), 90);
        buffers.insert(frame.Data());
        const Rect want = mode == FitMode::Fit ? FittedOn160x90(name) : OwnSizeOn160x90(name);
        EXPECT_EQ(taken->placed, want) << name;
        ExpectUpright(frame, taken->placed, name);
        for (int y = 0; y < 90; y += 3) {
          if (want.Left > 0) {
            ASSERT_EQ(frame.At(want.Left - 1, y), platform::kBlack) << name;
            ASSERT_EQ(frame.At(0, y), platform::kBlack) << name;
          }
          if (want.Right < 160) {
            ASSERT_EQ(frame.At(want.Right, y), platform::kBlack) << name;
            ASSERT_EQ(frame.At(159, y), platform::kBlack) << name;
          }
        }
      }
      EXPECT_EQ(shown, good) << "round " << round;
    }
    // The frames go back and forth between the show and the worker: two buffers in all.
    EXPECT_LE(buffers.size(), 2u);
    EXPECT_FALSE(worker->NoPictures());
  }
  // The corrupt file was told once in each show, and nothing else was.
  const auto lines = log.Get();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines)
    EXPECT_NE(line.find("corrupt.jpg"), std::string::npos) << line;
}

TEST_F(PictureWorkerTest, NothingToShowIsToldInOneLine) {
  const struct {
    const char* what;
    std::vector<std::string> files;  // none: no folder at all
    std::string told;
  } cases[] = {
      {"missing folder", {}, "does not exist"},
      {"no picture", {"notes.txt"}, "holds no picture"},
      {"nothing decodes", {"a.jpg", "b.png"}, "can be shown"},
      // Pictures all the same, each told: the folder does not hold "no picture".
      {"pictures of formats not shown", {"a.gif", "b.HEIC"}, "can be shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::RemoveTree(root);
    for (const std::string& f : c.files) test::WriteFile(root / f, "not a picture");
    log.lines.clear();
    auto worker = Start({{160, 90}, FitMode::Fit});
    ASSERT_TRUE(worker->WaitUntilSettled(kBound));
    EXPECT_TRUE(worker->NoPictures());
    Surface frame(4, 4, 0x123456);
    EXPECT_FALSE(worker->TakeFrame(frame));
    EXPECT_EQ(frame.At(0, 0), 0x123456u);
    worker.reset();
    const auto lines = log.Get();
    ASSERT_EQ(lines.size(), c.files.size() == 2 ? 3u : 1u);
    EXPECT_NE(lines.back().find(c.told), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("embedded photographs"), std::string::npos) << lines.back();
  }
}

// A folder of many broken files and one good picture: the first few refusals are told one line
// each, the rest of the round's in one line, and the refused files are not tried again.
TEST_F(PictureWorkerTest, ManyRefusalsAreToldInAFewLinesAndOneSummary) {
  for (int i = 0; i < 20; ++i)
    test::WriteFile(root / ("broken" + std::to_string(i) + ".jpg"), "not a picture");
  test::WriteJpegSurface((root / "good.jpg").string(), test::QuadrantPicture(64, 48));
  auto worker = Start({{32, 18}, FitMode::Fit});
  Surface frame;
  for (int slide = 0; slide < 6; ++slide) {
    ASSERT_TRUE(worker->WaitUntilSettled(kBound));
    const auto taken = worker->TakeFrame(frame);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->path.ends_with("good.jpg")) << taken->path;
  }
  ASSERT_TRUE(worker->WaitUntilSettled(kBound));
  worker.reset();
  const auto lines = log.Get();
  ASSERT_EQ(lines.size(), 6u);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_NE(lines[i].find("broken"), std::string::npos) << lines[i];
  EXPECT_NE(
      lines[5].find("15 more files in \"" + platform::NameOfPath(root) + "\" cannot be shown"),
      std::string::npos)
      << lines[5];
}

// A preparation the test holds: it tells when it starts, and goes on once the gate opens or the
// worker stops it (a bounded wait either way). It looks at the stop every millisecond, as the
// decoders look at it between rows, rather than waiting on the stop token itself
// (std::condition_variable_any's wait with a stop_token): that wait ends by removing a
// std::stop_callback, and in mingw-w64's libstdc++ (GCC 12, no futex) the removal waits without
// bound on a semaphore whose wake-up can be missed, when the stop came from another thread, as
// the end of the worker's does; the preparation then hung there holding `mutex`.
struct HeldPreparation {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int started = 0;
  bool stopped = false;
  std::vector<std::pair<std::string, PictureSize>> calls;

  PictureWorker::Prepare Prepare() {
    return [this](const std::string& path, const FrameRequest& request, platform::Random&,
                  Surface& frame, std::stop_token stop) {
      std::unique_lock lock(mutex);
      ++started;
      calls.emplace_back(path, request.screen);
      changed.notify_all();
      const auto end = std::chrono::steady_clock::now() + kBound;
      while (!open && !stop.stop_requested() && std::chrono::steady_clock::now() < end)
        changed.wait_for(lock, 1ms);
      if (stop.stop_requested()) {
        stopped = true;
        changed.notify_all();
        throw platform::PictureError("stopped");
      }
      frame.Resize(request.screen.width, request.screen.height, 0x445566);
      return Rect{0, 0, request.screen.width, request.screen.height};
    };
  }
  bool WaitStarted(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kBound, [&] { return started >= count; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

TEST_F(PictureWorkerTest, AFrameNotReadyIsNotWaitedFor) {
  test::WriteFile(root / "a.jpg", "x");
  HeldPreparation held;
  auto worker = Start({{32, 18}, FitMode::Fit}, held.Prepare());
  ASSERT_TRUE(held.WaitStarted(1));
  Surface frame(4, 4, 0x123456);
  EXPECT_FALSE(worker->TakeFrame(frame));
  EXPECT_EQ(frame.Width(), 4);
  EXPECT_FALSE(worker->WaitUntilSettled(1ms));
  held.Open();
  ASSERT_TRUE(worker->WaitUntilSettled(kBound));
  const auto taken = worker->TakeFrame(frame);
  ASSERT_TRUE(taken);
  EXPECT_EQ(frame.Width(), 32);
  EXPECT_EQ(frame.At(0, 0), 0x445566u);
  // Taking the frame starts the next one.
  ASSERT_TRUE(held.WaitStarted(2));
}

TEST_F(PictureWorkerTest, TheEndOfTheWorkerStopsThePreparationUnderWay) {
  test::WriteFile(root / "a.jpg", "x");
  HeldPreparation held;
  auto worker = Start({{32, 18}, FitMode::Fit}, held.Prepare());
  ASSERT_TRUE(held.WaitStarted(1));
  worker.reset();  // returns only once the thread has ended
  std::lock_guard lock(held.mutex);
  EXPECT_TRUE(held.stopped);
  EXPECT_TRUE(log.Get().empty()) << "a stop is no failure of the picture";
}

// A read that hangs (a network folder whose server went away) ignores the stop: the end of the
// worker gives up on its thread after the bound and returns; the thread ends on its own later.
TEST_F(PictureWorkerTest, AHungPreparationDoesNotHoldTheEndOfTheWorker) {
  test::WriteFile(root / "a.jpg", "x");
  struct Hang {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false, left = false;
  };
  const auto hang = std::make_shared<Hang>();  // outlives the test if the thread does
  PictureWorker::Prepare prepare = [hang](const std::string&, const FrameRequest&,
                                          platform::Random&, Surface&, std::stop_token) -> Rect {
    std::unique_lock lock(hang->mutex);
    hang->entered = true;
    hang->changed.notify_all();
    hang->changed.wait_for(lock, kBound, [&] { return hang->released; });
    hang->left = true;
    hang->changed.notify_all();
    throw platform::PictureError("gone");
  };
  auto worker = std::make_unique<PictureWorker>(
      root, FrameRequest{{32, 18}, FitMode::Fit}, std::make_unique<platform::SeededRandom>(7),
      PictureWorker::Options{prepare, [](const std::string&) {}, 1ms});
  {
    std::unique_lock lock(hang->mutex);
    ASSERT_TRUE(hang->changed.wait_for(lock, kBound, [&] { return hang->entered; }));
  }
  worker.reset();
  std::unique_lock lock(hang->mutex);
  EXPECT_FALSE(hang->left) << "the end of the worker waited for the hung preparation";
  hang->released = true;
  hang->changed.notify_all();
  EXPECT_TRUE(hang->changed.wait_for(lock, kBound, [&] { return hang->left; }));
}

TEST_F(PictureWorkerTest, ANewScreenMakesTheSamePictureAgain) {
  for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) test::WriteFile(root / f, "x");
  HeldPreparation held;
  held.open = true;
  auto worker = Start({{32, 18}, FitMode::Fit}, held.Prepare());
  ASSERT_TRUE(worker->WaitUntilSettled(kBound));
  worker->SetRequest({{64, 36}, FitMode::Fit});  // the ready frame is made again
  ASSERT_TRUE(held.WaitStarted(2));
  ASSERT_TRUE(worker->WaitUntilSettled(kBound));
  Surface frame;
  const auto taken = worker->TakeFrame(frame);
  ASSERT_TRUE(taken);
  EXPECT_EQ(frame.Width(), 64);
  std::lock_guard lock(held.mutex);
  ASSERT_GE(held.calls.size(), 2u);
  EXPECT_EQ(held.calls[1].first, held.calls[0].first);
  EXPECT_EQ(held.calls[1].second, (PictureSize{64, 36}));
  EXPECT_EQ(taken->path, held.calls[0].first);
}

}  // namespace
}  // namespace qm::saver
