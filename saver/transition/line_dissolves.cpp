// Line dissolves: one shared set-up and one step loop; the three entries differ only in the
// line count and in the rectangles that one line covers.
#include "saver/transition/line_dissolves.h"

#include <algorithm>
#include <cstddef>

namespace qm::transition {

namespace {

constexpr int kEmptySlot = -1;  // no line index is negative

std::size_t Slot(int i) {
  return static_cast<std::size_t>(i);
}

int LineCount(const TransitionState& s, int entry) {
  switch (entry) {
    case 17:
      return s.FrameHeight;
    case 18:
      return s.FrameWidth;
    default:
      return std::max(s.FrameWidth, s.FrameHeight);
  }
}

// The step shared by the three entries; `copyLine` copies line i.
template <typename CopyLine>
void StepLines(Engine& e, CopyLine copyLine) {
  TransitionState& s = e.state;
  if (!BeginStep(s, s.EffectCounter >= s.EffectLimit)) return;
  for (int k = 0; k < s.EffectStep && s.EffectCounter < s.EffectLimit; ++k) {
    copyLine(s.LineOrder[Slot(s.EffectCounter)]);
    ++s.EffectCounter;
  }
  // The tick's columns in one pass over the rows, not one walk down the screen each.
  FlushFrameCopies(e);
  s.EffectRunning = true;
}

void CopyRow(Engine& e, int i) {
  const Rect r{0, i, e.state.FrameWidth, i + 1};
  CopyFrameRect(e, r, r);
}

void CopyColumn(Engine& e, int i) {
  QueueFrameRect(e, {i, 0, i + 1, e.state.FrameHeight});
}

}  // namespace

void StartLineDissolve(Engine& e, const std::string& FileName, int entry) {
  const int interval = 10 + e.R(20);
  const int linesPerTick = 25 + e.R(25);
  SetUpLineDissolve(e, FileName, linesPerTick, interval, entry);
}

void SetUpLineDissolve(Engine& e, const std::string& FileName, int linesPerTick, int interval,
                       int entry) {
  ComposeNextFrame(e, FileName);
  TransitionState& s = e.state;
  s.FrameHeight = e.H();
  s.FrameWidth = e.W();
  s.EffectStep = linesPerTick;
  s.TickInterval = interval;
  s.EffectLimit = LineCount(s, entry);
  ShuffleLines(e, s.EffectLimit);
  s.EffectCounter = 0;
  s.ActiveEffect = static_cast<std::uint8_t>(entry);
  e.timer1.SetInterval(s.TickInterval);
  s.EffectRunning = true;
}

void ShuffleLines(Engine& e, int L) {
  std::vector<int>& order = e.state.LineOrder;
  // Screens beyond 4096 lines get an order as long as the picture, here in the set-up, so that
  // the steps never allocate and every line still comes exactly once.
  if (L > 0 && Slot(L) > order.size()) order.resize(Slot(L));
  std::fill_n(order.begin(), std::max(L, 0), kEmptySlot);
  for (int v = 0; v < L; ++v) {
    int slot = e.R(L);
    while (order[Slot(slot)] != kEmptySlot) slot = e.R(L);
    order[Slot(slot)] = v;
  }
}

void StepRowDissolve(Engine& e) {
  StepLines(e, [&e](int i) { CopyRow(e, i); });
}

void StepColumnDissolve(Engine& e) {
  StepLines(e, [&e](int i) { CopyColumn(e, i); });
}

void StepCrossDissolve(Engine& e) {
  StepLines(e, [&e](int i) {
    CopyColumn(e, i);
    CopyRow(e, i);
  });
}

}  // namespace qm::transition
