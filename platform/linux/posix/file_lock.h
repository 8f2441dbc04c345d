// An exclusive lock that processes take in turn on a lock file, for writers of one shared file.
//
// Waiters block in the kernel (flock), which hands the lock on the moment it is released, so no
// waiter starves while the others get on; polling instead lets whoever asks at the right moment
// win, and a busy writer that asks again at once wins nearly every time. A waiter gives up only
// when the lock has not changed hands for the stall limit: its holder is then stuck (stopped,
// hung), and waiting longer would hang the caller with it. Each holder counts its turn in the
// lock file's first bytes; that count changing is how a waiter sees the lock move on.
#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace qm::platform {

// The lock could not be taken; the text says why ("cannot lock <file>: ...").
class FileLockError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ExclusiveFileLock {
 public:
  static constexpr std::chrono::seconds kStallLimit{10};

  // Takes the lock of `lockFile` (created, 0600, when missing), waiting as said above. Throws
  // FileLockError when the file cannot be opened or locked, or the wait stalls.
  explicit ExclusiveFileLock(const std::filesystem::path& lockFile);
  ~ExclusiveFileLock();  // releases the lock
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

 private:
  int fd_;
};

}  // namespace qm::platform
