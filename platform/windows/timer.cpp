// The system's thread timers, each found again by its id when its WM_TIMER is dispatched.
#include "saver/slideshow/win32/win32_timer.h"

#include <windows.h>

#include <map>
#include <set>
#include <utility>

namespace qm::saver {

namespace {

// The running timers by the system's id. Only the GUI thread touches it.
std::map<std::uintptr_t, Win32Timer*>& Running() {
  static std::map<std::uintptr_t, Win32Timer*> timers;
  return timers;
}

// Every timer that exists, running or not: a tick's handler may destroy its own timer.
std::set<Win32Timer*>& Alive() {
  static std::set<Win32Timer*> timers;
  return timers;
}

void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  Win32Timer::Tick(id);
}

}  // namespace

Win32Timer::Win32Timer(std::function<void()> onTick, int interval)
    : onTick_(std::move(onTick)), interval_(interval) {
  Alive().insert(this);
}

Win32Timer::~Win32Timer() {
  Stop();
  Alive().erase(this);
}

void Win32Timer::Start() {
  const UINT ms = interval_ > 0 ? static_cast<UINT>(interval_) : USER_TIMER_MINIMUM;
  id_ = SetTimer(nullptr, 0, ms, &TimerProc);
  if (id_ != 0) Running()[id_] = this;
}

void Win32Timer::Stop() {
  if (id_ == 0) return;
  KillTimer(nullptr, id_);
  Running().erase(id_);
  id_ = 0;
}

void Win32Timer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  // A running timer restarts its interval now.
  if (id_ != 0) {
    Stop();
    Start();
  }
}

void Win32Timer::SetEnabled(bool on) {
  if (on && id_ == 0)
    Start();
  else if (!on)
    Stop();
}

void Win32Timer::Tick(std::uintptr_t id) {
  const auto it = Running().find(id);
  if (it == Running().end()) return;  // stopped, its last WM_TIMER still queued
  Win32Timer& timer = *it->second;
  // A handler that runs a message loop of its own (a dialog) must not see its timer again.
  if (timer.inTick_ || !timer.onTick_) return;
  timer.inTick_ = true;
  // The handler may switch the timer off and on (a new id) or destroy it.
  const std::function<void()> handler = timer.onTick_;
  handler();
  if (Alive().contains(&timer)) timer.inTick_ = false;
}

}  // namespace qm::saver
