// The transition engine: the surfaces of the show, the state that all effects share, and the
// routines that compose the next frame, start a random effect and step the running one.
//
// Nothing here knows of Qt or of the clock: the window hands in the settings, the random
// generator and Timer1, and repaints the rectangles that `damage` collects.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/random.h"
#include "platform/surface.h"
#include "platform/timer.h"

namespace qm::saver {
struct SaverSettings;
}

namespace qm::transition {

using platform::Rect;
using platform::Surface;

// The flag strip: kFlagFrames frames of kFlagFrameWidth x kFlagFrameHeight side by side. A frame
// is copied without its last column and row, stretched onto its slot of the full frame size; the
// composed frame carries frame 1, and the flag animation draws every frame the same way.
inline constexpr int kFlagFrames = 8;
inline constexpr int kFlagFrameWidth = 200;
inline constexpr int kFlagFrameHeight = 116;

// The strip rectangle of frame f (1 ... kFlagFrames).
constexpr Rect FlagStripRect(int f) {
  const int left = kFlagFrameWidth * (f - 1);
  return {left, 0, left + kFlagFrameWidth - 1, kFlagFrameHeight - 1};
}

// The flag's slot with its top-left corner at (x, y).
constexpr Rect FlagSlot(int x, int y) {
  return {x, y, x + kFlagFrameWidth, y + kFlagFrameHeight};
}

// The slot that ComposeNextFrame stamps the flag into on a frame of W x H: FlagX = W - 220,
// FlagY = H - 150.
constexpr Rect FlagSlotOnFrame(int W, int H) {
  return FlagSlot(W - 220, H - 150);
}

struct Surfaces {
  Surface Image1;                 // what the user sees; the window's size
  Surface copypic;                // the composed next frame; effects only read it
  Surface copiedPictureFromJPEG;  // staging picture, 1024 x 768
  Surface flags;                  // the flag strip, 1600 x 116, eight frames of 200 x 116
};

// Flags of the grid cells already revealed, indices -1 ... 128 on both axes.
class CellGrid {
 public:
  static constexpr int kFirst = -1;
  static constexpr int kLast = 128;
  static constexpr int kSide = kLast - kFirst + 1;  // 130

  bool Get(int col, int row) const { return done_[Index(col, row)]; }
  void Set(int col, int row, bool v) { done_[Index(col, row)] = v; }
  void ClearAll() { done_.fill(false); }

 private:
  static std::size_t Index(int col, int row) {
    return static_cast<std::size_t>(col - kFirst) * kSide + static_cast<std::size_t>(row - kFirst);
  }
  std::array<bool, static_cast<std::size_t>(kSide) * kSide> done_{};
};

// State shared by all effects; only one effect runs at a time. The comment of each field names
// the families that use it.
struct TransitionState {
  std::uint8_t ActiveEffect = 0;  // selects the step routine; 0 = none (all)
  bool EffectRunning = false;     // the timer steps the effect while true (all)
  int PlacementWidth = 800;       // region placed at a random position (ComposeNextFrame)
  int PlacementHeight = 600;
  int FlagX = 0;  // top-left corner of the flag slot (ComposeNextFrame, flag animation)
  int FlagY = 0;
  int EffectCounter = 0;   // progress counter (all)
  int EffectCounter2 = 0;  // strip extent (curtains)
  int EffectCounter3 = 0;  // strip kind being drawn (curtains)
  int FrameWidth = 0;      // working size: W, H; W + 30, H + 30 for the curtains (all)
  int FrameHeight = 0;
  int HalfWidth = 0;  // FrameWidth / 2, FrameHeight / 2 (outward wipes)
  int HalfHeight = 0;
  int EffectLimit = 0;   // counter value at which the effect ends (all)
  int EffectStep = 0;    // step, band size or count drawn by the start routine (all)
  int TickInterval = 0;  // Timer1 interval in ms drawn by the start routine (all)
  int EffectMode = 0;    // variant: direction, shape, pass (outward wipes, move-in, wipes,
                         // random blocks, interlaces)
  std::array<int, 5> StripKinds{};                      // entries 1 ... 4 (curtains)
  std::vector<int> LineOrder = std::vector<int>(4096);  // shuffled lines (line dissolves)
  int CellWidth = 0;  // grid cell size of CopyTile (random blocks, block dissolves)
  int CellHeight = 0;
  CellGrid CellDone;  // revealed cells (random blocks, block dissolves)
};

// Screen rectangles changed since the window last repainted. Fixed capacity, so a step never
// allocates; past the capacity the rectangles merge into their bounding box.
class DamageList {
 public:
  static constexpr std::size_t kCapacity = 512;
  void Add(const Rect& r) {
    if (r.Empty()) return;
    if (count_ < kCapacity) {
      rects_[count_++] = r;
    } else {
      MergeInto(r);
    }
  }
  std::span<const Rect> Rects() const { return {rects_.data(), count_}; }
  bool Empty() const { return count_ == 0; }
  void Clear() { count_ = 0; }

