#include "saver/settings/paths.h"

#include <cstdio>
#include <mutex>

#include "platform/temp_dir.h"

namespace qm::saver {

namespace {

// Stands in when no private folder can be had at all: no file can be made there, so whatever
// wants to write a temporary file fails at once, as on a full disk, and nothing lands in a
// shared folder or in the root.
constexpr const char* kNoTempDirectory = "/nonexistent/quillmoor/";

}  // namespace

std::string AddTrailingBackslash(std::string_view path) {
  std::string result(path);
  if (result.empty() || result.back() != kPathSeparator) result += kPathSeparator;
  return result;
}

std::string GetTempDirectory() {
  std::string dir = platform::PrivateTempDirectory();
  if (dir.empty()) dir = platform::PrivateCacheDirectory();
  if (dir.empty()) {
    static std::once_flag reported;
    std::call_once(reported, [] {
      std::fprintf(stderr, "quillmoor: no private folder for temporary files can be made\n");
    });
    return kNoTempDirectory;
  }
  return AddTrailingBackslash(dir);
}

}  // namespace qm::saver
