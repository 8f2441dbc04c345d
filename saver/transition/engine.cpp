// The transition engine: the frame copies that every effect draws with, the composition of the
// next frame, the random choice of an effect and the dispatch of the running effect's step.
#include "saver/transition/engine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <utility>

#include "platform/jpeg.h"
#include "saver/settings/settings.h"
#include "saver/transition/row_copy.h"
#include "saver/transition/transition_list.h"

namespace qm::transition {

namespace {

using platform::kBlack;

// Size of the staging picture: the photographs of the show are exactly this large.
constexpr int kStagingWidth = 1024;
constexpr int kStagingHeight = 768;

Rect Normalised(Rect r) {
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
  return r;
}

Rect Union(const Rect& a, const Rect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

// Places the staging picture on the frame at a random position: its top-left block of
// (PlacementWidth - 1) x (PlacementHeight - 1) pixels, unscaled; the rest of the frame black.
void PlaceAtRandom(Engine& e, int W, int H) {
  Surfaces& s = e.surfaces;
  const int pw = e.state.PlacementWidth, ph = e.state.PlacementHeight;
  const int x = e.R(W - pw);
  const int y = e.R(H - ph);
  if (s.copypic.Width() != W || s.copypic.Height() != H) s.copypic.Resize(W, H);
  const Rect block = platform::CopyRect(s.copypic, {x, y, x + pw - 1, y + ph - 1},
                                        s.copiedPictureFromJPEG, {0, 0, pw - 1, ph - 1});
  // Black around the block only: the frame is written once.
  if (block.Empty()) {
    s.copypic.Fill({0, 0, W, H}, kBlack);
    return;
  }
  s.copypic.Fill({0, 0, W, block.Top}, kBlack);
  s.copypic.Fill({0, block.Bottom, W, H}, kBlack);
  s.copypic.Fill({0, block.Top, block.Left, block.Bottom}, kBlack);
  s.copypic.Fill({block.Right, block.Top, W, block.Bottom}, kBlack);
}

// Stretches the whole staging picture onto (0, 0, W - 1, H - 1); the last column and the last
// row of the frame stay black.
void PlaceStretched(Engine& e, int W, int H) {
  Surfaces& s = e.surfaces;
  if (s.copypic.Width() != W || s.copypic.Height() != H) s.copypic.Resize(W, H);
  const Rect covered = platform::CopyRect(s.copypic, {0, 0, W - 1, H - 1}, s.copiedPictureFromJPEG,
                                          {0, 0, kStagingWidth, kStagingHeight});
  s.copypic.Fill({covered.Right, 0, W, H}, kBlack);
  s.copypic.Fill({0, covered.Bottom, covered.Right, H}, kBlack);
}

// Decodes FileName into the staging picture (its top-left 1024 x 768, black elsewhere).
void Stage(Engine& e, const std::string& FileName) {
  Surface& staging = e.surfaces.copiedPictureFromJPEG;
  Surface decoded;
  platform::DecodeJpegFile(FileName, decoded);
  if (decoded.Width() == kStagingWidth && decoded.Height() == kStagingHeight) {
    std::swap(staging, decoded);
    return;
  }
  staging.Resize(kStagingWidth, kStagingHeight, kBlack);
  platform::CopyRect(staging, {0, 0, kStagingWidth, kStagingHeight}, decoded,
                     {0, 0, kStagingWidth, kStagingHeight});
}

// Copies rectangles that span the same rows, in one pass over those rows. Kept out of line: the
// loop around a call into memcpy has few values to keep across it.
[[gnu::noinline]] void CopyRun(Surface& screen, const Surface& frame, std::span<const Rect> run) {
  const int top = run.front().Top, bottom = run.front().Bottom, width = run.front().Width();
  bool sameWidth = true;
  for (const Rect& r : run) sameWidth &= r.Width() == width;
  for (int y = top; y < bottom; ++y) {
    platform::Pixel* d = screen.Row(y);
    const platform::Pixel* s = frame.Row(y);
    if (sameWidth && width == 1) {
      for (const Rect& r : run) d[r.Left] = s[r.Left];
    } else if (sameWidth && width == 2) {
      for (const Rect& r : run) std::memcpy(d + r.Left, s + r.Left, 2 * sizeof(platform::Pixel));
    } else {
      for (const Rect& r : run) CopyRowPiece(d + r.Left, s + r.Left, r.Width());
    }
  }
}

// The widest strip, in pixels, that CopyFrameRect hands to the batched copy.
constexpr int kNarrowStrip = 64;

// Copies rectangles, each the same of frame and screen, cut to both surfaces: those that span
// the same rows in one pass over them. The pixels, the clipping and the damage are those of one
// CopyFrameRect per rectangle. Reorders `all` and keeps its clipped rectangles at its front.
void CopyTogether(Engine& e, std::span<Rect> all) {
  Surface& screen = e.surfaces.Image1;
  const Surface& frame = e.surfaces.copypic;
  const int width = std::min(screen.Width(), frame.Width());
  const int height = std::min(screen.Height(), frame.Height());
  std::size_t kept = 0;
  for (Rect r : all) {
    r = {std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, width),
         std::min(r.Bottom, height)};
    if (!r.Empty()) all[kept++] = r;
  }
  const std::span<Rect> q = all.first(kept);
  // Rectangles of one span of rows next to each other, in column order. Most effects queue them
  // in that order already, or in the reverse one.
  const auto before = [](const Rect& a, const Rect& b) {
    if (a.Top != b.Top) return a.Top < b.Top;
    if (a.Bottom != b.Bottom) return a.Bottom < b.Bottom;
    return a.Left < b.Left;
  };
  if (!std::is_sorted(q.begin(), q.end(), before)) {
    if (std::is_sorted(q.rbegin(), q.rend(), before)) {
      std::reverse(q.begin(), q.end());
    } else {
      std::sort(q.begin(), q.end(), before);
    }
  }
  for (std::size_t first = 0; first < q.size();) {
    std::size_t end = first + 1;
    while (end < q.size() && q[end].Top == q[first].Top && q[end].Bottom == q[first].Bottom) ++end;
    CopyRun(screen, frame, q.subspan(first, end - first));
    first = end;
  }
  for (const Rect& r : q) {
    e.damage.Add(r);
    if (e.copyObserver) e.copyObserver->Copied(r, 0, 0);
  }
}

}  // namespace

void DamageList::MergeInto(const Rect& r) {
  Rect box = r;
  for (const Rect& old : Rects()) box = Union(box, old);
  rects_[0] = box;
  count_ = 1;
}

void CopyFrameRect(Engine& e, Rect Dest, Rect Source) {
  // A narrow strip copied onto its own place (the wipes' bands, the curtains' lines) goes
  // through the batched copy: its row loop keeps pace with a plain copy of the pieces, where the
  // general copy's loop, with its look-ahead for narrow columns, took twice as long on a screen
  // whose rows lie a page apart. The pixels, the clipping and the damage are the same.
  Dest = Normalised(Dest);
  Source = Normalised(Source);
  if (Dest.Left == Source.Left && Dest.Top == Source.Top && Dest.Right == Source.Right &&
      Dest.Bottom == Source.Bottom && Dest.Width() <= kNarrowStrip) {
    std::array<Rect, 1> strip{Dest};
    CopyTogether(e, strip);
    return;
  }
  const Rect written = platform::CopyRect(e.surfaces.Image1, Dest, e.surfaces.copypic, Source);
  e.damage.Add(written);
  if (e.copyObserver && !written.Empty()) {
    e.copyObserver->Copied(written, Source.Left - Dest.Left, Source.Top - Dest.Top);
  }
}

void CopyFrameRectDelta(Engine& e, Rect current, Rect previous) {
  current = Normalised(current);
  previous = Normalised(previous);
  if (current.Empty()) return;
  const int top = std::max(current.Top, previous.Top);
  const int bottom = std::min(current.Bottom, previous.Bottom);
  const int left = std::max(current.Left, previous.Left);
  const int right = std::min(current.Right, previous.Right);
  if (previous.Empty() || top >= bottom || left >= right) {
    CopyFrameRect(e, current, current);
    return;
  }
  const auto copy = [&](Rect r) {
    if (!r.Empty()) CopyFrameRect(e, r, r);
  };
  copy({current.Left, current.Top, current.Right, top});
  copy({current.Left, bottom, current.Right, current.Bottom});
  // The pieces beside `previous` are thin and span the same rows: one pass over those rows for
  // both, where a copy each would walk them twice.
  std::array<Rect, 2> sides{
      {{current.Left, top, left, bottom}, {right, top, current.Right, bottom}}};
  CopyTogether(e, sides);
}

void QueueFrameRect(Engine& e, Rect r) {
  if (e.queued.Room() == 0) FlushFrameCopies(e);
  e.queued.Push(Normalised(r));
}

void QueueTile(Engine& e, int Col, int Row) {
  QueueFrameRect(e, TileRect(e.state, Col, Row));
}

void FlushFrameCopies(Engine& e) {
  CopyTogether(e, {e.queued.Data(), e.queued.Size()});
  e.queued.Shrink(0);
}

void CopyTile(Engine& e, int Col, int Row, int SrcCol, int SrcRow) {
  if (SrcCol == 0) SrcCol = Col;
  if (SrcRow == 0) SrcRow = Row;
  CopyFrameRect(e, TileRect(e.state, Col, Row), TileRect(e.state, SrcCol, SrcRow));
}

void ComposeNextFrame(Engine& e, const std::string& FileName) {
  Surfaces& s = e.surfaces;
  const saver::SaverSettings& settings = e.settings;
  const int W = e.W(), H = e.H();
  // A prepared frame needs no staging picture: none is made for it.
  if (!e.framePrepared && (s.copiedPictureFromJPEG.Width() != kStagingWidth ||
                           s.copiedPictureFromJPEG.Height() != kStagingHeight)) {
    s.copiedPictureFromJPEG.Resize(kStagingWidth, kStagingHeight);
  }

  // The frame and the staging picture start black. Where the placement below overwrites them
  // anyway, the blacking is left to it, so each pixel of the frame is written once.
  const auto blackAll = [&] {
    s.copypic.Fill({0, 0, W, H}, kBlack);
    s.copiedPictureFromJPEG.Fill({0, 0, kStagingWidth, kStagingHeight}, kBlack);
  };
  if (e.framePrepared) {
    // The frame is made already; only the flag goes on it.
  } else if (FileName.empty()) {
    blackAll();
  } else {
    try {
      Stage(e, FileName);
    } catch (...) {
      blackAll();
      throw;
    }
    if (settings.RandomImagePosition) {
      PlaceAtRandom(e, W, H);
    } else if (settings.StretchImagesToFit) {
      PlaceStretched(e, W, H);
    } else {
      // Plain placement: the frame is the photograph itself, 1024 x 768. The effects copy
      // nothing from beyond it, so a larger screen keeps its black border.
      s.copypic = s.copiedPictureFromJPEG;
    }
  }

  if (settings.ShowFlag) {
    const Rect slot = FlagSlotOnFrame(W, H);
    e.state.FlagX = slot.Left;
    e.state.FlagY = slot.Top;
    // The stamp of frame 1, exactly as the flag animation draws it.
    platform::CopyRect(s.copypic, slot, s.flags, FlagStripRect(1));
  }
}

void StartRandomTransition(Engine& e, const std::string& FileName) {
  const std::string& mask = e.settings.TransEffects;
  // Positions beyond the list are never drawn: they name no effect.
  const int length = static_cast<int>(std::min<std::size_t>(mask.size(), kTransitionCount));
  const auto enabled = [&](int p) { return mask[static_cast<std::size_t>(p - 1)] != '0'; };

  int p = 1;  // an empty mask starts the first entry
  if (length > 0) {
    bool any = false;
    for (int q = 1; q <= length && !any; ++q) any = enabled(q);
    if (!any) {
      // Every effect disabled: the picture still changes, all at once.
      ComposeNextFrame(e, FileName);
      CopyFrameRect(e, {0, 0, e.W(), e.H()}, {0, 0, e.W(), e.H()});
      e.state.ActiveEffect = 0;
      e.state.EffectRunning = false;
      return;
    }
    do {
      p = e.R(length) + 1;
    } while (!enabled(p));
  }
  TransitionList()[static_cast<std::size_t>(p - 1)].Start(e, FileName);
}

void StartRandomTransitionOnPreparedFrame(Engine& e) {
  struct Prepared {
    Engine& e;
    explicit Prepared(Engine& engine) : e(engine) { e.framePrepared = true; }
    ~Prepared() { e.framePrepared = false; }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
  } prepared(e);
  StartRandomTransition(e, std::string());
}

void ClearDisplay(Engine& e, int width, int height) {
  e.surfaces.Image1.Resize(width, height, kBlack);
  e.surfaces.copypic.Resize(width, height, kBlack);
  e.damage.Add({0, 0, e.W(), e.H()});
}

void StepActiveEffect(Engine& e) {
  const int active = e.state.ActiveEffect;
  for (const StepTableRow& row : StepTable()) {
    if (active >= row.FirstEffect && active <= row.LastEffect) {
      row.Step(e);
      return;
    }
  }
}

}  // namespace qm::transition
