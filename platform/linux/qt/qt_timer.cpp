// The show's timers (platform/timer.h) on Qt timers: precise (so that 8 ms intervals hold) and
// keeping the contract of platform/timer.h, which the fake clock of the tests keeps too.
//
// With QUILLMOOR_TRACE_TIMERS set in the environment, a named timer writes one line per tick to
// the show's trace (stderr): its interval and how late the tick came against it, counted from the
// moment the interval began: switched on, a new interval set, or the tick before.
#include "platform/timer.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/trace_log.h"

namespace qm::platform {

namespace {

class QtTimer final : public Timer {
 public:
  // `on_timer` runs on the GUI thread at each tick; the timer starts off.
  QtTimer(std::function<void()> on_timer, int interval, std::string trace_name = {})
      : on_timer_(std::move(on_timer)), trace_name_(std::move(trace_name)) {
    tracing_ = !trace_name_.empty() && qEnvironmentVariableIsSet("QUILLMOOR_TRACE_TIMERS");
    if (tracing_) clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(false);
    timer_.setInterval(interval);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      if (tracing_) Trace();
      if (on_timer_) on_timer_();
    });
  }
  QtTimer(const QtTimer&) = delete;
  QtTimer& operator=(const QtTimer&) = delete;

  // A running QTimer restarts when its interval is set.
  void SetInterval(int milliseconds) override {
    timer_.setInterval(milliseconds);
    if (tracing_ && timer_.isActive()) IntervalBegins();
  }
  int Interval() const override { return timer_.interval(); }
  // start() would restart a running timer: switching on a timer that is on changes nothing.
  void SetEnabled(bool on) override {
    if (on && !timer_.isActive()) {
      timer_.start();
      if (tracing_) IntervalBegins();
    } else if (!on) {
      timer_.stop();
    }
  }
  bool Enabled() const override { return timer_.isActive(); }

 private:
  void IntervalBegins() { due_ns_ = clock_.nsecsElapsed() + qint64{timer_.interval()} * 1000000; }

  void Trace() {
    const qint64 now = clock_.nsecsElapsed();
    // In whole microseconds: formatting a double costs more than the tick it describes.
    const qint64 lateUs = (now - due_ns_) / 1000;
    const qint64 absUs = lateUs < 0 ? -lateUs : lateUs;
    TraceLog::Instance().Line("quillmoor: timer %s interval %d ms late %s%lld.%03lld ms",
                              trace_name_.c_str(), timer_.interval(), lateUs < 0 ? "-" : "",
                              static_cast<long long>(absUs / 1000),
                              static_cast<long long>(absUs % 1000));
    // A timer left on is due an interval after this tick was; after a delay of more than an
    // interval, an interval after now (as Qt reschedules it).
    const qint64 interval = qint64{timer_.interval()} * 1000000;
    due_ns_ += interval;
    if (due_ns_ < now) due_ns_ = now + interval;
  }

  QTimer timer_;
  std::function<void()> on_timer_;
  std::string trace_name_;
  bool tracing_ = false;
  QElapsedTimer clock_;
  qint64 due_ns_ = 0;
};

}  // namespace

std::unique_ptr<Timer> CreateTimer(std::function<void()> onTick, int interval,
                                   std::string traceName) {
  return std::make_unique<QtTimer>(std::move(onTick), interval, std::move(traceName));
}

}  // namespace qm::platform
