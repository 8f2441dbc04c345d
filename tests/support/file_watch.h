// Counts what happens to one file while a test runs: how often it is opened and how often it is
// replaced (another file renamed onto its name), through inotify on its folder. The kernel queues
// each event during the call that causes it, so the counts are complete as soon as that call has
// returned; nothing is waited for. (The kernel merges an event into an identical one just before
// it; the closes are watched too, so that every open stands between two other events.)
// Header-only.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace qm::test {

class FileWatch {
 public:
  struct Counts {
    int opens = 0;
    int replacements = 0;
  };

  explicit FileWatch(const std::filesystem::path& file)
      : name_(file.filename().string()), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 ||
        inotify_add_watch(fd_, file.parent_path().c_str(), IN_OPEN | IN_CLOSE | IN_MOVED_TO) < 0)
      throw std::runtime_error("cannot watch " + file.string() + ": " + std::strerror(errno));
  }
  ~FileWatch() { close(fd_); }
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // What happened to the file since the watch began or since the last call.
  Counts Take() {
    Counts counts;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;  // EAGAIN: nothing more queued
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->len > 0 && name_ == e->name) {
          if (e->mask & IN_OPEN) ++counts.opens;
          if (e->mask & IN_MOVED_TO) ++counts.replacements;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return counts;
  }

 private:
  std::string name_;
  int fd_;
};

}  // namespace qm::test
