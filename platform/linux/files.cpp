// The media's file operations on Linux: exclusive creation without following symlinks, so a name
// someone planted in the folder is never written through.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qm::platform {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& file, int error) {
  throw std::runtime_error(what + " " + file + ": " + std::strerror(error));
}

// Writes all of `bytes` to `fd`, however the system splits the write.
void WriteAll(int fd, std::span<const std::byte> bytes, const std::string& file) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", file, errno);
    }
    if (n == 0) Fail("cannot write", file, EIO);
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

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
  try {
    WriteAll(fd, bytes, path);
  } catch (...) {
    ::close(fd);
    ::unlink(path.c_str());  // no half-written file
    throw;
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    Fail("cannot write", path, error);
  }
}

}  // namespace qm::platform
