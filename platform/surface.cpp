// Pixel surfaces: fill, and the one rectangle copy (plain or nearest-neighbour scaled, clipped)
// through which every picture of the show goes. The effects call the copy thousands of times per
// tick with thin strips, so the plain path is a row loop without allocation and the scaled path
// works from a column map kept between calls.
#include "platform/surface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qm::platform {

namespace {

using Int64 = std::int64_t;

std::size_t Index(Int64 v) {
  return static_cast<std::size_t>(v);
}

void Normalise(Rect& r) {
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
}

// Copies `count` pixels; the thin strips of the curtains and dissolves are one or two pixels wide,
// where a call into memmove costs more than the copy.
inline void CopyPixels(Pixel* to, const Pixel* from, std::size_t count) {
  if (count <= 4) {
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
    return;
  }
  // A long forward copy whose destination lies a few bytes after its source modulo 4 KiB (a
  // picture moved by one to fifteen pixels) makes every load wait for an unrelated store to the
  // same page offset: the string-copy path of memmove then runs five to ten times slower. Short
  // pieces take the vector path, which keeps far fewer stores in flight.
  constexpr std::size_t kPiece = 512;
  const auto distance =
      (reinterpret_cast<std::uintptr_t>(to) - reinterpret_cast<std::uintptr_t>(from)) & 4095u;
  if (count > kPiece && distance != 0 && distance < 64) {
    for (std::size_t done = 0; done < count; done += kPiece)
      std::memmove(to + done, from + done, std::min(kPiece, count - done) * sizeof(Pixel));
    return;
  }
  std::memmove(to, from, count * sizeof(Pixel));
}

Rect CopyPlain(Surface& to, const Rect& dest, const Surface& from, const Rect& src) {
  // Offset from source to destination coordinates; the copied region is the destination
  // rectangle cut to both surfaces.
  const Int64 dx = Int64{dest.Left} - src.Left;
  const Int64 dy = Int64{dest.Top} - src.Top;
  const Int64 x0 = std::max<Int64>({dest.Left, 0, dx});
  const Int64 x1 = std::min<Int64>({dest.Right, to.Width(), Int64{from.Width()} + dx});
  const Int64 y0 = std::max<Int64>({dest.Top, 0, dy});
  const Int64 y1 = std::min<Int64>({dest.Bottom, to.Height(), Int64{from.Height()} + dy});
  if (x0 >= x1 || y0 >= y1) return {};

  const std::size_t count = Index(x1 - x0);
  const auto copyRow = [&](Int64 y) {
    CopyPixels(to.Row(static_cast<int>(y)) + x0, from.Row(static_cast<int>(y - dy)) + (x0 - dx),
               count);
  };
  // Within one surface a downward move must copy the lower rows first.
  if (&to == &from && dy > 0) {
    for (Int64 y = y1 - 1; y >= y0; --y) copyRow(y);
  } else if (count == 1) {
    // A one-pixel column: walk both surfaces by their strides.
    const std::size_t toStride = Index(to.Stride());
    const std::size_t fromStride = Index(from.Stride());
    Pixel* d = to.Row(static_cast<int>(y0)) + x0;
    const Pixel* s = from.Row(static_cast<int>(y0 - dy)) + (x0 - dx);
    for (Int64 y = y0; y < y1; ++y, d += toStride, s += fromStride) *d = *s;
  } else if (count <= 64) {
    // Narrow and tall: each row is a separate cache line or two, a page apart from the last, so
    // the hardware does not fetch ahead; ask for the lines a few rows down.
    constexpr Int64 kAhead = 8;
    for (Int64 y = y0; y < y1; ++y) {
      if (y + kAhead < y1) {
        const Pixel* s = from.Row(static_cast<int>(y + kAhead - dy)) + (x0 - dx);
        Pixel* d = to.Row(static_cast<int>(y + kAhead)) + x0;
        __builtin_prefetch(s, 0, 0);
        __builtin_prefetch(s + count - 1, 0, 0);
        __builtin_prefetch(d, 1, 0);
        __builtin_prefetch(d + count - 1, 1, 0);
      }
      copyRow(y);
    }
  } else {
    for (Int64 y = y0; y < y1; ++y) copyRow(y);
  }
  return Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
              static_cast<int>(y1)};
}

// The source coordinate that destination offset t (0 ... destSize - 1) takes its pixel from.
inline Int64 SourceOf(Int64 t, Int64 srcStart, Int64 srcSize, Int64 destSize) {
  return srcStart + t * srcSize / destSize;
}

// Column map of the scaled copy, kept between calls so that a copy allocates only when it is
// wider than every copy before it.
thread_local std::vector<std::int32_t> columnMap;

