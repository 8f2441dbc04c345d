// The temporary folder on Windows: the system's own, as GetTempPathA gives it, or the process's
// own folder inside it once it has one.
#include "platform/temp_dir.h"

#include <windows.h>

#include <mutex>
#include <random>

namespace qm::platform {

namespace {

std::string SystemTempDirectory() {
  char buffer[261] = {};
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  // A path longer than the buffer leaves it unwritten: that is no temporary folder either.
  if (length == 0 || length >= sizeof buffer) return "c:\\";
  std::string dir(buffer);  // up to its terminating zero
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

// The process's own folder: its name (empty while it has none) and where it was last made.
std::mutex ownMutex;
std::string ownName;
std::string ownPath;

bool MakeFolder(const std::string& dir) {
  return CreateDirectoryA(dir.c_str(), nullptr) != FALSE || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

std::string TempDirectory() {
  const std::string dir = SystemTempDirectory();
  std::lock_guard<std::mutex> guard(ownMutex);
  if (ownName.empty()) return dir;
  const std::string own = dir + ownName;
  // Made anew when someone cleaned the temporary folder meanwhile. When that fails the folder is
  // named all the same: the files then fail to be made there, as on a full disk, rather than land
  // beside those of the other processes under the same names.
  if (MakeFolder(own)) ownPath = own;
  return own + '\\';
}

std::string UseProcessTempSubfolder() {
  const std::string base = SystemTempDirectory();
  const std::string prefix = "show-" + std::to_string(GetCurrentProcessId()) + "-";
  std::random_device entropy;
  // A fresh name each try: one that exists already belongs to someone else.
  for (int attempt = 0; attempt < 16; ++attempt) {
    char part[7] = {};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < 6; ++i) part[i] = kLetters[entropy() % (sizeof kLetters - 1)];
    const std::string name = prefix + part;
    const std::string path = base + name;
    if (CreateDirectoryA(path.c_str(), nullptr) != FALSE) {
      std::lock_guard<std::mutex> guard(ownMutex);
      ownName = name;
      ownPath = path;
      return path + '\\';
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

void RemoveProcessTempSubfolder() {
  std::lock_guard<std::mutex> guard(ownMutex);
  if (!ownPath.empty()) RemoveDirectoryA(ownPath.c_str());  // refused while anything is inside
}

}  // namespace qm::platform
