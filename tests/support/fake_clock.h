// A fake clock and timers for tests of timer-driven logic (platform::Timer).
//
// Time moves only when the test says so: Advance(ms) runs every tick that falls due up to the
// new time, in time order (equal times in the order they were scheduled), and each handler sees
// Now() equal to its tick's time. The timers keep the contract of platform/timer.h: switching a
// timer on schedules its first tick one interval from now; a 0 ms timer fires at the clock's
// next step, once per step while it stays on; a tick that leaves its timer on and untouched
// schedules the next one an interval later. A runaway (a 0 ms timer that never lets go) ends in
// std::runtime_error after a bounded number of ticks instead of hanging the test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/timer.h"

namespace qm::test {

class FakeTimer;

class FakeClock {
 public:
  static constexpr int kMaxTicksPerCall = 1'000'000;

  std::int64_t Now() const { return now_; }

  // Runs every tick due up to Now() + ms, then stands at that time.
  void Advance(std::int64_t ms) {
    const std::int64_t until = now_ + ms;
    int ticks = 0;
    while (RunNextTick(until)) {
      if (++ticks > kMaxTicksPerCall) throw std::runtime_error("FakeClock: timers never settle");
    }
    now_ = until;
  }

  // Moves to the earliest tick due at or before `limit` and runs it. False when there is none
  // (the time stays where it was).
  inline bool RunNextTick(std::int64_t limit = std::numeric_limits<std::int64_t>::max());

  // The time of the next tick, or -1 when no timer is on.
  inline std::int64_t NextDue() const;

 private:
  friend class FakeTimer;
  std::int64_t now_ = 0;
  std::uint64_t sequence_ = 0;
  std::vector<FakeTimer*> timers_;
};

class FakeTimer final : public platform::Timer {
 public:
  explicit FakeTimer(FakeClock& clock, std::function<void()> on_timer = {}, int interval = 0)
      : clock_(clock), on_timer_(std::move(on_timer)), interval_(interval) {
    clock_.timers_.push_back(this);
  }
  ~FakeTimer() override {
    auto& v = clock_.timers_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  FakeTimer(const FakeTimer&) = delete;
  FakeTimer& operator=(const FakeTimer&) = delete;

  void SetOnTimer(std::function<void()> on_timer) { on_timer_ = std::move(on_timer); }

  void SetInterval(int milliseconds) override {
    interval_ = milliseconds;
    if (enabled_) Schedule(clock_.now_ + interval_);
  }
  int Interval() const override { return interval_; }
  void SetEnabled(bool on) override {
    if (on && !enabled_) {
      enabled_ = true;
      Schedule(clock_.now_ + interval_);
    } else if (!on) {
      enabled_ = false;
      ++generation_;
    }
  }
  bool Enabled() const override { return enabled_; }

  std::int64_t Due() const { return due_; }
  int Ticks() const { return ticks_; }

 private:
  friend class FakeClock;

  void Schedule(std::int64_t due) {
    due_ = due;
    order_ = clock_.sequence_++;
    ++generation_;
  }

  void Fire() {
    ++ticks_;
    const std::uint64_t generation = generation_;
    if (on_timer_) {
      auto handler = on_timer_;
      handler();
    }
    // A handler that switched the timer off and on again, or changed its interval, has already
    // scheduled the next tick from the moment it did so.
    if (enabled_ && generation == generation_) Schedule(due_ + interval_);
  }

  FakeClock& clock_;
  std::function<void()> on_timer_;
  int interval_ = 0;
  bool enabled_ = false;
  std::int64_t due_ = 0;
  std::uint64_t order_ = 0;
  std::uint64_t generation_ = 0;
  int ticks_ = 0;
};

bool FakeClock::RunNextTick(std::int64_t limit) {
  FakeTimer* next = nullptr;
  for (FakeTimer* t : timers_) {
    if (!t->enabled_ || t->due_ > limit) continue;
    if (next == nullptr || t->due_ < next->due_ ||
        (t->due_ == next->due_ && t->order_ < next->order_)) {
      next = t;
    }
  }
  if (next == nullptr) return false;
  now_ = std::max(now_, next->due_);
  next->Fire();
  return true;
}

std::int64_t FakeClock::NextDue() const {
  std::int64_t due = -1;
  for (const FakeTimer* t : timers_) {
    if (t->enabled_ && (due < 0 || t->due_ < due)) due = t->due_;
  }
  return due;
}

}  // namespace qm::test
