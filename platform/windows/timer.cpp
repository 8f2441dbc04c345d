// The show's timers (platform/timer.h) on the system's thread timers (SetTimer with a timer
// procedure), each found again by its id when its WM_TIMER is dispatched. Their ticks come from
// whatever message loop the GUI thread runs: the program's own, a modal window's, the password
// dialog's. The system makes an interval of 0 ms (as any below USER_TIMER_MINIMUM) the shortest
// it has, 10 ms.
//
// With QUILLMOOR_TRACE_TIMERS set in the environment, a named timer writes one line per tick to
// the show's trace (stderr), as the Linux timers do.
#include "platform/timer.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "platform/trace_log.h"

namespace qm::platform {

namespace {

class Win32Timer;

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

class Win32Timer final : public Timer {
 public:
  // `onTick` runs on the thread that made the timer, at each tick; the timer starts off.
  Win32Timer(std::function<void()> onTick, int interval, std::string traceName)
      : onTick_(std::move(onTick)), interval_(interval), traceName_(std::move(traceName)) {
    tracing_ = !traceName_.empty() && std::getenv("QUILLMOOR_TRACE_TIMERS") != nullptr;
    Alive().insert(this);
  }
  ~Win32Timer() override {
    Stop();
    Alive().erase(this);
  }
  Win32Timer(const Win32Timer&) = delete;
  Win32Timer& operator=(const Win32Timer&) = delete;

  void SetInterval(int milliseconds) override {
    interval_ = milliseconds;
    // A running timer restarts its interval now.
    if (id_ != 0) {
      Stop();
      Start();
    }
  }
  int Interval() const override { return interval_; }
  void SetEnabled(bool on) override {
    if (on && id_ == 0)
      Start();
    else if (!on)
      Stop();
  }
  bool Enabled() const override { return id_ != 0; }

  // The timer procedure's way back to the timer of a tick.
  static void Tick(std::uintptr_t id) {
    const auto it = Running().find(id);
    if (it == Running().end()) return;  // stopped, its last WM_TIMER still queued
    Win32Timer& timer = *it->second;
    // A handler that runs a message loop of its own (a dialog) must not see its timer again.
    if (timer.inTick_ || !timer.onTick_) return;
    if (timer.tracing_) timer.Trace();
    timer.inTick_ = true;
    // The handler may switch the timer off and on (a new id) or destroy it.
    const std::function<void()> handler = timer.onTick_;
    handler();
    if (Alive().contains(&timer)) timer.inTick_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;

  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) { Tick(id); }

  void Start() {
    const UINT ms = interval_ > 0 ? static_cast<UINT>(interval_) : USER_TIMER_MINIMUM;
    id_ = SetTimer(nullptr, 0, ms, &TimerProc);
    if (id_ != 0) Running()[id_] = this;
    due_ = Clock::now() + std::chrono::milliseconds(interval_);
  }

  void Stop() {
    if (id_ == 0) return;
    KillTimer(nullptr, id_);
    Running().erase(id_);
    id_ = 0;
  }

  // How late the tick came against the moment its interval began: switched on, a new interval
  // set, or the tick before.
  void Trace() {
    const Clock::time_point now = Clock::now();
    const long long lateUs =
        std::chrono::duration_cast<std::chrono::microseconds>(now - due_).count();
    const long long absUs = lateUs < 0 ? -lateUs : lateUs;
    TraceLog::Instance().Line("quillmoor: timer %s interval %d ms late %s%lld.%03lld ms",
                              traceName_.c_str(), interval_, lateUs < 0 ? "-" : "", absUs / 1000,
                              absUs % 1000);
    const auto interval = std::chrono::milliseconds(interval_);
    due_ += interval;
    if (due_ < now) due_ = now + interval;
  }

  std::function<void()> onTick_;
  int interval_;
  std::string traceName_;
  bool tracing_ = false;
  std::uintptr_t id_ = 0;  // the system's timer; 0 while off
  bool inTick_ = false;
  Clock::time_point due_{};
};

}  // namespace

std::unique_ptr<Timer> CreateTimer(std::function<void()> onTick, int interval,
                                   std::string traceName) {
  return std::make_unique<Win32Timer>(std::move(onTick), interval, std::move(traceName));
}

}  // namespace qm::platform
