// Curtains and contracting blocks. Every tick grows each strip by one pixel, so a tick copies
// only the line that each strip gains: the screen ends each tick exactly as if the whole strips
// had been copied again.
#include "saver/transition/curtains.h"

#include <algorithm>
#include <array>
#include <climits>
#include <span>
#include <utility>

#include "saver/transition/transition_list.h"

namespace qm::transition {

namespace {

bool Has(const CurtainKinds& kinds, int kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Lines 0 ... (the result) of an axis that the strips of the bands 0 ... L cover, for the kinds
// growing toward higher coordinates (`forward`, band i reaching (i + 1) * n - 2) and toward
// lower ones (`back`, band i reaching i * n); -1 when neither is drawn.
int CoveredUpTo(int L, int n, bool forward, bool back) {
  int last = -1;
  if (forward) last = (L + 1) * n - 2;
  if (back) last = std::max(last, L * n);
  return last;
}

// The last band index to draw along an axis of `extent` lines whose bands 0 ... L cover the
// lines 0 ... covered: further bands, so that the strips reach the far edge.
int LastBand(int L, int n, int extent, bool forward, int covered) {
  int last = L;
  while (covered < extent - 1) {
    ++last;
    covered = forward ? (last + 1) * n - 2 : last * n;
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

// Queues the columns i * n + offset of the bands first ... last (rows top ... H - 1), in
// ascending order: the columns of two kinds are merged, so the queue needs no sorting.
void QueueColumns(Engine& e, int first, int last, int n, std::span<const int> offsets, int top,
                  int W, int H) {
  const auto queue = [&](int column) {
    if (column >= 0 && column < W) QueueFrameRect(e, {column, top, column + 1, H});
  };
  if (offsets.size() == 1) {
    for (int i = first; i <= last; ++i) queue(i * n + offsets[0]);
  } else if (offsets.size() == 2) {
    int a = first, b = first;
    while (a <= last || b <= last) {
      const int ca = a <= last ? a * n + offsets[0] : INT_MAX;
      const int cb = b <= last ? b * n + offsets[1] : INT_MAX;
      if (ca <= cb) {
        queue(ca);
        ++a;
      } else {
        queue(cb);
        ++b;
      }
    }
  }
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
  s.ActiveEffect = kCurtainsEffect;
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
  const bool right = Has(kinds, 1), left = Has(kinds, 2), down = Has(kinds, 3), up = Has(kinds, 4);
  // The bands count from the width on both axes, so the strips of the bands 0 ... L can stop
  // short of the right edge (growing left only) or of the bottom (on a screen taller than wide).
  // Lines that neither the columns nor the rows ever reach are covered by further bands, drawn
  // only across those lines: every pixel that the bands 0 ... L reveal still arrives on its own
  // tick, and only the pixels they never reveal come from the further bands.
  const int coveredColumns = CoveredUpTo(L, n, right, left);
  const int coveredRows = CoveredUpTo(L, n, down, up);
  const int W = e.W(), H = e.H();
  const bool gap = coveredColumns < W - 1 && coveredRows < H - 1;
  const int lastColumnBand = gap && (right || left) ? LastBand(L, n, W, right, coveredColumns) : L;
  const int lastRowBand = gap && (down || up) ? LastBand(L, n, H, down, coveredRows) : L;
  const int gapTop = coveredRows + 1, gapLeft = coveredColumns + 1;
  // A kind that an earlier entry already drew this tick would copy the same lines again.
  std::array<bool, 5> drawn{};
  std::array<int, 2> columnOffsets{};
  int columnKinds = 0;
  for (int k = 1; k <= 4; ++k) {
    s.EffectCounter3 = k;
    const int kind = s.StripKinds[static_cast<std::size_t>(k)];
    int offset = 0;
    if (kind < 1 || kind > 4 || drawn[static_cast<std::size_t>(kind)] ||
        !GainedLine(kind, j, offset)) {
      continue;
    }
    drawn[static_cast<std::size_t>(kind)] = true;
    if (kind <= 2) {
      columnOffsets[static_cast<std::size_t>(columnKinds++)] = offset;
      continue;
    }
    // Rows span the width: one copy each.
    for (int i = 0; i <= lastRowBand; ++i) {
      const int row = i * n + offset;
      if (row >= H) break;
      const int from = i <= L ? 0 : gapLeft;
      CopyFrameRect(e, {from, row, W, row + 1}, {from, row, W, row + 1});
    }
  }
  // The tick's columns in one pass over the rows.
  if (columnKinds == 2 && columnOffsets[1] < columnOffsets[0])
    std::swap(columnOffsets[0], columnOffsets[1]);
  const std::span<const int> offsets(columnOffsets.data(), static_cast<std::size_t>(columnKinds));
  QueueColumns(e, 0, L, n, offsets, 0, W, H);
  QueueColumns(e, L + 1, lastColumnBand, n, offsets, gapTop, W, H);
  FlushFrameCopies(e);
  s.EffectCounter = L + 1;
  s.EffectRunning = true;
}

}  // namespace qm::transition
