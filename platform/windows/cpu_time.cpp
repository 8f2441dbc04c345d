// CPU time on Windows: the kernel and user times the system keeps for the thread and the process.
// They advance in the system's clock steps (10 to 16 ms); over the many ticks of a transition the
// steps average out, as each tick starts at no particular point between them.
#include "platform/cpu_time.h"

#include <windows.h>

namespace qm::platform {

namespace {

// FILETIME counts 100 ns.
double Ms(const FILETIME& t) {
  ULARGE_INTEGER v;
  v.LowPart = t.dwLowDateTime;
  v.HighPart = t.dwHighDateTime;
  return static_cast<double>(v.QuadPart) / 1e4;
}

}  // namespace

double ThreadCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  return Ms(kernel) + Ms(user);
}

double ProcessCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  return Ms(kernel) + Ms(user);
}

}  // namespace qm::platform
