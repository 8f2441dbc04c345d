// Named single-instance marker standing in for a named semaphore.
//
// Held as an flock on a file in the private runtime folder, so the kernel releases it however
// the process ends (kill -9 included) and a new instance can start at once. The file is
// <PrivateTempDirectory()><name>.lock (the cache fallback when there is no private temporary
// folder); it is never removed, since a lock on a removed file would exclude nobody.
#pragma once

#include <memory>
#include <string_view>

namespace qm::platform {

class InstanceLock {
 public:
  // Takes the lock of the given name ("KQSaverSemaphore"). Returns null when another living
  // process holds it. A lock that cannot be made at all (no usable folder) is reported as held by
  // nobody: the caller runs, as it would where the system offers no such object.
  static std::unique_ptr<InstanceLock> Acquire(std::string_view name);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd);
  int fd_;
};

}  // namespace qm::platform
