// The temporary folder on Windows: the system's own, as GetTempPathA gives it, or the process's
// own folder inside it once it has one.
#include "platform/temp_dir.h"

#include <windows.h>

#include <mutex>
#include <random>

#include "platform/windows/wide_text.h"

namespace qm::platform {

namespace {

// The system's temporary folder, as GetTempPathA gives it. Under the UTF-8 code page every name
// has its place in that answer. Under an older ANSI code page a folder such as a Chinese user
// name's on a Western system has none, and GetTempPathA gives "?" for its letters, a path that
// leads nowhere ("?" is in no file name): there the folder's short (8.3) name stands in, which
// the system keeps in ASCII.
std::string ShortTempDirectory() {
  std::wstring wide(MAX_PATH + 1, L'\0');
  DWORD n = GetTempPathW(static_cast<DWORD>(wide.size()), wide.data());
  if (n == 0 || n >= wide.size()) return {};
  wide.resize(n);
  // A short name may be longer than the long one ("__~~~MT1" for two Chinese letters): asked for
  // its length first.
  const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring shortName(size, L'\0');
  n = GetShortPathNameW(wide.c_str(), shortName.data(), size);
  if (n == 0 || n >= size) return {};
  shortName.resize(n);
  bool whole = true;
  std::string dir = Narrow(shortName, &whole);
  return whole ? dir : std::string();
}

std::string SystemTempDirectory() {
  // Room for MAX_PATH characters of three bytes each, as UTF-8 may need.
  char buffer[3 * MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  // A path longer than the buffer leaves it unwritten: that is no temporary folder either.
  std::string dir = length == 0 || length >= sizeof buffer ? std::string() : std::string(buffer);
  if (dir.find('?') != std::string::npos) dir = ShortTempDirectory();
  if (dir.empty()) return "c:\\";
  if (dir.back() != '\\') dir += '\\';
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
