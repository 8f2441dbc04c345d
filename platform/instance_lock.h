// The named single-instance marker ("KQSaverSemaphore"): one holder at a time across the user's
// processes, released by the system however the holder ends (a crash or kill included), so a new
// instance can start at once.
//
// On Windows it is the named semaphore itself (initial count 0, maximum 1). On Linux it stands in
// as an flock on <private temporary folder><name>.lock (the cache fallback when there is no
// private temporary folder); that file is never removed, since a lock on a removed file would
// exclude nobody.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace qm::platform {

class InstanceLock {
 public:
  // Takes the marker of the given name. Returns null when another living process (or this one)
  // holds it. A marker that cannot be made at all is reported as held by nobody: the caller runs,
  // as it would where the system offers no such object.
  static std::unique_ptr<InstanceLock> Acquire(std::string_view name);
  // Gives the marker up (closes the handle).
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(std::intptr_t handle);
  std::intptr_t handle_;  // the system's handle (a descriptor or a HANDLE); -1 for none
};

}  // namespace qm::platform
