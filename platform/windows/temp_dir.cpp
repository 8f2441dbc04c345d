// The temporary folder on Windows: the system's own, as GetTempPathA gives it.
#include "platform/temp_dir.h"

#include <windows.h>

namespace qm::platform {

std::string TempDirectory() {
  char buffer[261] = {};
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  // A path longer than the buffer leaves it unwritten: that is no temporary folder either.
  if (length == 0 || length >= sizeof buffer) return "c:\\";
  std::string dir(buffer);  // up to its terminating zero
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

}  // namespace qm::platform
