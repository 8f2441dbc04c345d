// Outward wipes. The bands only grow, so each tick copies what they gained since the last one.
#include "saver/transition/outward_wipes.h"

#include "saver/transition/transition_list.h"

namespace qm::transition {

namespace {

// The vertical band of half-extent e. On its last call the band reaches (or passes) both edges,
// and is taken as the whole screen: on a screen of odd width the band would end one column short
// of the right edge, and on a screen one column wide (half-width 0) it would copy nothing at all.
Rect VerticalBand(const TransitionState& s, int e, bool last) {
  if (last) return {0, 0, s.FrameWidth, s.FrameHeight};
  if (e <= 0) return {};
  return {s.HalfWidth - e, 0, s.HalfWidth + e, s.FrameHeight};
}

Rect HorizontalBand(const TransitionState& s, int e, bool last) {
  if (last) return {0, 0, s.FrameWidth, s.FrameHeight};
  if (e <= 0) return {};
  return {0, s.HalfHeight - e, s.FrameWidth, s.HalfHeight + e};
}

}  // namespace

void StartOutwardWipe(Engine& e, const std::string& FileName, int entry) {
  const int interval = e.R(10) + 10;
  const int s = e.R(30) + 3;
  SetUpOutwardWipe(e, FileName, s, interval, entry - 7);
}

void SetUpOutwardWipe(Engine& e, const std::string& FileName, int s, int interval, int mode) {
  ComposeNextFrame(e, FileName);
  TransitionState& st = e.state;
  st.FrameHeight = e.H();
  st.FrameWidth = e.W();
  st.HalfHeight = st.FrameHeight / 2;
  st.HalfWidth = st.FrameWidth / 2;
  e.timer1.SetInterval(interval);
  st.EffectCounter = -s;
  st.EffectLimit = mode == 1 ? st.HalfWidth : st.HalfHeight;
  st.EffectStep = s;
  st.TickInterval = interval;
  st.EffectMode = mode;
  st.ActiveEffect = kOutwardWipeEffect;
  st.EffectRunning = true;
}

void StepOutwardWipe(Engine& e) {
  TransitionState& st = e.state;
  if (!BeginStep(st, st.EffectCounter >= st.EffectLimit)) return;
  const int previous = st.EffectCounter;
  st.EffectCounter += st.EffectStep;
  const int current = st.EffectCounter;
  const bool last = current >= st.EffectLimit;
  if (st.EffectMode == 1 || st.EffectMode == 3) {
    CopyFrameRectDelta(e, VerticalBand(st, current, last && st.EffectMode == 1),
                       VerticalBand(st, previous, false));
  }
  if (st.EffectMode == 2 || st.EffectMode == 3) {
    CopyFrameRectDelta(e, HorizontalBand(st, current, last), HorizontalBand(st, previous, false));
  }
  st.EffectRunning = true;
}

}  // namespace qm::transition
