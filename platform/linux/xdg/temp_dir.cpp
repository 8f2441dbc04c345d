// The temporary folder on Linux: a private one. Each candidate is made with mkdir 0700 and then
// checked with lstat, so a folder someone else planted under the predictable name (a symlink, a
// folder of another user, one open to others) is refused rather than written into.
#include "platform/temp_dir.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/linux/xdg/private_folders.h"
#include "platform/linux/xdg/xdg_dirs.h"

namespace qm::platform {

namespace {

// Says once per folder why it is not used: a refusal means a misconfiguration or an attack, and
// the user should hear of it, but not for every file the show writes.
void ReportRefusal(const std::string& dir, const char* reason) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> guard(mutex);
  if (reported.insert(dir).second) {
    std::fprintf(stderr, "quillmoor: not using %s as the temporary folder: %s\n", dir.c_str(),
                 reason);
  }
}

// Creates `dir` (its parent must exist) and accepts it only when it is a real folder of this user
// that nobody else may enter.
bool MakePrivateFolder(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return ReportRefusal(dir, "it is a symbolic link"), false;
  if (!S_ISDIR(st.st_mode)) return ReportRefusal(dir, "it is not a folder"), false;
  if (st.st_uid != geteuid()) return ReportRefusal(dir, "it belongs to another user"), false;
  if ((st.st_mode & 077) != 0) return ReportRefusal(dir, "other users have access to it"), false;
  return true;
}

// Stands in when no private folder can be had at all: no file can be made there, so whatever
// wants to write a temporary file fails at once, as on a full disk, and nothing lands in a
// shared folder or in the root.
constexpr const char* kNoTempDirectory = "/nonexistent/quillmoor/";

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The value of a variable that names an absolute folder, without trailing slashes; "" otherwise.
std::string FolderVariable(const char* name) {
  const char* value = getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  std::string dir = value;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir == "/" ? std::string() : dir;
}

// The process's own folder: its name (empty while it has none) and where it was last made.
std::mutex ownMutex;
std::string ownName;
std::string ownPath;

// The private folder `dir` (made already), or the process's own folder inside it.
std::string WithOwnFolder(const std::string& dir) {
  std::lock_guard<std::mutex> guard(ownMutex);
  if (ownName.empty()) return WithSlash(dir);
  const std::string own = dir + "/" + ownName;
  if (!MakePrivateFolder(own)) return {};
  ownPath = own;
  return WithSlash(own);
}

std::string PrivateBaseDirectory() {
  std::string runtime = FolderVariable("XDG_RUNTIME_DIR");
  if (!runtime.empty()) {
    std::string dir = runtime + "/quillmoor";
    if (MakePrivateFolder(dir)) return dir;
  }
  std::string tmp = FolderVariable("TMPDIR");
  if (tmp.empty()) tmp = "/tmp";
  std::string dir = tmp + "/quillmoor-" + std::to_string(getuid());
  if (MakePrivateFolder(dir)) return dir;
  return {};
}

std::string CacheBaseDirectory() {
  std::filesystem::path cache = CacheHome();
  std::error_code ec;
  std::filesystem::create_directories(cache, ec);
  if (ec) return {};
  std::string app = (cache / "quillmoor").string();
  std::string dir = app + "/tmp";
  if (MakePrivateFolder(app) && MakePrivateFolder(dir)) return dir;
  return {};
}

}  // namespace

std::string PrivateTempDirectory() {
  const std::string dir = PrivateBaseDirectory();
  return dir.empty() ? std::string() : WithOwnFolder(dir);
}

std::string PrivateCacheDirectory() {
  const std::string dir = CacheBaseDirectory();
  return dir.empty() ? std::string() : WithOwnFolder(dir);
}

std::string UseProcessTempSubfolder() {
  std::string base = PrivateBaseDirectory();
  if (base.empty()) base = CacheBaseDirectory();
  if (base.empty()) return {};
  // mkdtemp makes it 0700 under a name nobody could have planted in the private folder.
  std::string pattern = base + "/show-" + std::to_string(getpid()) + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  std::lock_guard<std::mutex> guard(ownMutex);
  ownName = pattern.substr(base.size() + 1);
  ownPath = pattern;
  return WithSlash(pattern);
}

std::string TempDirectory() {
  std::string dir = PrivateTempDirectory();
  if (dir.empty()) dir = PrivateCacheDirectory();
  if (dir.empty()) {
    static std::once_flag reported;
    std::call_once(reported, [] {
      std::fprintf(stderr, "quillmoor: no private folder for temporary files can be made\n");
    });
    return kNoTempDirectory;
  }
  return dir;
}

void RemoveProcessTempSubfolder() {
  std::lock_guard<std::mutex> guard(ownMutex);
  if (!ownPath.empty()) rmdir(ownPath.c_str());  // refused while anything is left inside
}

}  // namespace qm::platform
