/*
 * Prepares folder strings for file handling, leaving the separator and the temporary folder to the
 * platform layer.
 */
#include "saver/settings/paths.h"

#include "platform/temp_dir.h"
#include "platform/user_dirs.h"

namespace qm::saver {

std::string AddTrailingBackslash(std::string_view path) {
  std::string result(path);
  // The empty test must come first, since back() on an empty string is undefined.
  if (result.empty() || result.back() != platform::kPathSeparator)
    result += platform::kPathSeparator;
  return result;
}

std::string GetTempDirectory() {
  return platform::TempDirectory();
}

}  // namespace qm::saver
