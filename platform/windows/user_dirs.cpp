// The folders of the saver's settings on Windows, as written: drive c: and its "kqmusic".
#include "platform/user_dirs.h"

namespace qm::platform {

const char kPathSeparator = '\\';

std::string DefaultMusicDir() {
  return "c:\\kqmusic";
}

std::string RootFolder() {
  return "c:\\";
}

}  // namespace qm::platform
