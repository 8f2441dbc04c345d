// The file operations on Linux: exclusive creation without following symlinks, so a name
// someone planted in a folder is never written through, and the atomic replacement that the
// file stores share.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace qm::platform {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& file, int error) {
  throw std::runtime_error(what + " " + file + ": " + std::strerror(error));
}

std::string ErrnoText(const char* what, const std::filesystem::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

// Writes all of `bytes` to `fd`, however the system splits the write. False with errno set when
// a write fails (a write that makes no progress counts as EIO).
bool WriteAll(int fd, std::span<const std::byte> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<FileStart> ReadRegularFile(const std::string& path, std::uintmax_t maxSize,
                                         std::size_t readAtMost) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::uintmax_t>(st.st_size) > maxSize)
    return std::nullopt;
  FileStart start;
  start.size = static_cast<std::uintmax_t>(st.st_size);
  // No more than readAtMost, so within a size_t wherever size_t is narrower than a file's size.
  start.bytes.resize(
      static_cast<std::size_t>(std::min<std::uintmax_t>(readAtMost, start.size + 1)));
  std::size_t used = 0;
  while (used < start.bytes.size()) {
    const ssize_t n = ::read(fd, start.bytes.data() + used, start.bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  start.bytes.resize(used);
  return start;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;  // a symlink counts, dangling or not
}

bool RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

bool RemoveFileEvenIfReadOnly(const std::string& path) {
  // A file's own permissions do not guard its deletion here (its folder's do).
  return RemoveFile(path);
}

void WriteNewFile(const std::string& path, std::span<const std::byte> bytes) {
  // O_EXCL with O_NOFOLLOW: if anything took the name (a symlink planted in the folder, say), we
  // fail instead of writing through it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot create", path, errno);
  if (!WriteAll(fd, bytes)) {
    const int error = errno;
    ::close(fd);
    ::unlink(path.c_str());  // no half-written file
    Fail("cannot write", path, error);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    Fail("cannot write", path, error);
  }
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content,
                         std::string* error, ReplacedMode replaced) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  std::error_code ec;
  std::filesystem::path target = file;
  mode_t mode = 0600;
  bool keepMode = false;
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Replace what the link points at, so the link stays (a dangling one is replaced itself).
    target = std::filesystem::weakly_canonical(file, ec);
    if (ec) return fail("cannot resolve " + file.string() + ": " + ec.message());
  }
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return fail(target.string() + " is not a regular file");
    if (replaced == ReplacedMode::kKeepExisting) {
      mode = st.st_mode & 07777;
      keepMode = true;
    }
  }
  // A private file is private whatever the umask or the old file's bits were.
  if (replaced == ReplacedMode::kLockedPrivate) keepMode = true;

  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp;
  int fd = -1;
  if (replaced == ReplacedMode::kLockedPrivate) {
    // Under the caller's lock the name is ours: what a killed writer left there goes first.
    temp = target;
    temp += ".tmp";
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
      return fail(ErrnoText("cannot remove", temp));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return fail(ErrnoText("cannot create", temp));
  }
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string name = ".";
    name += target.filename().string();
    name += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
            std::to_string(static_cast<unsigned long long>(stamp) % 1000000u);
    temp = folder / name;
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0 && errno != EEXIST) return fail(ErrnoText("cannot create", temp));
  }
  if (fd < 0) return fail("cannot create a temporary file in " + folder.string());

  auto abandon = [&](std::string why) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(std::move(why));
  };
  if (keepMode && ::fchmod(fd, mode) != 0)
    return abandon(ErrnoText("cannot set the mode of", temp));
  if (!WriteAll(fd, std::as_bytes(std::span(content.data(), content.size()))))
    return abandon(ErrnoText("cannot write", temp));
  if (::fsync(fd) != 0) return abandon(ErrnoText("cannot flush", temp));
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    return fail(ErrnoText("cannot close", temp));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    std::string why = ErrnoText("cannot replace", target);
    ::unlink(temp.c_str());
    return fail(why);
  }
  // The rename itself reaches the disk with the folder.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool SetCurrentFolder(const std::string& folder, std::string& error) {
  if (chdir(folder.c_str()) == 0) return true;
  error = std::strerror(errno);
  return false;
}

}  // namespace qm::platform
