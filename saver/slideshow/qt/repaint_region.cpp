// RegionToRepaint: the changed rectangles cut into bands of rows at their edges, the pieces of
// each band joined where they overlap or touch and across the gaps that cost less than a
// rectangle; bands with the same pieces as the one above extend its rectangles. The maps between
// device pixels and the toolkit's units build their regions the same way, without the joins.
#include "saver/slideshow/qt/repaint_region.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qm::saver {

namespace {

// The union of `rects` as banded rectangles, in one sweep over the rows: each band looks only at
// the rectangles that cross it. With `joinGaps`, the narrow gaps of each band are filled as
// RepaintPieces promises.
// Scratch space kept between calls: the show repaints every few milliseconds.
struct Scratch {
  std::vector<platform::Rect> rects;
  std::vector<int> edges;
  std::vector<const platform::Rect*> active;   // the rectangles that reach into this band
  std::vector<std::pair<int, int>> spans;      // [left, right) pieces of the band
  std::vector<std::pair<int, int>> lastSpans;  // those of the band just above, when adjacent
};

Scratch& ScratchSpace() {
  thread_local Scratch scratch;
  return scratch;
}

void BandedUnion(std::span<const platform::Rect> given, bool joinGaps,
                 std::vector<platform::Rect>& out) {
  out.clear();
  Scratch& scratch = ScratchSpace();
  std::vector<platform::Rect>& rects = scratch.rects;
  rects.clear();
  for (const platform::Rect& r : given)
    if (!r.Empty()) rects.push_back(r);
  if (rects.empty()) return;
  std::vector<int>& edges = scratch.edges;
  edges.clear();
  for (const platform::Rect& r : rects) {
    edges.push_back(r.Top);
    edges.push_back(r.Bottom);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::sort(rects.begin(), rects.end(),
            [](const platform::Rect& a, const platform::Rect& b) { return a.Top < b.Top; });

  std::vector<const platform::Rect*>& active = scratch.active;
  std::vector<std::pair<int, int>>& spans = scratch.spans;
  std::vector<std::pair<int, int>>& lastSpans = scratch.lastSpans;
  active.clear();
  lastSpans.clear();
  std::size_t next = 0;  // the first rectangle not yet active
  int lastBottom = 0;
  for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
    const int top = edges[band], bottom = edges[band + 1];
    std::erase_if(active, [top](const platform::Rect* r) { return r->Bottom <= top; });
    for (; next < rects.size() && rects[next].Top <= top; ++next) active.push_back(&rects[next]);
    if (active.empty()) {
      lastSpans.clear();
      continue;
    }
    spans.clear();
    for (const platform::Rect* r : active) spans.emplace_back(r->Left, r->Right);
    std::sort(spans.begin(), spans.end());
    const long height = bottom - top;
    std::size_t n = 0;
    for (const auto& s : spans) {
      const int gap = n > 0 ? s.first - spans[n - 1].second : 0;
      // Overlapping and touching pieces become one; so do those across a cheap gap.
      const bool join =
          n > 0 &&
          (gap <= 0 || (joinGaps && (gap <= kJoinGapWidth || gap * height <= kJoinGapPixels)));
      if (join)
        spans[n - 1].second = std::max(spans[n - 1].second, s.second);
      else
        spans[n++] = s;
    }
    spans.resize(n);
    if (top == lastBottom && spans == lastSpans) {
      // The same pieces as the band above: those rectangles grow down.
      for (std::size_t i = out.size() - spans.size(); i < out.size(); ++i) out[i].Bottom = bottom;
    } else {
      for (const auto& [left, right] : spans) out.push_back({left, top, right, bottom});
    }
    std::swap(lastSpans, spans);
    lastBottom = bottom;
  }
}

// Snaps `value` to a whole number when it lies within rounding noise of one, so that exact
// multiples of the ratio never grow by a pixel.
double Snap(double value) {
  const double whole = std::round(value);
  return std::abs(value - whole) < 1e-6 ? whole : value;
}

QRegion Scaled(const QRegion& region, double factor, int margin) {
  std::vector<platform::Rect> rects, banded;
  rects.reserve(static_cast<std::size_t>(region.rectCount()));
  for (const QRect& r : region) {
    rects.push_back({static_cast<int>(std::floor(Snap(r.x() * factor))) - margin,
                     static_cast<int>(std::floor(Snap(r.y() * factor))) - margin,
                     static_cast<int>(std::ceil(Snap((r.x() + r.width()) * factor))) + margin,
                     static_cast<int>(std::ceil(Snap((r.y() + r.height()) * factor))) + margin});
  }
  BandedUnion(rects, false, banded);
  return BandedRegion(banded);
}

}  // namespace

void RepaintPieces(std::span<const platform::Rect> changed, std::vector<platform::Rect>& pieces) {
  BandedUnion(changed, true, pieces);
}

std::vector<platform::Rect> RepaintPieces(std::span<const platform::Rect> changed) {
  std::vector<platform::Rect> pieces;
  RepaintPieces(changed, pieces);
  return pieces;
}

QRegion RegionToRepaint(std::span<const platform::Rect> changed) {
  return BandedRegion(RepaintPieces(changed));
}

std::vector<platform::Rect> RegionRects(const QRegion& region) {
  std::vector<platform::Rect> rects;
  rects.reserve(static_cast<std::size_t>(region.rectCount()));
  for (const QRect& r : region)
    rects.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  return rects;
}

QRegion BandedRegion(const std::vector<platform::Rect>& banded) {
  std::vector<QRect> rects;
  rects.reserve(banded.size());
  for (const platform::Rect& r : banded) rects.emplace_back(r.Left, r.Top, r.Width(), r.Height());
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

QRegion DeviceToLogical(const QRegion& device, double ratio) {
  if (ratio == 1.0) return device;
  return Scaled(device, 1.0 / ratio, 1);
}

QRegion LogicalToDevice(const QRegion& logical, double ratio) {
  if (ratio == 1.0) return logical;
  return Scaled(logical, ratio, 0);
}

}  // namespace qm::saver
