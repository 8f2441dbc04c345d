// The counter's thread: it waits for an ask, for the quiet moment after it, counts without the
// lock, and keeps the answer only when no other folder was asked for meanwhile. It sees a stop
// only through the count's stop token, never through a std::stop_callback (see picture_worker.h
// for why not on the Windows builds).
#include "saver/setup/folder_count.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

#include "platform/path_name.h"

namespace qm::saver {

using Clock = std::chrono::steady_clock;

FolderCount CountPictures(const std::string& folder, std::stop_token stop) {
  const FolderScan scan = ScanPictureFolder(platform::PathFromName(folder), stop);
  return {folder, scan.root, scan.pictures.Size(), scan.cut};
}

struct FolderCounter::Shared {
  Shared(std::chrono::milliseconds q, Count c) : quiet(q), count(std::move(c)) {}
  void Run();

  const std::chrono::milliseconds quiet;
  const Count count;
  std::mutex mutex;
  std::condition_variable changed;
  std::string folder;
  std::uint64_t asked = 0;  // the number of the last ask
  Clock::time_point askedAt;
  bool urgent = false;  // the last ask is waited for: no quiet moment
  std::optional<FolderCount> answer;
  std::uint64_t answerOf = 0;
  bool taken = false;
  std::stop_source job;  // stops the count under way
  bool ending = false;
  bool finished = false;
};

void FolderCounter::Shared::Run() {
  std::unique_lock lock(mutex);
  std::uint64_t done = 0;
  for (;;) {
    changed.wait(lock, [&] { return ending || asked != done; });
    if (ending) break;
    while (!ending && !urgent && Clock::now() < askedAt + quiet)
      changed.wait_until(lock, askedAt + quiet);
    if (ending) break;
    const std::uint64_t number = asked;
    const std::string name = folder;
    if (name.empty()) {
      done = number;
      continue;
    }
    job = std::stop_source();
    const std::stop_token stop = job.get_token();
    lock.unlock();
    FolderCount result = count(name, stop);
    lock.lock();
    done = number;
    if (number == asked && !stop.stop_requested()) {
      answer = std::move(result);
      answerOf = number;
      taken = false;
      changed.notify_all();
    }
  }
  finished = true;
  changed.notify_all();
}

FolderCounter::FolderCounter(std::chrono::milliseconds quiet, Count count)
    : shared_(std::make_shared<Shared>(quiet, std::move(count))) {}

FolderCounter::~FolderCounter() {
  Stop();
}

bool FolderCounter::Ask(const std::string& folder, bool again) {
  Shared& s = *shared_;
  {
    std::lock_guard lock(s.mutex);
    if (s.ending) return false;
    if (!again && s.asked != 0 && folder == s.folder) return false;
    s.folder = folder;
    ++s.asked;
    s.askedAt = Clock::now();
    s.urgent = false;
    s.job.request_stop();
  }
  // Started at the first folder asked for: most dialogs never count anything.
  if (!thread_.joinable() && !folder.empty())
    thread_ = std::thread([shared = shared_] { shared->Run(); });
  s.changed.notify_all();
  return !folder.empty();
}

std::optional<FolderCount> FolderCounter::Take() {
  Shared& s = *shared_;
  std::lock_guard lock(s.mutex);
  if (!s.answer || s.answerOf != s.asked || s.taken) return std::nullopt;
  s.taken = true;
  return s.answer;
}

std::optional<FolderCount> FolderCounter::Wait(std::chrono::milliseconds bound) {
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  if (s.asked == 0 || s.folder.empty() || s.ending) return std::nullopt;
  s.urgent = true;
  s.changed.notify_all();
  const bool came = s.changed.wait_for(
      lock, bound, [&] { return (s.answer && s.answerOf == s.asked) || s.ending; });
  if (!came || !s.answer || s.answerOf != s.asked) return std::nullopt;
  return s.answer;
}

void FolderCounter::Stop() {
  if (!thread_.joinable()) {
    std::lock_guard lock(shared_->mutex);
    shared_->ending = true;
    return;
  }
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  s.ending = true;
  s.job.request_stop();
  s.changed.notify_all();
  const bool ended = s.changed.wait_for(lock, kStopBound, [&] { return s.finished; });
  lock.unlock();
  if (ended) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

}  // namespace qm::saver
