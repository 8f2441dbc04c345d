// The most memory this process has held at once so far: the peak resident set on Linux, the peak
// working set on Windows. A test reads it before and after what it measures; the difference is
// what that took at its worst, above whatever the process held before.
#pragma once

#include <cstddef>

#ifdef _WIN32
#include <windows.h>
// psapi.h after windows.h, which it needs.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace qm::test {

inline std::size_t PeakMemoryBytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
#endif
}

}  // namespace qm::test
