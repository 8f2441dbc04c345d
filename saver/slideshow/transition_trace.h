// What each transition cost the engine, for the show's trace (QUILLMOOR_TRACE_TIMERS): at the end
// of each transition, the engine's own CPU time over it (its ticks' time less what presenting
// their pixels cost: composing the frame, the steps, the flag) and the CPU time of the whole
// process so far, so that the window's cost can be told from the effects'. The show keeps
// one and tells it when a tick starts, when the tick hands its pixels over, and when it is done.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qm::saver {

// One transition's end.
struct TransitionCost {
  int effect = 0;  // the effect that ended
  // The engine's own CPU time since the end of the transition before (the ticks between two
  // transitions, the flag's in a pause, count towards the next).
  double engineMs = 0;
  double processMs = 0;  // the process's CPU time so far
};

// The trace's line for it.
std::string TransitionLine(const TransitionCost& cost);

class TransitionTrace {
 public:
  // CPU time in ms: the GUI thread's (the ticks run there) and the whole process's.
  struct Clocks {
    std::function<double()> threadMs;
    std::function<double()> processMs;
  };
  // On the platform's clocks (platform/cpu_time.h).
  TransitionTrace();
  explicit TransitionTrace(Clocks clocks);

  // Whether the environment asks for the trace.
  static bool Wanted();

  // A tick of a timer starts.
  void TickStarted();
  // The window is handed pixels to present; the first time in a tick ends the engine's part of
  // it (a tick presents its pixels last).
  void Presenting();
  // The tick is done; `activeEffect` is the engine's effect now (0 for none). When the effect
  // of the ticks before has ended, returns what it cost.
  std::optional<TransitionCost> TickEnded(int activeEffect);
  // TickEnded, and the line of an ended transition written to the trace at once.
  void TickEndedToTrace(int activeEffect);

 private:
  Clocks clocks_;
  double tickStartMs_ = 0;
  double engineDoneMs_ = -1;  // when the tick handed its pixels over, if it did
  double transitionEngineMs_ = 0;
  int lastEffect_ = 0;
};

}  // namespace qm::saver