Rect CopyScaled(Surface& to, const Rect& dest, const Surface& from, const Rect& src) {
  const Int64 dW = Int64{dest.Right} - dest.Left, dH = Int64{dest.Bottom} - dest.Top;
  const Int64 sW = Int64{src.Right} - src.Left, sH = Int64{src.Bottom} - src.Top;

  // Destination columns on the target whose source column lies on the source surface. The map
  // from destination to source is monotone, so both sets are runs and the cut is proportional.
  Int64 x0 = std::max<Int64>(dest.Left, 0);
  Int64 x1 = std::min<Int64>(dest.Right, to.Width());
  while (x0 < x1 && SourceOf(x0 - dest.Left, src.Left, sW, dW) < 0) ++x0;
  while (x0 < x1 && SourceOf(x1 - 1 - dest.Left, src.Left, sW, dW) >= from.Width()) --x1;
  Int64 y0 = std::max<Int64>(dest.Top, 0);
  Int64 y1 = std::min<Int64>(dest.Bottom, to.Height());
  while (y0 < y1 && SourceOf(y0 - dest.Top, src.Top, sH, dH) < 0) ++y0;
  while (y0 < y1 && SourceOf(y1 - 1 - dest.Top, src.Top, sH, dH) >= from.Height()) --y1;
  if (x0 >= x1 || y0 >= y1) return {};

  const std::size_t count = Index(x1 - x0);
  if (columnMap.size() < count) columnMap.resize(count);
  std::int32_t* map = columnMap.data();
  for (std::size_t i = 0; i < count; ++i) {
    map[i] = static_cast<std::int32_t>(
        SourceOf(x0 + static_cast<Int64>(i) - dest.Left, src.Left, sW, dW));
  }

  Int64 previousSource = -1;
  const Pixel* previousRow = nullptr;
  for (Int64 y = y0; y < y1; ++y) {
    Pixel* d = to.Row(static_cast<int>(y)) + x0;
    const Int64 sy = SourceOf(y - dest.Top, src.Top, sH, dH);
    if (sy == previousSource && &to != &from) {
      // A repeated source row is the destination row just made.
      std::memcpy(d, previousRow, count * sizeof(Pixel));
    } else {
      const Pixel* s = from.Row(static_cast<int>(sy));
      for (std::size_t i = 0; i < count; ++i) d[i] = s[map[i]];
    }
    previousSource = sy;
    previousRow = d;
  }
  return Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
              static_cast<int>(y1)};
}

}  // namespace

Surface::Surface(int width, int height, Pixel fill) {
  Resize(width, height, fill);
}

Surface::Surface(const Surface& other)
    : width_(other.width_),
      height_(other.height_),
      heap_(other.pixels_, other.pixels_ + other.Count()) {
  pixels_ = heap_.data();
}

Surface& Surface::operator=(const Surface& other) {
  if (this != &other) *this = Surface(other);
  return *this;
}

Surface::Surface(Surface&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::exchange(other.pixels_, nullptr)),
      heap_(std::move(other.heap_)),
      memory_(std::exchange(other.memory_, nullptr)),
      lent_(std::exchange(other.lent_, nullptr)) {}

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this != &other) {
    ReleaseLent();
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::exchange(other.pixels_, nullptr);
    heap_ = std::move(other.heap_);
    memory_ = std::exchange(other.memory_, nullptr);
    lent_ = std::exchange(other.lent_, nullptr);
  }
  return *this;
}

Surface::~Surface() {
  ReleaseLent();
}

void Surface::ReleaseLent() {
  if (lent_ != nullptr) memory_->Release(lent_, Count());
  lent_ = nullptr;
}

void Surface::UseMemory(PixelMemory* memory) {
  if (memory == memory_) return;
  Pixel* const lent = memory != nullptr && Count() > 0 ? memory->Acquire(width_, height_) : nullptr;
  std::vector<Pixel> heap;
  Pixel* const to = lent != nullptr ? lent : (heap.assign(Count(), kBlack), heap.data());
  std::copy(pixels_, pixels_ + Count(), to);
  ReleaseLent();
  memory_ = memory;
  lent_ = lent;
  heap_ = std::move(heap);
  pixels_ = to;
}

void Surface::Resize(int width, int height, Pixel fill) {
  // The old pixels go first: the memory may have room for one picture of the screen's size only.
  ReleaseLent();
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  lent_ = memory_ != nullptr && Count() > 0 ? memory_->Acquire(width_, height_) : nullptr;
  if (lent_ != nullptr) {
    std::vector<Pixel>().swap(heap_);
    pixels_ = lent_;
    std::fill(pixels_, pixels_ + Count(), fill);
  } else {
    heap_.assign(Count(), fill);
    pixels_ = heap_.data();
  }
}

void Surface::Fill(const Rect& r, Pixel colour) {
  Rect n = r;
  Normalise(n);
  const int x0 = std::max(n.Left, 0), x1 = std::min(n.Right, width_);
  const int y0 = std::max(n.Top, 0), y1 = std::min(n.Bottom, height_);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) std::fill(Row(y) + x0, Row(y) + x1, colour);
}

Rect CopyRect(Surface& to, Rect dest, const Surface& from, Rect src) {
  Normalise(dest);
  Normalise(src);
  if (dest.Right == dest.Left || dest.Bottom == dest.Top) return {};
  if (src.Right == src.Left || src.Bottom == src.Top) return {};
  if (to.IsEmpty() || from.IsEmpty()) return {};
  const bool sameSize = Int64{dest.Right} - dest.Left == Int64{src.Right} - src.Left &&
                        Int64{dest.Bottom} - dest.Top == Int64{src.Bottom} - src.Top;
  return sameSize ? CopyPlain(to, dest, from, src) : CopyScaled(to, dest, from, src);
}

}  // namespace qm::platform
