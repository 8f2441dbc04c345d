// A repeating timer as the show's logic sees it. The window gives it the platform's timer
// (CreateTimer); tests give it a fake clock. Switching it on (re)starts its interval from that
// moment.
//
// Contract of every implementation:
//  - SetEnabled(true) on a timer that is off starts its interval now; on a timer that is on it
//    changes nothing. SetInterval on a running timer restarts the interval now.
//  - An interval of 0 ms fires at the next turn of the event loop (a Qt timer of 0 ms, the fake
//    clock's next step), never inside the call that switched it on; it then keeps firing once
//    per turn while it stays on.
//  - Ticks never nest: the handler runs to its end before the next tick of the same timer.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qm::platform {

class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetInterval(int milliseconds) = 0;
  virtual int Interval() const = 0;
  virtual void SetEnabled(bool on) = 0;
  virtual bool Enabled() const = 0;
};

// The platform's timer on the event loop of the calling (GUI) thread: `onTick` runs there at each
// tick; the timer starts off. With a `traceName` and QUILLMOOR_TRACE_TIMERS set in the
// environment, each tick writes its interval and how late it came to the trace (trace_log.h).
std::unique_ptr<Timer> CreateTimer(std::function<void()> onTick, int interval,
                                   std::string traceName = {});

}  // namespace qm::platform
