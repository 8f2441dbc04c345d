// Thread priority on Linux: the nice value is per thread there, so setpriority on the caller's
// thread id moves that thread alone. Ten steps down, within the lowest (19); a process that is
// already niced (as a daemon's hack at 10) goes lower still.
#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qm::platform {

namespace {
constexpr int kSteps = 10;
constexpr int kLowest = 19;
}  // namespace

void LowerThisThreadPriority() {
  const auto self = static_cast<id_t>(syscall(SYS_gettid));
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, self);
  if (now == -1 && errno != 0) return;
  // A thread may always lower itself; a failure would leave it where it was, which is harmless.
  static_cast<void>(setpriority(PRIO_PROCESS, self, std::min(now + kSteps, kLowest)));
}

}  // namespace qm::platform
