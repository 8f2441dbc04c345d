// Thread priority on Linux: the calling thread alone goes ten nice steps down, never below the
// lowest, and the worker that prepares the user's pictures runs so lowered (its decodes must not
// compete with the GUI thread's ticks).
#include "platform/thread_priority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/random.h"
#include "saver/pictures/picture_worker.h"
#include "tests/support/files.h"
#include "tests/support/temp_home.h"

namespace qm::platform {
namespace {

int NiceOfThisThread() {
  return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

// The nice value of a new thread after `body` ran in it.
template <typename Body>
int NiceInThreadAfter(Body body) {
  int nice = 0;
  std::thread([&] {
    body();
    nice = NiceOfThisThread();
  }).join();
  return nice;
}

TEST(ThreadPriorityTest, LowersTheCallingThreadOnlyAndStopsAtTheLowest) {
  const int before = NiceOfThisThread();
  const int expected = std::min(before + 10, 19);
  EXPECT_EQ(NiceInThreadAfter(LowerThisThreadPriority), expected);
  EXPECT_EQ(NiceOfThisThread(), before) << "the caller's sibling threads keep theirs";
  EXPECT_EQ(NiceInThreadAfter([] {
              LowerThisThreadPriority();
              LowerThisThreadPriority();
              LowerThisThreadPriority();
            }),
            19);
}

TEST(ThreadPriorityTest, ThePictureWorkerPreparesBelowTheThreadThatStartedIt) {
  test::TempHome home;
  const std::filesystem::path root = home.Root() / "Photos";
  test::WriteFile(root / "a.jpg", "x");
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<int> nice;
  saver::PictureWorker::Options options;
  options.prepare = [&](const std::string&, const saver::FrameRequest&, Random&, Surface& frame,
                        std::stop_token) {
    frame.Resize(2, 2);
    std::lock_guard lock(mutex);
    nice = NiceOfThisThread();
    changed.notify_all();
    return saver::Rect{0, 0, 2, 2};
  };
  options.log = [](const std::string&) {};
  saver::PictureWorker worker(root, {{2, 2}, saver::FitMode::Fit},
                              std::make_unique<SeededRandom>(1), options);
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return nice.has_value(); }));
  EXPECT_EQ(*nice, std::min(NiceOfThisThread() + 10, 19));
}

}  // namespace
}  // namespace qm::platform
