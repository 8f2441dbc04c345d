// The lock of file_lock.h: a blocking flock on a helper thread, so that the waiter can watch the
// turn count and give up on a stall.
#include "platform/linux/posix/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace qm::platform {

namespace {

// How often a waiter looks whether the lock has moved on.
constexpr auto kProgressCheck = std::chrono::milliseconds(200);

[[noreturn]] void Fail(const std::string& what, int err) {
  throw FileLockError(what + ": " + std::strerror(err));
}

// The number of turns taken so far (a lock file without the count reads 0).
std::uint64_t Turns(int fd) {
  std::uint64_t turns = 0;
  if (pread(fd, &turns, sizeof turns, 0) != static_cast<ssize_t>(sizeof turns)) return 0;
  return turns;
}

// A blocking flock of `fd` on a thread of its own, so that the caller can give up waiting. Once
// the caller has given up, the thread owns `fd` and closes it as soon as it has the lock.
class PendingLock {
 public:
  explicit PendingLock(int fd) : state_(std::make_shared<State>()) {
    std::thread([state = state_, fd] {
      int rc;
      do {
        rc = flock(fd, LOCK_EX);
      } while (rc != 0 && errno == EINTR);
      const int err = rc == 0 ? 0 : errno;
      std::lock_guard<std::mutex> hold(state->mutex);
      if (state->abandoned) {
        close(fd);
        return;
      }
      state->done = true;
      state->error = err;
      state->changed.notify_one();
    }).detach();
  }

  // Waits up to `wait` for the flock; its errno (0: locked), or nullopt while it is not done.
  std::optional<int> WaitFor(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> hold(state_->mutex);
    if (!state_->changed.wait_for(hold, wait, [this] { return state_->done; })) return std::nullopt;
    return state_->error;
  }

  // Stops waiting; false when the flock is done after all (WaitFor then gives its result and
  // the caller keeps `fd`), true when the thread now owns `fd`.
  bool Abandon() {
    std::lock_guard<std::mutex> hold(state_->mutex);
    if (state_->done) return false;
    state_->abandoned = true;
    return true;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool abandoned = false;
    int error = 0;
  };
  std::shared_ptr<State> state_;
};

// Returns with `fd` locked, or throws having closed `fd` or handed it to the pending lock.
void Wait(int fd, const std::filesystem::path& lockFile) {
  std::optional<PendingLock> pending;
  try {
    pending.emplace(fd);
  } catch (const std::system_error& e) {
    close(fd);
    throw FileLockError("cannot wait for " + lockFile.string() + ": " + e.what());
  }
  std::uint64_t seen = Turns(fd);
  auto moved = std::chrono::steady_clock::now();
  for (;;) {
    if (std::optional<int> err = pending->WaitFor(kProgressCheck)) {
      if (*err == 0) return;
      close(fd);
      Fail("cannot lock " + lockFile.string(), *err);
    }
    const auto now = std::chrono::steady_clock::now();
    if (const std::uint64_t turns = Turns(fd); turns != seen) {
      seen = turns;
      moved = now;
    } else if (now - moved >= ExclusiveFileLock::kStallLimit) {
      if (!pending->Abandon()) continue;  // it came just now
      throw FileLockError("cannot lock " + lockFile.string() + ": its holder has kept it for " +
                          std::to_string(ExclusiveFileLock::kStallLimit.count()) + " s");
    }
  }
}

}  // namespace

ExclusiveFileLock::ExclusiveFileLock(const std::filesystem::path& lockFile) : fd_(-1) {
  int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot open " + lockFile.string(), errno);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err != EWOULDBLOCK && err != EINTR) {
      close(fd);
      Fail("cannot lock " + lockFile.string(), err);
    }
    Wait(fd, lockFile);
  }
  fd_ = fd;
  // Only the waiters' patience depends on the count: failing to store it fails no write.
  const std::uint64_t turns = Turns(fd_) + 1;
  [[maybe_unused]] const ssize_t stored = pwrite(fd_, &turns, sizeof turns, 0);
}

ExclusiveFileLock::~ExclusiveFileLock() {
  close(fd_);
}

}  // namespace qm::platform
