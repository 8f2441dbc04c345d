// platform::Timer on a window timer of the system (SetTimer with a timer procedure), for the
// show's Win32 window. Its ticks come from whatever message loop the GUI thread runs: the
// program's own, a modal window's, the password dialog's.
//
// Keeps the contract of platform/timer.h; the system makes an interval of 0 ms (as any below
// USER_TIMER_MINIMUM) the shortest it has, 10 ms.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/timer.h"

namespace qm::saver {

class Win32Timer final : public platform::Timer {
 public:
  // `onTick` runs on the thread that made the timer, at each tick; the timer starts off.
  Win32Timer(std::function<void()> onTick, int interval);
  ~Win32Timer() override;
  Win32Timer(const Win32Timer&) = delete;
  Win32Timer& operator=(const Win32Timer&) = delete;

  void SetInterval(int milliseconds) override;
  int Interval() const override { return interval_; }
  void SetEnabled(bool on) override;
  bool Enabled() const override { return id_ != 0; }

  // The timer procedure's way back to the timer of a tick.
  static void Tick(std::uintptr_t id);

 private:
  void Start();
  void Stop();

  std::function<void()> onTick_;
  int interval_;
  std::uintptr_t id_ = 0;  // the system's timer; 0 while off
  bool inTick_ = false;
};

}  // namespace qm::saver
