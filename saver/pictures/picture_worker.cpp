// The worker's thread: it waits until a frame is wanted, prepares it without holding the lock,
// and hands it over under the lock. The lock is only ever held for a few moves of surfaces (no
// allocation, no freeing, no file), so the GUI thread's calls wait for nothing that matters.
#include "saver/pictures/picture_worker.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>

#include "platform/path_name.h"
#include "platform/picture.h"
#include "platform/thread_priority.h"

namespace qm::saver {

struct PictureWorker::Core {
  enum class State { Wanted, Preparing, Ready, NoPictures, Stopping };

  Core(std::filesystem::path folder, FrameRequest first, std::unique_ptr<platform::Random> r,
       Options o)
      : options(std::move(o)),
        random(std::move(r)),
        pictures(std::move(folder), *random),
        request(first) {}

  void Run();
  // Makes the next frame into `frame`: of `candidate` when given, else of the folder's next
  // pictures until one can be shown. On a stop `candidate` names the picture under way.
  std::optional<Taken> PrepareNext(const FrameRequest& request,
                                   std::optional<std::string>& candidate, platform::Surface& frame,
                                   std::stop_token stop);
  std::string NothingToShowMessage() const;
  // One line for the refusals of the round that were not told one by one.
  void SayUntoldRefusals();

  const Options options;
  const std::unique_ptr<platform::Random> random;
  PictureFolder pictures;  // the thread's only
  // The first few refusals of a round are told one line each, the rest summed up in one.
  static constexpr int kToldRefusals = 5;
  int refusalsThisRound = 0;  // the thread's only
  long untoldRefusals = 0;    // the thread's only