 private:
  void MergeInto(const Rect& r);  // full: everything becomes one bounding box
  std::array<Rect, kCapacity> rects_{};
  std::size_t count_ = 0;
};

// Rectangles queued within a tick for one batched copy (QueueFrameRect, FlushFrameCopies). The
// capacity is fixed, so a step never allocates; it holds more than any effect queues in a tick
// on a screen up to 3840 pixels wide (the curtains' columns of the narrowest bands), and a queue
// that fills up on a wider one is simply copied and started again.
class CopyQueue {
 public:
  static constexpr std::size_t kCapacity = 4096;
  std::size_t Size() const { return size_; }
  std::size_t Room() const { return kCapacity - size_; }
  Rect* Data() { return rects_.data(); }
  // Makes `count` more rectangles (at most Room()) part of the queue, written at Data() + Size().
  void Grow(std::size_t count) { size_ += count; }
  void Shrink(std::size_t size) { size_ = size; }
  void Push(const Rect& r) { rects_[size_++] = r; }

 private:
  std::array<Rect, kCapacity> rects_{};
  std::size_t size_ = 0;
};

// Sees every copy of the frame onto the screen, after clipping: the screen rectangle written and
// the offset (dx, dy) of its source in the frame (the source is dest moved by dx, dy). The
// benchmarks record the effects' copies through it; nothing else needs it.
class CopyObserver {
 public:
  virtual ~CopyObserver() = default;
  virtual void Copied(const Rect& dest, int dx, int dy) = 0;
};

class Engine {
 public:
  Engine(const saver::SaverSettings& showSettings, platform::Random& generator,
         platform::Timer& timer)
      : settings(showSettings),
        random(generator),
        timer1(timer),
        seeded_(dynamic_cast<platform::SeededRandom*>(&generator)) {}

  // The program's generator is drawn from inline (the block dissolves draw hundreds of values a
  // tick); any other generator, such as a test's script, through the interface.
  int R(int n) { return seeded_ ? seeded_->R(n) : random.R(n); }
  // Calls f with the generator as its most specific type, for loops of many draws. The
  // program's generator is handed over as a copy on the stack, written back afterwards: each R
  // in f is then inline and its state stays in registers. Held by reference, its state would be
  // written back to memory and read again around every store of a byte (cell flags, which may
  // alias anything). So f draws from the generator it is given, never through R.
  template <typename F>
  void WithGenerator(F&& f) {
    if (seeded_) {
      platform::SeededRandom local = *seeded_;
      f(local);
      *seeded_ = local;
    } else {
      f(random);
    }
  }
  int W() const { return surfaces.Image1.Width(); }
  int H() const { return surfaces.Image1.Height(); }

