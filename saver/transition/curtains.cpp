// Curtains and contracting blocks. Every tick grows each strip by one pixel, so a tick copies
// only the line that each strip gains: the screen ends each tick exactly as if the whole strips
// had been copied again.
#include "saver/transition/curtains.h"

#include <algorithm>

namespace qm::transition {

namespace {

bool Has(const CurtainKinds& kinds, int kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The last band index to draw along an axis of `extent` pixels (the screen's width for the
// vertical strips, its height for the horizontal ones). The bands 0 ... L count from the width
// for both axes, and a strip that only grows toward lower coordinates (kind 2 or 4) covers no
// further than the last band edge L * n; so where that leaves lines of the screen uncovered
// (growing right or down only from the bands 0 ... L would reach further), further bands are
// drawn, which reveal only those lines and change nothing where the bands 0 ... L suffice.
int LastBand(int L, int n, int extent, bool growsForward, bool growsBack) {
  int last = L;
  if (growsForward) {
    // Band i forward covers up to (i + 1) * n - 2.
    while ((last + 1) * n - 2 < extent - 1) ++last;
  } else if (growsBack) {
    // Band i backward covers up to i * n.
    while (last * n < extent - 1) ++last;
  }
  return last;
}

// Offset from the band edge of the line a strip of `kind` gains at extent j, or nothing. At
// extent -1 the strips are inverted one-pixel rectangles: the line just before the edge for the
// forward kinds, the edge line itself for the backward ones; extent 0 is empty.
bool GainedLine(int kind, int j, int& offset) {
  const bool forward = kind == 1 || kind == 3;
  if (j == 0) return false;
  if (j < 0) {
    offset = forward ? -1 : 0;
  } else {
    offset = forward ? j - 1 : -j;
  }
  return true;
}

}  // namespace

void StartCurtains(Engine& e, const std::string& FileName, int entry) {
  int n = 0, interval = 0;
  CurtainKinds kinds{0, 0, 0, 0};
  switch (entry) {
    case 1:
      n = e.R(60) + 3;
      interval = e.R(30) + 20;
      kinds[0] = e.R(2) + 1;
      break;
    case 2:
      n = e.R(60) + 3;
      interval = e.R(30) + 40;
      kinds[0] = e.R(2) + 3;
      break;
    case 3:
      n = e.R(60) + 3;
      interval = e.R(30) + 40;
      kinds = {1, 2, 0, 0};
      break;
    case 4:
      n = e.R(60) + 3;
      interval = e.R(30) + 40;
      kinds = {3, 4, 0, 0};
      break;
    default: {  // 5 ... 7, contracting blocks
      n = entry == 5 ? e.R(10) + 5 : entry == 6 ? e.R(20) + 25 : e.R(20) + 190;
      interval = e.R(30) + 40;
      kinds[0] = e.R(2) + 1;
      kinds[1] = e.R(2) + 3;
      kinds[2] = e.R(2) + 1;
      kinds[3] = e.R(2) + 3;
      break;
    }
  }
  SetUpCurtains(e, FileName, n, interval, kinds);
}

void SetUpCurtains(Engine& e, const std::string& FileName, int n, int interval,
                   const CurtainKinds& kinds) {
  TransitionState& s = e.state;
  s.EffectStep = n;
  s.TickInterval = interval;
  for (std::size_t k = 0; k < 4; ++k) s.StripKinds[k + 1] = kinds[k];
  s.EffectCounter = -1;
  s.EffectCounter2 = -1;
  ComposeNextFrame(e, FileName);
  s.FrameWidth = e.W() + 30;
  s.FrameHeight = e.H() + 30;
  s.EffectLimit = s.FrameWidth / n;
  e.timer1.SetInterval(interval);
  s.ActiveEffect = 1;
  s.EffectRunning = true;
}

void StepCurtains(Engine& e) {
  TransitionState& s = e.state;
  s.EffectRunning = false;
  const int L = s.EffectLimit, n = s.EffectStep;
  if (s.EffectCounter > L) {
    ++s.EffectCounter2;
    s.EffectCounter = 0;
  } else {
    ++s.EffectCounter;
  }
  const int j = s.EffectCounter2;
  if (j >= n) {
    s.ActiveEffect = 0;
    return;
  }

  const CurtainKinds kinds{s.StripKinds[1], s.StripKinds[2], s.StripKinds[3], s.StripKinds[4]};
  const int lastColumnBand = LastBand(L, n, e.W(), Has(kinds, 1), Has(kinds, 2));
  const int lastRowBand = LastBand(L, n, e.H(), Has(kinds, 3), Has(kinds, 4));
  for (int k = 1; k <= 4; ++k) {
    s.EffectCounter3 = k;
    const int kind = s.StripKinds[static_cast<std::size_t>(k)];
    int offset = 0;
    if (kind < 1 || kind > 4 || !GainedLine(kind, j, offset)) continue;
    if (kind <= 2) {
      // One column in every band, copied in one pass over the rows.
      CopyFrameColumns(e, offset, n, lastColumnBand + 1);
    } else {
      for (int i = 0; i <= lastRowBand; ++i) {
        const int row = i * n + offset;
        if (row >= e.H()) break;
        CopyFrameRect(e, {0, row, s.FrameWidth, row + 1}, {0, row, s.FrameWidth, row + 1});
      }
    }
  }
  s.EffectCounter = L + 1;
  s.EffectRunning = true;
}

}  // namespace qm::transition
