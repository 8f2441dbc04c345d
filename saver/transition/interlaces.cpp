// Interlaces: three passes of two-line bands, each band six lines after the last, the passes
// offset by two and four lines so that together they cover every line once. Backward passes
// start at D, D - 2, D - 4 and run while the band still touches line 0 (p >= -1).
#include "saver/transition/interlaces.h"

namespace qm::transition {

namespace {

bool IsColumnEntry(int entry) {
  return entry == 25 || entry == 26;
}
bool IsBackwardEntry(int entry) {
  return entry == 24 || entry == 26;
}

struct Direction {
  bool columns;   // bands of two columns rather than two rows
  bool backward;  // passes run from the far edge toward 0
};

bool PassGoesOn(const Direction& d, int p, int D) {
  return d.backward ? p >= -1 : p < D;
}

int PassStart(const Direction& d, int pass, int D) {
  return d.backward ? D - 2 * pass : 2 * pass;
}

void CopyRowBand(Engine& e, int p) {
  const Rect band{0, p, e.state.FrameWidth, p + 2};
  CopyFrameRect(e, band, band);
}

// A column band, queued: the bands of a tick are copied together in one pass over the rows, so a
// tick of the horizontal interlaces costs no more than one of the vertical ones.
void QueueColumnBand(Engine& e, int p) {
  QueueFrameRect(e, {p, 0, p + 2, e.state.FrameHeight});
}

void StepInterlace(Engine& e, Direction d) {
  TransitionState& s = e.state;
  s.EffectRunning = false;
  const int D = s.EffectLimit;
  // A pass found over starts the next one in the same tick; a pass that starts beyond the
  // picture is skipped at once.
  while (!PassGoesOn(d, s.EffectCounter, D)) {
    if (s.EffectMode >= 2) {
      s.ActiveEffect = 0;
      return;
    }
    ++s.EffectMode;
    s.EffectCounter = PassStart(d, s.EffectMode, D);
  }
  const int advance = d.backward ? -6 : 6;
  for (int k = 0; k < s.EffectStep; ++k) {
    if (!PassGoesOn(d, s.EffectCounter, D)) break;  // the next pass waits for the next tick
    if (d.columns) {
      QueueColumnBand(e, s.EffectCounter);
    } else {
      CopyRowBand(e, s.EffectCounter);
    }
    s.EffectCounter += advance;
  }
  FlushFrameCopies(e);
  s.EffectRunning = true;
}

}  // namespace

void StartInterlace(Engine& e, const std::string& FileName, int entry) {
  const int interval = 10 + e.R(20);
  const int bands = 10 + e.R(15);
  SetUpInterlace(e, FileName, bands, interval, entry);
}

void SetUpInterlace(Engine& e, const std::string& FileName, int bands, int interval, int entry) {
  ComposeNextFrame(e, FileName);
  TransitionState& s = e.state;
  s.FrameHeight = e.H();
  s.FrameWidth = e.W();
  s.EffectStep = bands;
  s.TickInterval = interval;
  s.EffectLimit = IsColumnEntry(entry) ? s.FrameWidth : s.FrameHeight;
  s.EffectCounter = IsBackwardEntry(entry) ? s.EffectLimit : 0;
  s.ActiveEffect = static_cast<std::uint8_t>(entry);
  e.timer1.SetInterval(s.TickInterval);
  s.EffectRunning = true;
  s.EffectMode = 0;
}

void StepInterlaceDown(Engine& e) {
  StepInterlace(e, {false, false});
}
void StepInterlaceUp(Engine& e) {
  StepInterlace(e, {false, true});
}
void StepInterlaceRight(Engine& e) {
  StepInterlace(e, {true, false});
}
void StepInterlaceLeft(Engine& e) {
  StepInterlace(e, {true, true});
}

}  // namespace qm::transition
