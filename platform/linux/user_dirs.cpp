// The user's folders on Linux: the XDG base folders, and the saver's fallbacks below the home.
#include "platform/user_dirs.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux/xdg_dirs.h"

namespace qm::platform {

namespace {

// The value of an XDG variable when it names an absolute path; empty otherwise.
std::filesystem::path AbsoluteVariable(const char* name) {
  const char* value = getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

const char kPathSeparator = '/';

std::string DefaultMusicDir() {
  return (HomeDirectory() / "kqmusic").string();
}

std::string RootFolder() {
  return "/";
}

std::string UserFolder() {
  return HomeDirectory().string();
}

std::filesystem::path HomeDirectory() {
  const char* home = getenv("HOME");
  std::filesystem::path result;
  if (home != nullptr && home[0] != '\0') {
    result = home;
  } else {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
      result = found->pw_dir;
    } else {
      result = "/";
    }
  }
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(result, ec);
  return (ec ? result : absolute).lexically_normal();
}

std::filesystem::path ConfigHome() {
  std::filesystem::path p = AbsoluteVariable("XDG_CONFIG_HOME");
  return p.empty() ? HomeDirectory() / ".config" : p;
}

std::filesystem::path CacheHome() {
  std::filesystem::path p = AbsoluteVariable("XDG_CACHE_HOME");
  return p.empty() ? HomeDirectory() / ".cache" : p;
}

}  // namespace qm::platform
