// Block dissolves: a band of three grid lines sweeps the n x n grid one line per tick. Each line
// in the band gets n / 3 of its still hidden cells per tick, so it is complete after its third
// tick. The sweep runs over the phantom lines -1, 0, n + 1 and n + 2 too (their cells lie off the
// picture and change nothing), which keeps that rhythm for the first and the last real lines.
#include "saver/transition/block_dissolves.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "saver/transition/line_set.h"

namespace qm::transition {

namespace {

bool IsForwardEntry(int entry) {
  return entry == 27 || entry == 29;
}

// The cells each line of the band gets in this step, by slot (0 for the lowest line index).
using FreshCells = std::array<LineSet, 3>;

// Reveals n / 3 hidden cells of `line`, a grid column when `columns`, else a grid row, drawing
// from `random`, and returns them for the copy at the end of the step. A drawn cell that is
// already revealed is drawn again. The line's flags are held as bits in two registers while
// drawing: kept in memory, each draw's load would wait for the store of the draw before
// whenever the processor guessed that the two might be the same cell. Each draw does the same
// work whichever way it falls, so the only branch the draws cost is the end of the loop.
template <bool columns, typename Generator>
LineSet RevealThird(TransitionState& s, Generator& random, int line) {
  const int n = s.EffectStep;
  const auto done = [&](int p) {
    return std::uint64_t{columns ? s.CellDone.Get(line, p) : s.CellDone.Get(p, line)};
  };
  std::uint64_t low = 0, high = 0;
  for (int p = 1; p <= std::min(n, 64); ++p) low |= done(p) << (p - 1);
  for (int p = 65; p <= n; ++p) high |= done(p) << (p - 65);
  const LineSet before{low, high};
  int found = 0;
  while (found < n / 3) {
    const auto bit = static_cast<std::size_t>(random.R(n));
    const std::uint64_t cellLow = kPositionLow[bit], cellHigh = kPositionHigh[bit];
    found += static_cast<int>(((low & cellLow) | (high & cellHigh)) == 0);
    low |= cellLow;
    high |= cellHigh;
  }
  const LineSet fresh{low & ~before.low, high & ~before.high};
  fresh.ForEach([&](int p) {
    if (columns) {
      s.CellDone.Set(line, p, true);
    } else {
      s.CellDone.Set(p, line, true);
    }
  });
  return fresh;
}

// Serves the band's three lines in the given order, each `order[k]` a slot 0 ... 2 (the line
// lowest + slot).
template <bool columns>
void RevealBand(Engine& e, int lowest, std::array<int, 3> order, FreshCells& fresh) {
  const auto serve = [&](auto& random) {
    for (int slot : order)
      fresh[static_cast<std::size_t>(slot)] = RevealThird<columns>(e.state, random, lowest + slot);
  };
  e.WithGenerator(serve);
}

// The fresh cells of one span of screen rows (one grid row of the band), clipped to the
// picture, in column order: their left and right ends.
struct Pieces {
  std::array<int, CellGrid::kSide> left{}, right{};
  int count = 0;
  // Appends [left, right) cut to 0 ... width when `isFresh` and anything of it remains, with no
  // branch on either: which cells are fresh is random, so a branch would mispredict often.
  void Add(bool isFresh, int l, int r, int width) {
    left[static_cast<std::size_t>(count)] = std::max(l, 0);
    right[static_cast<std::size_t>(count)] = std::min(r, width);
    count += static_cast<int>(isFresh & (l < width) & (r > 0));
  }
};

// Copies `count` pixels of one row between the two surfaces. A cell's row is mostly 13 to 27
// pixels, where a call into memcpy costs more than the copy; up to 128 bytes every load comes
// before the first store (the frame and the screen lie at the same offset within their pages,
// so a load after a store to the other surface would wait for it as if the two overlapped).
inline void CopyRowPiece(platform::Pixel* to, const platform::Pixel* from, int count) {
  using Chunk = std::array<std::uint32_t, 4>;
  const auto bytes = static_cast<std::size_t>(count) * sizeof(platform::Pixel);
  const auto* s = reinterpret_cast<const unsigned char*>(from);
  auto* d = reinterpret_cast<unsigned char*>(to);
  const auto load = [](const unsigned char* p) {
    Chunk c;
    std::memcpy(&c, p, sizeof c);
    return c;
  };
  const auto store = [](unsigned char* p, const Chunk& c) { std::memcpy(p, &c, sizeof c); };
  if (bytes < 16 || bytes > 128) {
    std::memcpy(d, s, bytes);
  } else if (bytes > 64) {
    const std::size_t t = bytes - 64;
    const Chunk h0 = load(s), h1 = load(s + 16), h2 = load(s + 32), h3 = load(s + 48);
    const Chunk t0 = load(s + t), t1 = load(s + t + 16), t2 = load(s + t + 32),
                t3 = load(s + t + 48);
    store(d, h0);
    store(d + 16, h1);
    store(d + 32, h2);
    store(d + 48, h3);
    store(d + t, t0);
    store(d + t + 16, t1);
    store(d + t + 32, t2);
    store(d + t + 48, t3);
  } else if (bytes <= 32) {
    const Chunk h = load(s), t = load(s + bytes - 16);
    store(d, h);
    store(d + bytes - 16, t);
  } else {
    const Chunk h0 = load(s), h1 = load(s + 16), t0 = load(s + bytes - 32),
                t1 = load(s + bytes - 16);
    store(d, h0);
    store(d + 16, h1);
    store(d + bytes - 32, t0);
    store(d + bytes - 16, t1);
  }
}

// Copies the pieces over screen rows top ... bottom - 1 (cut to the picture) in one pass over the
// rows, then reports each piece as one changed rectangle, as CopyFrameRect would.
void CopyPieces(Engine& e, const Pieces& pieces, int top, int bottom, int height) {
  top = std::max(top, 0);
  bottom = std::min(bottom, height);
  if (top >= bottom || pieces.count == 0) return;
  Surface& screen = e.surfaces.Image1;
  const Surface& frame = e.surfaces.copypic;
  const auto count = static_cast<std::size_t>(pieces.count);
  for (int y = top; y < bottom; ++y) {
    platform::Pixel* to = screen.Row(y);
    const platform::Pixel* from = frame.Row(y);
    for (std::size_t k = 0; k < count; ++k) {
      const int l = pieces.left[k];
      CopyRowPiece(to + l, from + l, pieces.right[k] - l);
    }
  }
  for (std::size_t k = 0; k < count; ++k) {
    const Rect r{pieces.left[k], top, pieces.right[k], bottom};
    e.damage.Add(r);
    if (e.copyObserver) e.copyObserver->Copied(r, 0, 0);
  }
}

// Copies the step's cells, the draws all done, one grid row of the band at a time: for grid
// columns the band's (at most three) cells of each grid row, for grid rows each line's cells,
// so the cells that share their screen rows are copied in one pass over them. The pixels, the
// clipping and the damage are those of one CopyTile per cell.
void CopyFresh(Engine& e, bool columns, int lowest, const FreshCells& fresh) {
  const TransitionState& s = e.state;
  const int n = s.EffectStep, cw = s.CellWidth, ch = s.CellHeight;
  const int width = std::min(e.surfaces.Image1.Width(), e.surfaces.copypic.Width());
  const int height = std::min(e.surfaces.Image1.Height(), e.surfaces.copypic.Height());
  Pieces pieces;
  if (columns) {
    const int left = (lowest - 1) * cw;
    if (left + 3 * cw <= 0 || left >= width) return;  // only phantom columns
    for (int p = 1; p <= n && (p - 1) * ch < height; ++p) {
      pieces.count = 0;
      for (std::size_t slot = 0; slot < 3; ++slot) {
        const int l = left + static_cast<int>(slot) * cw;
        pieces.Add(fresh[slot].Has(p), l, l + cw, width);
      }
      CopyPieces(e, pieces, (p - 1) * ch, p * ch, height);
    }
  } else {
    for (std::size_t slot = 0; slot < 3; ++slot) {
      const int top = (lowest + static_cast<int>(slot) - 1) * ch;
      if (top + ch <= 0 || top >= height) continue;  // a phantom row
      pieces.count = 0;
      fresh[slot].ForEach([&](int p) { pieces.Add(true, (p - 1) * cw, p * cw, width); });
      CopyPieces(e, pieces, top, top + ch, height);
    }
  }
}

// The line furthest ahead in the direction of the sweep is served first.
void StepForward(Engine& e, bool columns) {
  TransitionState& s = e.state;
  if (!BeginStep(s, s.EffectCounter >= s.EffectLimit)) return;
  const int at = s.EffectCounter;
  FreshCells fresh{};
  if (columns) {
    RevealBand<true>(e, at - 2, {2, 1, 0}, fresh);
  } else {
    RevealBand<false>(e, at - 2, {2, 1, 0}, fresh);
  }
  CopyFresh(e, columns, at - 2, fresh);
  s.EffectCounter = at + 1;
  s.EffectRunning = true;
}

void StepBackward(Engine& e, bool columns) {
  TransitionState& s = e.state;
  if (!BeginStep(s, s.EffectCounter <= 0)) return;
  const int at = s.EffectCounter;
  FreshCells fresh{};
  if (columns) {
    RevealBand<true>(e, at - 2, {0, 1, 2}, fresh);
  } else {
    RevealBand<false>(e, at - 2, {0, 1, 2}, fresh);
  }
  CopyFresh(e, columns, at - 2, fresh);
  s.EffectCounter = at - 1;
  s.EffectRunning = true;
}

}  // namespace

void StartBlockDissolve(Engine& e, const std::string& FileName, int entry) {
  const int interval = 20 + e.R(20);
  int n = 70 + e.R(10);
  if (n % 3 != 0) ++n;
  if (n % 3 != 0) ++n;
  SetUpBlockDissolve(e, FileName, n, interval, entry);
}

void SetUpBlockDissolve(Engine& e, const std::string& FileName, int n, int interval, int entry) {
  ComposeNextFrame(e, FileName);
  // The sweep reaches line n + 2, the last index of the cell flags.
  n = std::clamp(n, 1, CellGrid::kLast - 2);
  TransitionState& s = e.state;
  s.FrameHeight = e.H();
  s.FrameWidth = e.W();
  s.TickInterval = interval;
  s.EffectStep = n;
  if (IsForwardEntry(entry)) s.EffectLimit = n + 3;
  s.CellDone.ClearAll();
  s.EffectCounter = IsForwardEntry(entry) ? 1 : n + 2;
  s.CellWidth = s.FrameWidth / n + 1;
  s.CellHeight = s.FrameHeight / n + 1;
  s.ActiveEffect = static_cast<std::uint8_t>(entry);
  e.timer1.SetInterval(s.TickInterval);
  s.EffectRunning = true;
}

void StepBlockDissolveRight(Engine& e) {
  StepForward(e, true);
}
void StepBlockDissolveLeft(Engine& e) {
  StepBackward(e, true);
}
void StepBlockDissolveDown(Engine& e) {
  StepForward(e, false);
}
void StepBlockDissolveUp(Engine& e) {
  StepBackward(e, false);
}

}  // namespace qm::transition
