// Scripted transitions for tests of the slide cycle: each runs a fixed number of steps at a fixed
// interval and logs when it started and stepped, on the fake clock.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "saver/slideshow/slide_cycle.h"
#include "tests/support/fake_clock.h"

namespace qm::test {

struct Event {
  enum Kind { kStart, kStep } kind;
  std::int64_t time;
  int tick;     // Timer1 ticks so far, this one included (0 = at the show's activation)
  int picture;  // for kStart; 0 for a frame of the user's own pictures
  friend bool operator==(const Event&, const Event&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << (e.kind == Event::kStart ? "start" : "step") << "(t=" << e.time
            << ", tick=" << e.tick << ", picture=" << e.picture << ")";
}

// Transitions of a fixed number of steps at a fixed interval. A start of a picture listed in
// `failing` throws, as composing an undecodable picture does; with `cut` the start leaves no
// effect running.
struct Script {
  int steps = 3;
  int interval = 40;
  bool cut = false;
  std::set<int> failing;

  std::vector<Event> events;
  std::vector<std::string> files;
  int remaining = 0;

  static int PictureOf(const std::string& file) {
    const std::string prefix = "l3jvbfr9a";
    const auto at = file.rfind(prefix);
    if (at == std::string::npos) return -1;
    return std::stoi(file.substr(at + prefix.size()));
  }

  saver::SlideCycle::Transitions Make(const FakeClock& clock, const FakeTimer& timer) {
    saver::SlideCycle::Transitions t;
    const auto begin = [this](transition::Engine& e) {
      if (cut) return;
      remaining = steps;
      e.timer1.SetInterval(interval);
      e.state.ActiveEffect = 13;
      e.state.EffectRunning = true;
    };
    t.start = [this, &clock, &timer, begin](transition::Engine& e, const std::string& file) {
      const int picture = PictureOf(file);
      files.push_back(file);
      if (failing.count(picture) != 0) throw std::runtime_error("undecodable");
      events.push_back({Event::kStart, clock.Now(), timer.Ticks(), picture});
      begin(e);
    };
    t.startOnFrame = [this, &clock, &timer, begin](transition::Engine& e) {
      events.push_back({Event::kStart, clock.Now(), timer.Ticks(), 0});
      begin(e);
    };
    t.step = [this, &clock, &timer](transition::Engine& e) {
      events.push_back({Event::kStep, clock.Now(), timer.Ticks(), 0});
      e.state.EffectRunning = --remaining > 0;
      if (!e.state.EffectRunning) e.state.ActiveEffect = 0;
    };
    return t;
  }

  std::vector<int> Pictures() const {
    std::vector<int> result;
    for (const auto& e : events) {
      if (e.kind == Event::kStart) result.push_back(e.picture);
    }
    return result;
  }
  int Starts() const { return static_cast<int>(Pictures().size()); }
};

}  // namespace qm::test
