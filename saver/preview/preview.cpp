// /p on X11: the preview animation in an X window of another program, through Xlib.
#include "saver/preview/preview.h"

#include <signal.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/linux/x11/foreign_window.h"

namespace qm::saver {

namespace {

using State = PreviewTarget::State;

// A termination signal only sets this flag; the preview loop looks at it once per pass.
volatile sig_atomic_t stopRequested = 0;
void RequestStop(int) {
  stopRequested = 1;
}

// The X window of /p, seen through platform::ForeignWindow; a termination signal counts as the
// window going away.
class XPreviewTarget : public PreviewTarget {
 public:
  explicit XPreviewTarget(platform::ForeignWindow& window) : window_(window) {}
  State Check() override {
    if (stopRequested) return State::kGone;
    switch (window_.Check()) {
      case platform::ForeignWindow::State::kViewable:
        return State::kViewable;
      case platform::ForeignWindow::State::kNotViewable:
        return State::kNotViewable;
      case platform::ForeignWindow::State::kGone:
        break;
    }
    return State::kGone;
  }
  void Draw(const platform::Surface& thumbnail) override { window_.Draw(thumbnail); }
  void ProcessEvents() override { window_.ProcessEvents(); }

 private:
  platform::ForeignWindow& window_;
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

int RunPreview(unsigned long window) {
  const std::unique_ptr<platform::ForeignWindow> foreign = platform::ForeignWindow::Open(window);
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
