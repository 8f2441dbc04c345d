// The CPU clocks of the show's trace: the thread's counts this thread's work alone, the process's
// every thread's. The system's clocks may move in steps of 10 to 16 ms, so each case works until
// the clock has moved well past that, within a bound.
#include "platform/cpu_time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace qm::platform {
namespace {

using std::chrono::steady_clock;
constexpr double kWorkMs = 100;  // several of the system's steps
constexpr auto kBound = std::chrono::seconds(20);

// Spins on the calling thread until its own clock has moved kWorkMs; false past the bound.
bool Spin() {
  const double start = ThreadCpuMs();
  const auto end = steady_clock::now() + kBound;
  volatile unsigned sink = 0;
  while (ThreadCpuMs() - start < kWorkMs) {
    for (int i = 0; i < 100000; ++i) sink = sink + static_cast<unsigned>(i);
    if (steady_clock::now() > end) return false;
  }
  return true;
}

TEST(CpuTime, WorkOnThisThreadMovesBothClocks) {
  const double process = ProcessCpuMs();
  ASSERT_TRUE(Spin());
  EXPECT_GE(ProcessCpuMs() - process, kWorkMs - 20);
}

TEST(CpuTime, AnotherThreadsWorkMovesOnlyTheProcessClock) {
  const double thread = ThreadCpuMs();
  const double process = ProcessCpuMs();
  std::atomic<bool> spun{false};
  std::thread other([&] { spun = Spin(); });
  other.join();
  ASSERT_TRUE(spun.load());
  EXPECT_GE(ProcessCpuMs() - process, kWorkMs - 20);
  // Waiting for it cost this thread next to nothing: a step of the system's clock at most.
  EXPECT_LT(ThreadCpuMs() - thread, kWorkMs / 2);
}

}  // namespace
}  // namespace qm::platform
