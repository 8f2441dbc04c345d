// The folders of the saver's settings on Windows, as written: drive c: and its "kqmusic"; the
// user's profile folder for folder choosers.
#include "platform/user_dirs.h"

#include <cstdlib>
#include <string>

namespace qm::platform {

const char kPathSeparator = '\\';

std::string DefaultMusicDir() {
  return "c:\\kqmusic";
}

std::string RootFolder() {
  return "c:\\";
}

std::string UserFolder() {
  const char* profile = std::getenv("USERPROFILE");
  return profile != nullptr && profile[0] != '\0' ? std::string(profile) : RootFolder();
}

}  // namespace qm::platform