  std::mutex mutex;
  std::condition_variable changed;
  State state = State::Wanted;
  FrameRequest request;
  std::stop_source job;              // stops the preparation under way
  std::optional<std::string> again;  // the picture to prepare again after a change of request
  platform::Surface ready;           // the frame ready to take
  Taken readyTaken;
  platform::Surface spare;  // the show's old frame, reused for the next one
  bool finished = false;    // the thread has left Run
};

void PictureWorker::LogToStderr(const std::string& line) {
  std::fprintf(stderr, "quillmoor: %s\n", line.c_str());
}

PictureWorker::PictureWorker(std::filesystem::path folder, FrameRequest request,
                             std::unique_ptr<platform::Random> random)
    : PictureWorker(std::move(folder), request, std::move(random), Options{}) {}

PictureWorker::PictureWorker(std::filesystem::path folder, FrameRequest request,
                             std::unique_ptr<platform::Random> random, Options options)
    : core_(std::make_shared<Core>(std::move(folder), request, std::move(random),
                                   std::move(options))),
      thread_([core = core_] {
        // A decode competing with the GUI thread for a core would make its ticks late.
        platform::LowerThisThreadPriority();
        core->Run();
        std::lock_guard lock(core->mutex);
        core->finished = true;
        core->changed.notify_all();
      }) {}

PictureWorker::~PictureWorker() {
  std::unique_lock lock(core_->mutex);
  core_->state = Core::State::Stopping;
  core_->job.request_stop();
  core_->changed.notify_all();
  const bool ended =
      core_->changed.wait_for(lock, core_->options.stopBound, [this] { return core_->finished; });
  lock.unlock();
  if (ended) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

std::optional<PictureWorker::Taken> PictureWorker::TakeFrame(platform::Surface& frame) {
  platform::Surface dropped;  // freed after the lock
  Core& c = *core_;
  std::unique_lock lock(c.mutex);
  if (c.state != Core::State::Ready) return std::nullopt;
  std::swap(frame, c.ready);    // ready: the show's old frame
  std::swap(c.spare, c.ready);  // kept to make the next frame in
  std::swap(dropped, c.ready);  // whatever spare there was (none, as a rule)
  Taken taken = std::move(c.readyTaken);
  c.state = Core::State::Wanted;
  lock.unlock();
  c.changed.notify_all();
  return taken;
}

bool PictureWorker::NoPictures() const {
  std::lock_guard lock(core_->mutex);
  return core_->state == Core::State::NoPictures;
}

bool PictureWorker::WaitUntilSettled(std::chrono::milliseconds bound) {
  Core& c = *core_;
  std::unique_lock lock(c.mutex);
  return c.changed.wait_for(lock, bound, [&c] {
    return c.state == Core::State::Ready || c.state == Core::State::NoPictures;
  });
}

void PictureWorker::SetRequest(const FrameRequest& request) {
  platform::Surface dropped;  // freed after the lock
  Core& c = *core_;
  {
    std::lock_guard lock(c.mutex);
    if (request == c.request) return;
    c.request = request;
    if (c.state == Core::State::Preparing) {
      c.job.request_stop();
    } else if (c.state == Core::State::Ready) {
      c.again = c.readyTaken.path;
      std::swap(dropped, c.spare);
      std::swap(c.spare, c.ready);
      c.state = Core::State::Wanted;
    }
  }
  c.changed.notify_all();
}

std::optional<PictureWorker::Taken> PictureWorker::Core::PrepareNext(
    const FrameRequest& wanted, std::optional<std::string>& candidate, platform::Surface& frame,
    std::stop_token stop) {
  for (;;) {
    if (stop.stop_requested()) return std::nullopt;
    if (!candidate) {
      const std::size_t round = pictures.Rounds();
      candidate = pictures.Next(stop);
      // The refusals of the round that ended are summed up before the next round's are told.
      if (pictures.Rounds() != round) SayUntoldRefusals();
      if (!candidate) return std::nullopt;
    }
    try {
      const Rect placed = options.prepare(*candidate, wanted, *random, frame, stop);
      return Taken{*candidate, placed};
    } catch (const std::exception& e) {
      if (stop.stop_requested()) return std::nullopt;
      if (++refusalsThisRound <= kToldRefusals) {
        options.log(e.what());
      } else {
        ++untoldRefusals;
      }
      pictures.Refuse(*candidate);
    }
    candidate.reset();
  }
}

void PictureWorker::Core::SayUntoldRefusals() {
  if (untoldRefusals > 0) {
    options.log(std::to_string(untoldRefusals) + " more " +
                (untoldRefusals == 1 ? "file" : "files") + " in \"" +
                platform::NameOfPath(pictures.Root()) +
                "\" cannot be shown either; each is left out until it changes");
  }
  untoldRefusals = 0;
  refusalsThisRound = 0;
}

std::string PictureWorker::Core::NothingToShowMessage() const {
  const std::string where = "\"" + platform::NameOfPath(pictures.Root()) + "\"";
  const char* fallback = "; showing the embedded photographs";
  switch (pictures.State()) {
    case RootState::kMissing:
      return "the picture folder " + where + " does not exist" + fallback;
    case RootState::kNotAFolder:
      return "the picture folder " + where + " is not a folder" + fallback;
    case RootState::kUnreadable:
      return "the picture folder " + where + " cannot be read" + fallback;
    case RootState::kReadable:
      break;
  }
  if (!pictures.HadPictureFiles())
    return "the picture folder " + where + " holds no picture" + fallback;
  return "no picture in the folder " + where + " can be shown" + fallback;
}

void PictureWorker::Core::Run() {
  std::unique_lock lock(mutex);
  for (;;) {
    changed.wait(lock, [this] { return state == State::Wanted || state == State::Stopping; });
    if (state == State::Stopping) {
      lock.unlock();
      SayUntoldRefusals();
      return;
    }

    state = State::Preparing;
    job = std::stop_source();
    const std::stop_token stop = job.get_token();
    const FrameRequest wanted = request;
    std::optional<std::string> candidate = std::exchange(again, std::nullopt);
    platform::Surface frame = std::move(spare);
    spare = platform::Surface();
    lock.unlock();

    std::optional<Taken> taken = PrepareNext(wanted, candidate, frame, stop);
    if (!taken && !stop.stop_requested()) {
      SayUntoldRefusals();
      options.log(NothingToShowMessage());
    }

    lock.lock();
    if (state == State::Stopping) {
      lock.unlock();
      SayUntoldRefusals();
      return;
    }
    if (stop.stop_requested() || !(wanted == request)) {
      // The request changed under way: the same picture again, for the new request.
      again = taken ? std::optional<std::string>(taken->path) : candidate;
      spare = std::move(frame);
      state = State::Wanted;
      continue;
    }
    if (taken) {
      ready = std::move(frame);
      readyTaken = std::move(*taken);
      state = State::Ready;
    } else {
      state = State::NoPictures;
    }
    changed.notify_all();
  }
}

}  // namespace qm::saver
