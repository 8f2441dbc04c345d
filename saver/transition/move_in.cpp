// Move-in. Every tick shows the part of the frame that has entered, shifted against the entering
// edge, so the whole entered part is copied again each tick.
#include "saver/transition/move_in.h"

#include <algorithm>

#include "saver/transition/transition_list.h"

namespace qm::transition {

namespace {

// Copies Source onto Dest (the same size) where Dest lies on the frame's own area. A frame
// smaller than the screen (plain placement on a large screen) would otherwise leave a trail of
// the sliding picture on the border, which no later tick paints over; the border keeps what it
// showed, as under every other effect.
void CopyWithinFrame(Engine& e, Rect Dest, Rect Source) {
  const int right = std::min(e.W(), e.surfaces.copypic.Width());
  const int bottom = std::min(e.H(), e.surfaces.copypic.Height());
  if (Dest.Right > right) {
    Source.Right -= Dest.Right - right;
    Dest.Right = right;
  }
  if (Dest.Bottom > bottom) {
    Source.Bottom -= Dest.Bottom - bottom;
    Dest.Bottom = bottom;
  }
  if (Dest.Right <= Dest.Left || Dest.Bottom <= Dest.Top) return;
  CopyFrameRect(e, Dest, Source);
}

}  // namespace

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
  st.ActiveEffect = kMoveInEffect;
  st.EffectRunning = true;
}

void StepMoveIn(Engine& e) {
  TransitionState& st = e.state;
  if (!BeginStep(st, st.EffectCounter >= st.EffectLimit)) return;
  st.EffectCounter += st.EffectStep;
  if (st.EffectCounter > st.EffectLimit) st.EffectCounter = st.EffectLimit;
  const int d = st.EffectCounter;
  const int W = st.FrameWidth, H = st.FrameHeight;
  switch (st.EffectMode) {
    case 1:
      CopyWithinFrame(e, {0, 0, d, H}, {W - d, 0, W, H});
      break;
    case 2:
      CopyWithinFrame(e, {W - d, 0, W, H}, {0, 0, d, H});
      break;
    case 3:
      CopyWithinFrame(e, {0, 0, W, d}, {0, H - d, W, H});
      break;
    default:
      CopyWithinFrame(e, {0, H - d, W, H}, {0, 0, W, d});
      break;
  }
  st.EffectRunning = true;
}

}  // namespace qm::transition
