// The user's folders on Linux: the XDG base folders, and the saver's fallbacks below the home.
#include "platform/user_dirs.h"

#include <linux/magic.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/linux/xdg/xdg_dirs.h"

namespace qm::platform {

namespace {

// The value of an XDG variable when it names an absolute path; empty otherwise.
std::filesystem::path AbsoluteVariable(const char* name) {
  const char* value = getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

// The error_code overload keeps is_directory from throwing: a path that is missing or can't be
// examined counts as no folder. Symbolic links are followed, so a link to a folder passes.
bool IsFolder(const std::filesystem::path& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_directory(p, ec);
}

// XDG_PICTURES_DIR as the user's "user-dirs.dirs" sets it: a line XDG_PICTURES_DIR="$HOME/..."
// or ="/...", the form that xdg-user-dirs writes; empty when the file has none.
std::filesystem::path PicturesDirOfUserDirs() {
  std::ifstream in(ConfigHome() / "user-dirs.dirs");
  std::string line;
  std::filesystem::path found;
  // A file that can't be opened ends this loop at once and leaves the result empty. Later valid
  // lines overwrite earlier ones, so the last one wins.
  while (std::getline(in, line)) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    std::string value = line.substr(start + kKey.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.pop_back();
    // The size test comes first so that a lone quote can't serve as both the opening and the
    // closing one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    if (value == "$HOME") {
      found = HomeDirectory();
    } else if (value.starts_with("$HOME/")) {
      // With the home /home/u, "$HOME/Bilder" loses its first six characters, slash included, and
      // becomes /home/u/Bilder.
      found = HomeDirectory() / value.substr(6);
    } else if (value.starts_with("/")) {
      found = value;
    }
  }
  return found;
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

// The first candidate that exists as a folder wins, so a stale entry in the user's file falls
// through to the variable, then to Pictures, and at last to the home itself, which is not checked.
std::string PicturesFolder() {
  for (const std::filesystem::path& candidate :
       {PicturesDirOfUserDirs(), AbsoluteVariable("XDG_PICTURES_DIR"),
        HomeDirectory() / "Pictures"}) {
    if (IsFolder(candidate)) return candidate.lexically_normal().string();
  }
  return UserFolder();
}

std::string ExpandUserFolder(std::string_view typed) {
  for (std::string_view home : {"~", "$HOME", "${HOME}"}) {
    // The home must be the whole text or end at a slash: "~/a" expands, while "~bob" and "$HOMEX"
    // come back unchanged.
    if (!typed.starts_with(home) || (typed.size() > home.size() && typed[home.size()] != '/'))
      continue;
    std::string folder = UserFolder();
    std::string_view rest = typed.substr(home.size());
    // With the home "/", "~/a" gives "/a" rather than "//a".
    if (folder.ends_with('/') && rest.starts_with('/')) rest.remove_prefix(1);
    return folder + std::string(rest);
  }
  return std::string(typed);
}

bool IsSystemFolder(const std::filesystem::path& real) {
  const std::string& name = real.native();
  for (std::string_view system : {"/proc", "/sys", "/dev"}) {
    // The names match only at a component boundary: /dev/shm counts, /devices does not. The
    // comparison is textual, so links must be resolved beforehand.
    if (name.starts_with(system) && (name.size() == system.size() || name[system.size()] == '/'))
      return true;
  }
  // Finds proc and sysfs mounted elsewhere; a path that statfs can't query counts as ordinary.
  struct statfs fs {};
  if (statfs(name.c_str(), &fs) != 0) return false;
  return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC;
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
    // getpwuid_r also returns 0 when the user has no entry, hence the test of the pointer. The
    // strings of the entry lie in the buffer, so the folder is copied out before this block ends.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
      result = found->pw_dir;
    } else {
      result = "/";
    }
  }
  std::error_code ec;
  // A relative HOME is resolved against the current folder; if that fails, it stays relative.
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