  Surfaces surfaces;
  TransitionState state;
  DamageList damage;
  const saver::SaverSettings& settings;
  platform::Random& random;
  platform::Timer& timer1;
  CopyObserver* copyObserver = nullptr;
  CopyQueue queued;  // QueueFrameRect ... FlushFrameCopies
  // True while an effect starts on a frame that copypic already holds (a picture of the user's
  // own, prepared away from the GUI thread): ComposeNextFrame then only stamps the flag on it.
  bool framePrepared = false;

 private:
  platform::SeededRandom* seeded_;
};

// Copies Source of copypic onto Dest of Image1 by the rules of platform::CopyRect and records the
// changed screen rectangle in `damage`.
void CopyFrameRect(Engine& e, Rect Dest, Rect Source);

// Copies what `current` adds to `previous` (the same rectangle of frame and screen, normalised
// as CopyFrameRect does). For effects that redraw a growing or moving shape every tick: when
// `previous` is what the last tick copied, the screen ends exactly as if `current` had been
// copied whole, at the cost of the new pixels only. An empty `previous` copies all of `current`.
void CopyFrameRectDelta(Engine& e, Rect current, Rect previous);

// Queues a rectangle, the same one of frame and screen, for FlushFrameCopies. Effects that copy
// many thin or small pieces in a tick (columns, cells) queue them, so that their random draws
// come first and the pixels are then copied in one pass over each band of rows.
void QueueFrameRect(Engine& e, Rect r);

// Grid cell (Col, Row) of the screen (or the frame): cells count from 1 and are CellWidth x
// CellHeight pixels.
inline Rect TileRect(const TransitionState& s, int Col, int Row) {
  return {(Col - 1) * s.CellWidth, (Row - 1) * s.CellHeight, Col * s.CellWidth, Row * s.CellHeight};
}

// Queues grid cell (Col, Row) as CopyTile would copy it onto itself.
void QueueTile(Engine& e, int Col, int Row);

// Copies the queued rectangles and empties the queue. Rectangles spanning the same rows are
// copied together, row by row, so a thin column costs no walk of its own down both surfaces.
// The pixels, the clipping and the damage are those of one CopyFrameRect per rectangle; their
// order does not matter, since each copies the frame onto the same place.
void FlushFrameCopies(Engine& e);

// Copies grid cell (SrcCol, SrcRow) of the frame onto cell (Col, Row) of the screen; cells count
// from 1, and a source index of 0 means "the same as the destination".
void CopyTile(Engine& e, int Col, int Row, int SrcCol = 0, int SrcRow = 0);

// Composes the next frame into copypic from the JPEG file (decode, place or scale, flag stamp).
// Throws platform::JpegError for a file that cannot be read or decoded, after copypic and the
// staging picture have been blacked; the screen is not touched. While e.framePrepared is set the
// file is not read and copypic keeps its picture: only the flag is stamped.
void ComposeNextFrame(Engine& e, const std::string& FileName);

// Draws an enabled entry of the transition list and starts it. Errors of ComposeNextFrame leave
// it unchanged and reach the caller.
void StartRandomTransition(Engine& e, const std::string& FileName);

// StartRandomTransition on the frame that copypic holds already, of the screen's size: the
// effect is drawn, set up and run as for a composed photograph, the flag stamped as usual.
void StartRandomTransitionOnPreparedFrame(Engine& e);

// Paints Image1 black at the given (window) size and gives copypic the same size.
void ClearDisplay(Engine& e, int width, int height);

// The opening of a step routine: the tick has begun (EffectRunning off until the step says
// otherwise), and an effect that is `finished` ends here (ActiveEffect 0). False when it ended.
inline bool BeginStep(TransitionState& s, bool finished) {
  s.EffectRunning = false;
  if (finished) {
    s.ActiveEffect = 0;
    return false;
  }
  return true;
}

// Calls the step routine that the step table names for ActiveEffect (nothing for 0 or > 30).
void StepActiveEffect(Engine& e);

}  // namespace qm::transition
