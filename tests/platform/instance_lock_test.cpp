#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/child_process.h"
#include "tests/support/temp_home.h"

namespace qm::platform {
namespace {

constexpr const char* kName = "KQSaverSemaphore";

// 0 when the child could not take the lock, 1 when it could.
int TryInChild() {
  return qm::test::ExitCode(qm::test::WaitChild(
      qm::test::ForkChild([] { return InstanceLock::Acquire(kName) ? 1 : 0; })));
}

TEST(InstanceLockTest, OnlyOneHolderWhileItLives) {
  qm::test::TempHome home;
  std::unique_ptr<InstanceLock> first = InstanceLock::Acquire(kName);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TryInChild(), 0);
  EXPECT_EQ(InstanceLock::Acquire(kName), nullptr);  // a second one in the same process too
  EXPECT_NE(InstanceLock::Acquire("AnotherName"), nullptr);

  struct stat st {};
  ASSERT_EQ(lstat((home.RuntimeDir() / "quillmoor" / "KQSaverSemaphore.lock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  first.reset();
  EXPECT_EQ(TryInChild(), 1);
}

TEST(InstanceLockTest, KilledHolderReleasesAtOnce) {
  qm::test::TempHome home;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  qm::test::ScopedChild holder([&] {
    close(fds[0]);
    auto lock = InstanceLock::Acquire(kName);
    char c = lock ? 'y' : 'n';
    if (write(fds[1], &c, 1) != 1) return 2;
    for (;;) pause();
  });
  close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  ASSERT_EQ(poll(&p, 1, 30000), 1);
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  close(fds[0]);
  ASSERT_EQ(c, 'y');

  EXPECT_EQ(InstanceLock::Acquire(kName), nullptr);
  ASSERT_TRUE(holder.Kill().has_value());
  EXPECT_NE(InstanceLock::Acquire(kName), nullptr);  // no wait, no stale lock
}

}  // namespace
}  // namespace qm::platform
