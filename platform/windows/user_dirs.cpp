// The folders of the saver's settings on Windows, as written: drive c: and its "kqmusic"; the
// user's profile folder and Pictures folder for folder choosers.
#include "platform/user_dirs.h"

#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/path_name.h"
#include "platform/windows/wide_text.h"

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

std::string PicturesFolder() {
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &path)))
    folder = Narrow(path);
  CoTaskMemFree(path);
  std::error_code ec;
  if (!folder.empty() && std::filesystem::is_directory(PathFromName(folder), ec)) return folder;
  return UserFolder();
}

// Only "~": the shells of Windows spell the profile folder so, and %USERPROFILE% is the
// command prompt's to expand, not ours.
std::string ExpandUserFolder(std::string_view typed) {
  if (!typed.starts_with('~')) return std::string(typed);
  if (typed.size() > 1 && typed[1] != '\\' && typed[1] != '/') return std::string(typed);
  std::string folder = UserFolder();
  if (typed.size() == 1) return folder;
  if (!folder.ends_with('\\')) folder += '\\';
  return folder + std::string(typed.substr(2));
}

bool IsSystemFolder(const std::filesystem::path&) {
  return false;
}

}  // namespace qm::platform
