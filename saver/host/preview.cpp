#include "saver/host/preview.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/bmp.h"
#include "saver/host/foreign_window.h"
#include "saver/settings/paths.h"
#include "saver/slideshow/media.h"

namespace qm::saver {

namespace {

using State = PreviewTarget::State;

// Waits for the target to become viewable; false when it is gone or never shows up.
bool WaitUntilViewable(PreviewTarget& target, const std::function<void()>& sleep) {
  for (int check = 0;; ++check) {
    const State s = target.Check();
    if (s == State::kViewable) return true;
    if (s == State::kGone || check >= kAppearChecks) return false;
    sleep();
    target.ProcessEvents();
  }
}

// A termination signal only sets this flag; the preview loop looks at it once per pass.
volatile sig_atomic_t stopRequested = 0;
void RequestStop(int) {
  stopRequested = 1;
}

// The X window of /p, seen through ForeignWindow; a termination signal counts as the window
// going away.
class XPreviewTarget : public PreviewTarget {
 public:
  explicit XPreviewTarget(ForeignWindow& window) : window_(window) {}
  State Check() override {
    if (stopRequested) return State::kGone;
    switch (window_.Check()) {
      case ForeignWindow::State::kViewable:
        return State::kViewable;
      case ForeignWindow::State::kNotViewable:
        return State::kNotViewable;
      case ForeignWindow::State::kGone:
        break;
    }
    return State::kGone;
  }
  void Draw(const platform::Surface& thumbnail) override { window_.Draw(thumbnail); }
  void ProcessEvents() override { window_.ProcessEvents(); }

 private:
  ForeignWindow& window_;
};

// SIGTERM, SIGINT and SIGHUP set the stop flag while the preview runs; the previous handlers
// come back afterwards.
class StopOnSignals {
 public:
  StopOnSignals() {
    stopRequested = 0;
    struct sigaction sa {};
    sa.sa_handler = &RequestStop;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &sa, &saved_[i]);
  }
  ~StopOnSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  }
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

 private:
  static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
  std::array<struct sigaction, 3> saved_{};
};

}  // namespace

platform::Surface LoadThumbnail(int n) {
  const std::string folder = GetTempDirectory();
  const std::string path = folder + kPreviewFileName;
  platform::Surface thumbnail;
  try {
    ExtractResourceToFile("MINI" + std::to_string(n), path, "BMP");
    platform::LoadBmpFile(path, thumbnail);
  } catch (const std::exception& e) {
    // Whatever was written must not stay behind.
    std::remove(path.c_str());
    throw std::runtime_error("cannot load the thumbnail " + path + ": " + e.what());
  }
  if (chdir(folder.c_str()) != 0) {
    const int err = errno;
    std::remove(path.c_str());
    throw std::runtime_error("cannot make " + folder +
                             " the current folder: " + std::strerror(err));
  }
  std::remove(kPreviewFileName);  // a failed deletion goes unnoticed
  return thumbnail;
}

void RunPreviewAnimation(PreviewTarget& target, const std::function<platform::Surface(int)>& load,
                         const std::function<void()>& sleep) {
  if (!WaitUntilViewable(target, sleep)) return;
  int frame = 1;
  int pass = 1;
  target.Draw(load(frame));
  while (target.Check() == State::kViewable) {
    if (++pass > kPassesPerThumbnail) {
      pass = 1;
      frame = frame % kPreviewThumbnails + 1;
      target.Draw(load(frame));
    }
    sleep();
    target.ProcessEvents();
  }
}

int RunPreview(unsigned long window) {
  const std::unique_ptr<ForeignWindow> foreign = ForeignWindow::Open(window);
  if (!foreign) {
    const char* name = std::getenv("DISPLAY");
    throw std::runtime_error(std::string("cannot open the X display '") + (name ? name : "") + "'");
  }
  const StopOnSignals stopOnSignals;
  XPreviewTarget target(*foreign);
  RunPreviewAnimation(target, &LoadThumbnail,
                      [] { std::this_thread::sleep_for(std::chrono::milliseconds(kPassSleepMs)); });
  return 0;
}

}  // namespace qm::saver
