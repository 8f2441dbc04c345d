// The worker's thread: it waits until a frame is wanted, prepares it without holding the lock,
// and hands it over under the lock. The lock is only ever held for a few moves of surfaces (no
// allocation, no freeing, no file), so the GUI thread's calls wait for nothing that matters.
#include "saver/slideshow/picture_worker.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "platform/picture.h"

namespace qm::saver {

void PictureWorker::LogToStderr(const std::string& line) {
  std::fprintf(stderr, "quillmoor: %s\n", line.c_str());
}

PictureWorker::PictureWorker(std::filesystem::path folder, FrameRequest request,
                             std::unique_ptr<platform::Random> random)
    : PictureWorker(std::move(folder), request, std::move(random), Options{}) {}

PictureWorker::PictureWorker(std::filesystem::path folder, FrameRequest request,
                             std::unique_ptr<platform::Random> random, Options options)
    : options_(std::move(options)),
      random_(std::move(random)),
      folder_(std::move(folder), *random_),
      request_(request),
      thread_([this] { Run(); }) {}

PictureWorker::~PictureWorker() {
  {
    std::lock_guard lock(mutex_);
    state_ = State::Stopping;
    job_.request_stop();
  }
  changed_.notify_all();
  thread_.join();
}

std::optional<PictureWorker::Taken> PictureWorker::TakeFrame(platform::Surface& frame) {
  platform::Surface dropped;  // freed after the lock
  std::unique_lock lock(mutex_);
  if (state_ != State::Ready) return std::nullopt;
  std::swap(frame, ready_);    // ready_: the show's old frame
  std::swap(spare_, ready_);   // kept to make the next frame in
  std::swap(dropped, ready_);  // whatever spare there was (none, as a rule)
  Taken taken = std::move(readyTaken_);
  state_ = State::Wanted;
  lock.unlock();
  changed_.notify_all();
  return taken;
}

bool PictureWorker::NoPictures() const {
  std::lock_guard lock(mutex_);
  return state_ == State::NoPictures;
}

bool PictureWorker::WaitUntilSettled(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(
      lock, bound, [this] { return state_ == State::Ready || state_ == State::NoPictures; });
}

void PictureWorker::SetRequest(const FrameRequest& request) {
  platform::Surface dropped;  // freed after the lock
  {
    std::lock_guard lock(mutex_);
    if (request == request_) return;
    request_ = request;
    if (state_ == State::Preparing) {
      job_.request_stop();
    } else if (state_ == State::Ready) {
      again_ = readyTaken_.path;
      std::swap(dropped, spare_);
      std::swap(spare_, ready_);
      state_ = State::Wanted;
    }
  }
  changed_.notify_all();
}

std::optional<PictureWorker::Taken> PictureWorker::PrepareNext(
    const FrameRequest& request, std::optional<std::string>& candidate, platform::Surface& frame,
    std::stop_token stop) {
  for (;;) {
    if (stop.stop_requested()) return std::nullopt;
    if (!candidate) {
      const auto next = folder_.Next(stop);
      if (!next) return std::nullopt;
      candidate = next->string();
    }
    try {
      const Rect placed = options_.prepare(*candidate, request, *random_, frame, stop);
      return Taken{*candidate, placed};
    } catch (const std::exception& e) {
      if (stop.stop_requested()) return std::nullopt;
      options_.log(e.what());
      folder_.Refuse(*candidate);
    }
    candidate.reset();
  }
}

std::string PictureWorker::NothingToShowMessage() const {
  const std::string where = "\"" + folder_.Root().string() + "\"";
  const char* fallback = "; showing the embedded photographs";
  if (!folder_.RootReadable()) return "the picture folder " + where + " cannot be read" + fallback;
  if (!folder_.HadPictureFiles())
    return "the picture folder " + where + " holds no picture" + fallback;
  return "no picture in the folder " + where + " can be shown" + fallback;
}

void PictureWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return state_ == State::Wanted || state_ == State::Stopping; });
    if (state_ == State::Stopping) return;

    state_ = State::Preparing;
    job_ = std::stop_source();
    const std::stop_token stop = job_.get_token();
    const FrameRequest request = request_;
    std::optional<std::string> candidate = std::exchange(again_, std::nullopt);
    platform::Surface frame = std::move(spare_);
    spare_ = platform::Surface();
    lock.unlock();

    std::optional<Taken> taken = PrepareNext(request, candidate, frame, stop);
    const std::string nothing = taken || stop.stop_requested() ? "" : NothingToShowMessage();
    if (!nothing.empty()) options_.log(nothing);

    lock.lock();
    if (state_ == State::Stopping) return;
    if (stop.stop_requested() || !(request == request_)) {
      // The request changed under way: the same picture again, for the new request.
      again_ = taken ? std::optional<std::string>(taken->path) : candidate;
      spare_ = std::move(frame);
      state_ = State::Wanted;
      continue;
    }
    if (taken) {
      ready_ = std::move(frame);
      readyTaken_ = std::move(*taken);
      state_ = State::Ready;
    } else {
      state_ = State::NoPictures;
    }
    lock.unlock();
    changed_.notify_all();
    lock.lock();
  }
}

}  // namespace qm::saver
