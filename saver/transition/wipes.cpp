// Wipes. Each tick's shape contains what the previous tick's shape still needs, or lies beside it
// (the strips), so a tick copies its shape without what the last tick already copied.
#include "saver/transition/wipes.h"

#include <algorithm>

#include "saver/transition/transition_list.h"

namespace qm::transition {

namespace {

// The rectangle of `mode` for the value e; inverted for the triangles (modes 9, 10) while e is
// below half the height or width.
Rect Shape(int mode, int e, int s, int W, int H) {
  switch (mode) {
    case 1:
      return {0, e, W, e + s};
    case 2:
      return {0, H - e, W, H - e + s};
    case 3:
      return {e, 0, e + s, H};
    case 4:
      return {W - e, 0, W - e + s, H};
    case 5:
      return {0, 0, e, e};
    case 6:
      return {0, H - e, e, H};
    case 7:
      return {W - e, 0, W, e};
    case 8:
      return {W - e, H - e, W, H};
    case 9:
      return {0, H - e, e, e};
    default:
      return {W - e, 0, e, e};
  }
}

}  // namespace

void StartWipe(Engine& e, const std::string& FileName, int entry) {
  int mode = 0;
  switch (entry) {
    case 13:
      mode = e.R(2) + 3;
      break;
    case 14:
      mode = e.R(2) + 1;
      break;
    case 15:
      mode = e.R(4) + 5;
      break;
    default:
      mode = e.R(2) + 9;
      break;
  }
  const int s = e.R(20) + 10;
  const int interval = e.R(20) + 8;
  SetUpWipe(e, FileName, s, interval, mode);
}

void SetUpWipe(Engine& e, const std::string& FileName, int s, int interval, int mode) {
  ComposeNextFrame(e, FileName);
  TransitionState& st = e.state;
  st.FrameHeight = e.H();
  st.FrameWidth = e.W();
  st.EffectStep = s;
  st.TickInterval = interval;
  st.EffectMode = mode;
  st.EffectCounter = -s;
  // The squares and triangles cover the screen once they reach its larger side; on a screen
  // wider than high (or square) that is the width.
  st.EffectLimit = mode <= 2   ? st.FrameHeight
                   : mode <= 4 ? st.FrameWidth
                               : std::max(st.FrameWidth, st.FrameHeight);
  st.ActiveEffect = kWipeEffect;
  e.timer1.SetInterval(interval);
  st.EffectRunning = true;
}

void StepWipe(Engine& e) {
  TransitionState& st = e.state;
  if (!BeginStep(st, st.EffectCounter >= st.EffectLimit)) return;
  const int previous = st.EffectCounter;
  st.EffectCounter += st.EffectStep;
  const int W = st.FrameWidth, H = st.FrameHeight, s = st.EffectStep;
  const Rect before = previous < 0 ? Rect{} : Shape(st.EffectMode, previous, s, W, H);
  CopyFrameRectDelta(e, Shape(st.EffectMode, st.EffectCounter, s, W, H), before);
  st.EffectRunning = true;
}

}  // namespace qm::transition
