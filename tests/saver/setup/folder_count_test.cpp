// The count of the pictures' folder for the dialog, on a count the test holds: the quiet moment
// before a count, a folder asked for while another is counted (that count stopped, its answer
// dropped, the folders asked in between never counted), the wait of OK, and an end that does not
// wait for a count that ignores its stop. Every wait is bounded.
#include "saver/setup/folder_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/path_name.h"
#include "tests/support/files.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

using namespace std::chrono_literals;
constexpr auto kBound = 20s;

// A count that tells when it starts and ends once the gate opens or its stop comes (looked at
// every millisecond, as the walk looks at it between entries).
struct HeldCount {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool ignoreStop = false;
  std::vector<std::string> started;
  int stopped = 0;
  bool ended = false;  // the last count has returned

  FolderCounter::Count Count() {
    return [this](const std::string& folder, std::stop_token stop) {
      std::unique_lock lock(mutex);
      started.push_back(folder);
      changed.notify_all();
      const auto end = std::chrono::steady_clock::now() + kBound;
      while (!open && (ignoreStop || !stop.stop_requested()) &&
             std::chrono::steady_clock::now() < end)
        changed.wait_for(lock, 1ms);
      if (stop.stop_requested()) ++stopped;
      ended = true;
      changed.notify_all();
      return FolderCount{folder, RootState::kReadable, folder.size(), false};
    };
  }
  bool WaitStarted(std::size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kBound, [&] { return started.size() >= n; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

TEST(FolderCounterTest, AFolderAskedForWhileAnotherIsCountedStopsThatCount) {
  HeldCount held;
  FolderCounter counter(0ms, held.Count());
  EXPECT_TRUE(counter.Ask("first"));
  ASSERT_TRUE(held.WaitStarted(1));
  EXPECT_FALSE(counter.Take());
  // Typed on: each ask stops the count under way; only the last one is counted. (The held count
  // cannot look at its stop before both asks are made.)
  {
    std::lock_guard hold(held.mutex);
    EXPECT_TRUE(counter.Ask("second"));
    EXPECT_TRUE(counter.Ask("third"));
  }
  ASSERT_TRUE(held.WaitStarted(2));
  held.Open();
  const auto answer = counter.Wait(kBound);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->folder, "third");
  {
    std::lock_guard lock(held.mutex);
    EXPECT_EQ(held.started, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(held.stopped, 1);
  }
  const auto taken = counter.Take();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->pictures, 5u);
  EXPECT_FALSE(counter.Take()) << "once only";
  EXPECT_FALSE(counter.Ask("third")) << "the same folder again: nothing new to come";
  EXPECT_TRUE(counter.Ask("third", true));
  EXPECT_TRUE(counter.Wait(kBound));
  EXPECT_FALSE(counter.Ask(""));
  EXPECT_FALSE(counter.Wait(1ms)) << "no folder, no count";
}

// Within the quiet moment nothing is counted; the wait of OK does not wait for it.
TEST(FolderCounterTest, NothingIsCountedBeforeTheQuietMomentButForTheWaitOfOk) {
  HeldCount held;
  held.open = true;
  FolderCounter counter(std::chrono::hours(1), held.Count());
  counter.Ask("a");
  counter.Ask("ab");
  counter.Ask("abc");
  EXPECT_FALSE(counter.Take());
  {
    std::lock_guard lock(held.mutex);
    EXPECT_TRUE(held.started.empty());
  }
  const auto answer = counter.Wait(kBound);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->folder, "abc");
  std::lock_guard lock(held.mutex);
  EXPECT_EQ(held.started, (std::vector<std::string>{"abc"}));
}

// A count hung on a folder whose server went away: the end of the counter gives up on it after
// its bound and returns.
TEST(FolderCounterTest, TheEndDoesNotWaitForAHungCount) {
  auto held = std::make_shared<HeldCount>();  // outlives the counter's thread
  held->ignoreStop = true;
  auto counter = std::make_unique<FolderCounter>(0ms, held->Count());
  counter->Ask("hung");
  ASSERT_TRUE(held->WaitStarted(1));
  counter.reset();
  std::unique_lock lock(held->mutex);
  EXPECT_FALSE(held->ended) << "the end of the counter waited for the hung count";
  held->open = true;
  held->changed.notify_all();
  EXPECT_TRUE(held->changed.wait_for(lock, kBound, [&] { return held->ended; }));
}

TEST(FolderCounterTest, TheRealCountIsTheShowsWalk) {
  test::TempHome home;
  const auto root = home.Root() / "Pictures";
  test::WriteFile(root / "a.jpg", "x");
  test::WriteFile(root / "sub" / "b.PNG", "x");
  test::WriteFile(root / "notes.txt", "x");
  const FolderCount count = CountPictures(platform::NameOfPath(root), {});
  EXPECT_EQ(count.state, RootState::kReadable);
  EXPECT_EQ(count.pictures, 2u);
  EXPECT_FALSE(count.more);
  EXPECT_EQ(CountPictures(platform::NameOfPath(root / "missing"), {}).state, RootState::kMissing);
}

}  // namespace
}  // namespace qm::saver
