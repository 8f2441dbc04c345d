// The bookkeeping of the show's trace of each transition's cost; see transition_trace.h.
#include "saver/slideshow/transition_trace.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/cpu_time.h"
#include "platform/trace_log.h"

namespace qm::saver {

std::string TransitionLine(const TransitionCost& cost) {
  char line[128];
  std::snprintf(line, sizeof line, "quillmoor: transition effect %d engine %.3f ms process %.3f ms",
                cost.effect, cost.engineMs, cost.processMs);
  return line;
}

TransitionTrace::TransitionTrace()
    : TransitionTrace(Clocks{platform::ThreadCpuMs, platform::ProcessCpuMs}) {}

TransitionTrace::TransitionTrace(Clocks clocks) : clocks_(std::move(clocks)) {}

bool TransitionTrace::Wanted() {
  return std::getenv("QUILLMOOR_TRACE_TIMERS") != nullptr;
}

void TransitionTrace::TickStarted() {
  engineDoneMs_ = -1;
  tickStartMs_ = clocks_.threadMs();
}

void TransitionTrace::Presenting() {
  if (engineDoneMs_ < 0) engineDoneMs_ = clocks_.threadMs();
}

std::optional<TransitionCost> TransitionTrace::TickEnded(int activeEffect) {
  transitionEngineMs_ += (engineDoneMs_ >= 0 ? engineDoneMs_ : clocks_.threadMs()) - tickStartMs_;
  std::optional<TransitionCost> ended;
  if (lastEffect_ != 0 && activeEffect != lastEffect_) {
    ended = TransitionCost{lastEffect_, transitionEngineMs_, clocks_.processMs()};
    transitionEngineMs_ = 0;
  }
  lastEffect_ = activeEffect;
  return ended;
}

void TransitionTrace::TickEndedToTrace(int activeEffect) {
  if (const std::optional<TransitionCost> ended = TickEnded(activeEffect)) {
    platform::TraceLog::Instance().Line("%s", TransitionLine(*ended).c_str());
    platform::TraceLog::Instance().Flush();
  }
}

}  // namespace qm::saver
