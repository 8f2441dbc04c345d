// Pixel surfaces and the rectangle copies that every picture of the program goes through.
//
// A Surface holds 32-bit pixels 0x00RRGGBB, row by row (stride in pixels). Rectangles are
// (Left, Top, Right, Bottom) with Right and Bottom excluded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::platform {

using Pixel = std::uint32_t;  // 0x00RRGGBB
constexpr Pixel kBlack = 0x000000;

struct Rect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The pixels that both rectangles cover: an empty rectangle where they do not meet.
inline Rect Intersection(const Rect& a, const Rect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

// Memory for a surface's pixels from outside the program's heap: a window's memory that the
// display server reads the picture from, so that showing it copies nothing.
class PixelMemory {
 public:
  virtual ~PixelMemory() = default;
  // Memory for a picture of `width` x `height` pixels, row after row without gaps, or nullptr
  // when there is none to be had (the surface then keeps its pixels on the heap). The size, not
  // only the count: a window's bitmap has the picture's shape.
  virtual Pixel* Acquire(int width, int height) = 0;
  // Takes back what Acquire gave (`count` pixels), once the surface is done with it.
  virtual void Release(Pixel* pixels, std::size_t count) = 0;
};

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, Pixel fill = kBlack);
  // A copy keeps its pixels on the heap, whatever memory the original uses.
  Surface(const Surface& other);
  Surface& operator=(const Surface& other);
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  ~Surface();

  // From now on the surface takes its pixels from `memory` (nullptr: the heap); what it shows
  // stays. `memory` must outlive the surface, or the next call.
  void UseMemory(PixelMemory* memory);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return width_; }
  bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }

  // Gives the surface a new size; its content becomes `fill`.
  void Resize(int width, int height, Pixel fill = kBlack);

  Pixel* Row(int y) {
    return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  const Pixel* Row(int y) const {
    return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  Pixel At(int x, int y) const { return Row(y)[x]; }
  void Set(int x, int y, Pixel p) { Row(y)[x] = p; }
  Pixel* Data() { return pixels_; }
  const Pixel* Data() const { return pixels_; }

  // Fills the part of `r` that lies on the surface.
  void Fill(const Rect& r, Pixel colour);

 private:
  std::size_t Count() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  }
  // Gives back the memory's pixels, if the surface has them.
  void ReleaseLent();

  int width_ = 0;
  int height_ = 0;
  Pixel* pixels_ = nullptr;  // into heap_, or memory that memory_ lent
  std::vector<Pixel> heap_;
  PixelMemory* memory_ = nullptr;
  Pixel* lent_ = nullptr;  // what memory_ gave, for Count() pixels
};

// Copies `src` of `from` onto `dest` of `to`, by these rules:
//  1. Right < Left swaps the two (likewise Bottom and Top), in each rectangle separately; since
//     callers invert both rectangles alike nothing is ever mirrored.
//  2. A rectangle of zero width or height copies nothing.
//  3. Where the sizes differ, the source is scaled by repeating or dropping pixels (nearest
//     neighbour, no smoothing).
//  4. Parts of either rectangle that lie outside its surface are cut away together with the
//     matching part of the other rectangle (in proportion when scaled); destination pixels that
//     receive nothing keep what they show.
// Returns the destination rectangle actually written (empty when nothing was).
Rect CopyRect(Surface& to, Rect dest, const Surface& from, Rect src);

}  // namespace qm::platform
