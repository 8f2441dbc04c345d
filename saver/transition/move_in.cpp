// Move-in. Every tick shows the part of the frame that has entered, shifted against the entering
// edge, so the whole entered part is copied again each tick.
#include "saver/transition/move_in.h"

namespace qm::transition {

void StartMoveIn(Engine& e, const std::string& FileName, int entry) {
  const int mode = entry == 11 ? e.R(2) + 1 : e.R(2) + 3;
  const int interval = e.R(15) + 10;
  const int s = e.R(20) + 3;
  SetUpMoveIn(e, FileName, s, interval, mode);
}

void SetUpMoveIn(Engine& e, const std::string& FileName, int s, int interval, int mode) {
  ComposeNextFrame(e, FileName);
  TransitionState& st = e.state;
  st.FrameHeight = e.H();
  st.FrameWidth = e.W();
  e.timer1.SetInterval(interval);
  st.EffectStep = s;
  st.TickInterval = interval;
  st.EffectMode = mode;
  st.EffectLimit = mode <= 2 ? st.FrameWidth : st.FrameHeight;
  st.EffectCounter = -s;
  st.ActiveEffect = 12;
  st.EffectRunning = true;
}

void StepMoveIn(Engine& e) {
  TransitionState& st = e.state;
  st.EffectRunning = false;
  if (st.EffectCounter >= st.EffectLimit) {
    st.ActiveEffect = 0;
    return;
  }
  st.EffectCounter += st.EffectStep;
  if (st.EffectCounter > st.EffectLimit) st.EffectCounter = st.EffectLimit;
  const int d = st.EffectCounter;
  const int W = st.FrameWidth, H = st.FrameHeight;
  switch (st.EffectMode) {
    case 1:
      CopyFrameRect(e, {0, 0, d, H}, {W - d, 0, W, H});
      break;
    case 2:
      CopyFrameRect(e, {W - d, 0, W, H}, {0, 0, d, H});
      break;
    case 3:
      CopyFrameRect(e, {0, 0, W, d}, {0, H - d, W, H});
      break;
    default:
      CopyFrameRect(e, {0, H - d, W, H}, {0, 0, W, d});
      break;
  }
  st.EffectRunning = true;
}

}  // namespace qm::transition
