// The instance marker on Windows: the named semaphore itself, which the system removes with the
// last handle, however its holders end.
#include "platform/instance_lock.h"

#include <windows.h>

#include <string>

namespace qm::platform {

namespace {

constexpr std::intptr_t kNoHandle = -1;

}  // namespace

std::unique_ptr<InstanceLock> InstanceLock::Acquire(std::string_view name) {
  const std::string n(name);
  // Initial count 0, maximum 1: an existence marker, never waited on or released.
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, n.c_str());
  if (semaphore == nullptr) return std::unique_ptr<InstanceLock>(new InstanceLock(kNoHandle));
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(semaphore);
    return nullptr;
  }
  return std::unique_ptr<InstanceLock>(
      new InstanceLock(reinterpret_cast<std::intptr_t>(semaphore)));
}

InstanceLock::InstanceLock(std::intptr_t handle) : handle_(handle) {}

InstanceLock::~InstanceLock() {
  if (handle_ != kNoHandle) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace qm::platform
