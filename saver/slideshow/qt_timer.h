// platform::Timer on a Qt timer, for the show window: precise (so that 8 ms intervals hold) and
// keeping the contract of platform/timer.h, which the fake clock of the tests keeps too.
#pragma once

#include <QTimer>

#include <functional>
#include <utility>

#include "platform/timer.h"

namespace qm::saver {

class QtTimer final : public platform::Timer {
 public:
  // `on_timer` runs on the GUI thread at each tick; the timer starts off.
  QtTimer(std::function<void()> on_timer, int interval) : on_timer_(std::move(on_timer)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(false);
    timer_.setInterval(interval);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      if (on_timer_) on_timer_();
    });
  }
  QtTimer(const QtTimer&) = delete;
  QtTimer& operator=(const QtTimer&) = delete;

  // A running QTimer restarts when its interval is set.
  void SetInterval(int milliseconds) override { timer_.setInterval(milliseconds); }
  int Interval() const override { return timer_.interval(); }
  // start() would restart a running timer: switching on a timer that is on changes nothing.
  void SetEnabled(bool on) override {
    if (on && !timer_.isActive()) {
      timer_.start();
    } else if (!on) {
      timer_.stop();
    }
  }
  bool Enabled() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
  std::function<void()> on_timer_;
};

}  // namespace qm::saver
