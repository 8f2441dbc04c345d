// Child processes for tests of cross-process behaviour: fork, run a function, _exit with its
// result. Every wait is bounded; a child still running at the deadline is killed.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace qm::test {

// Runs `body` in a forked child whose exit status is body's result (crashes included: gtest
// assertions must not be used in the child).
inline pid_t ForkChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int rc = 1;
    try {
      rc = body();
    } catch (...) {
      rc = 99;
    }
    _exit(rc);
  }
  return pid;
}

// The child's wait status, or nullopt (the child killed) when it did not end in time.
inline std::optional<int> WaitChild(pid_t pid,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// A forked child that is killed and reaped when the scope ends, so that a failed assertion in the
// parent never leaves a child running.
class ScopedChild {
 public:
  explicit ScopedChild(const std::function<int()>& body) : pid_(ForkChild(body)) {}
  ~ScopedChild() {
    if (pid_ > 0) WaitChild(pid_, std::chrono::milliseconds(0));
  }
  ScopedChild(const ScopedChild&) = delete;
  ScopedChild& operator=(const ScopedChild&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the end (bounded, as WaitChild); the child is reaped either way.
  std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    std::optional<int> status = WaitChild(pid_, timeout);
    pid_ = -1;
    return status;
  }
  std::optional<int> Kill() {
    kill(pid_, SIGKILL);
    return Wait();
  }

 private:
  pid_t pid_;
};

// The exit code of a child that ended normally, -1 otherwise.
inline int ExitCode(std::optional<int> status) {
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

}  // namespace qm::test
