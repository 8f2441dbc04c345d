// The instance lock on Linux: an flock, which the kernel drops with the last descriptor.
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/linux/xdg/private_folders.h"

namespace qm::platform {

namespace {

// The lock's file name: the name with anything that could leave the folder replaced.
std::string LockFileName(std::string_view name) {
  std::string file;
  for (char c : name) file += (c == '/' || c == '\0') ? '_' : c;
  if (file.empty() || file == "." || file == "..") file = "_" + file;
  return file + ".lock";
}

}  // namespace

std::unique_ptr<InstanceLock> InstanceLock::Acquire(std::string_view name) {
  std::string dir = PrivateTempDirectory();
  if (dir.empty()) dir = PrivateCacheDirectory();
  if (dir.empty()) return std::unique_ptr<InstanceLock>(new InstanceLock(-1));

  std::string file = dir + LockFileName(name);
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "quillmoor: cannot open %s: %s\n", file.c_str(), std::strerror(errno));
    return std::unique_ptr<InstanceLock>(new InstanceLock(-1));
  }
  // The file is never removed: a process that opened it before a removal would lock a file that
  // nobody else sees, and two instances would run.
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) return nullptr;
    std::fprintf(stderr, "quillmoor: cannot lock %s: %s\n", file.c_str(), std::strerror(err));
    return std::unique_ptr<InstanceLock>(new InstanceLock(-1));
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::InstanceLock(std::intptr_t fd) : handle_(fd) {}

InstanceLock::~InstanceLock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

}  // namespace qm::platform
