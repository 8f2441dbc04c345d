// CPU time on Linux: the kernel's per-thread and per-process clocks, read without a system call
// where the C library can.
#include "platform/cpu_time.h"

#include <ctime>

namespace qm::platform {

namespace {

double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

double ThreadCpuMs() {
  return CpuMs(CLOCK_THREAD_CPUTIME_ID);
}

double ProcessCpuMs() {
  return CpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

}  // namespace qm::platform
