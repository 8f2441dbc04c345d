#include "saver/host/paths.h"

#include "platform/temp_dir.h"

namespace qm::saver {

std::string AddTrailingBackslash(std::string_view path) {
  std::string result(path);
  if (result.empty() || result.back() != kPathSeparator) result += kPathSeparator;
  return result;
}

std::string GetTempDirectory() {
  std::string dir = platform::PrivateTempDirectory();
  if (dir.empty()) dir = platform::PrivateCacheDirectory();
  return AddTrailingBackslash(dir);
}

}  // namespace qm::saver
