// The instance marker on Windows: the named semaphore "KQSaverSemaphore" itself, one holder
// across processes, released by the system when the holder ends however it ends.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/windows/child_process.h"

namespace qm::platform {
namespace {

constexpr const char* kName = "KQSaverSemaphore";

std::string Probe() {
  return test::ProgramFolder() + "lock_probe.exe";
}

// 1 when another process can take the marker now, 0 when it cannot.
std::optional<DWORD> TryInAnotherProcess(const char* name) {
  return test::RunProgram(Probe(), {"try", name});
}

bool SemaphoreExists(const char* name) {
  HANDLE h = OpenSemaphoreA(SYNCHRONIZE, FALSE, name);
  if (h == nullptr) return false;
  CloseHandle(h);
  return true;
}

TEST(WindowsInstanceLock, OneHolderAcrossProcessesWhileItLives) {
  ASSERT_FALSE(SemaphoreExists(kName)) << "another program of the run holds it";
  std::unique_ptr<InstanceLock> first = InstanceLock::Acquire(kName);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(SemaphoreExists(kName)) << "the system's named semaphore";
  EXPECT_EQ(TryInAnotherProcess(kName), 0u);
  EXPECT_EQ(InstanceLock::Acquire(kName), nullptr) << "a second one in this process too";
  EXPECT_NE(InstanceLock::Acquire("KQSaverSemaphore.Other"), nullptr);

  first.reset();
  EXPECT_FALSE(SemaphoreExists(kName)) << "gone with its last handle";
  EXPECT_EQ(TryInAnotherProcess(kName), 1u);
}

TEST(WindowsInstanceLock, AKilledHolderReleasesItAtOnce) {
  const std::string ready = "QuillmoorLockProbeReady" + std::to_string(GetCurrentProcessId());
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
  ASSERT_NE(event, nullptr);
  test::ChildProcess holder(Probe(), {"hold", kName, ready});
  ASSERT_TRUE(holder.Started());
  ASSERT_EQ(WaitForSingleObject(event, 30000), WAIT_OBJECT_0) << "the holder never took it";
  CloseHandle(event);

  EXPECT_EQ(InstanceLock::Acquire(kName), nullptr);
  holder.Kill();
  EXPECT_NE(InstanceLock::Acquire(kName), nullptr) << "no wait, nothing left behind";
}

}  // namespace
}  // namespace qm::platform
