// RegionToRepaint: the changed rectangles cut into bands of rows at their edges, the pieces of
// each band joined where they overlap or touch and, past kMaxPiecesPerBand, across their
// narrowest gaps; bands with the same pieces as the one above extend its rectangles.
#include "saver/slideshow/repaint_region.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace qm::saver {

QRegion RegionToRepaint(std::span<const platform::Rect> changed) {
  std::vector<int> edges;
  edges.reserve(changed.size() * 2);
  for (const platform::Rect& r : changed) {
    if (r.Empty()) continue;
    edges.push_back(r.Top);
    edges.push_back(r.Bottom);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  std::vector<QRect> rects;  // banded: top to bottom, left to right, as QRegion keeps them
  std::vector<std::pair<int, int>> spans;      // [left, right) pieces of the band
  std::vector<std::pair<int, int>> lastSpans;  // those of the band just above, when adjacent
  std::vector<std::pair<int, std::size_t>> gaps;
  int lastBottom = 0;
  for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
    const int top = edges[band], bottom = edges[band + 1];
    spans.clear();
    for (const platform::Rect& r : changed)
      if (!r.Empty() && r.Top <= top && r.Bottom >= bottom) spans.emplace_back(r.Left, r.Right);
    if (spans.empty()) {
      lastSpans.clear();
      continue;
    }
    std::sort(spans.begin(), spans.end());
    std::size_t n = 0;  // overlapping and touching pieces become one
    for (const auto& s : spans) {
      if (n > 0 && s.first <= spans[n - 1].second)
        spans[n - 1].second = std::max(spans[n - 1].second, s.second);
      else
        spans[n++] = s;
    }
    spans.resize(n);
    if (spans.size() > kMaxPiecesPerBand) {
      gaps.clear();
      for (std::size_t i = 0; i + 1 < spans.size(); ++i)
        gaps.emplace_back(spans[i + 1].first - spans[i].second, i);
      const auto kept = gaps.begin() + static_cast<std::ptrdiff_t>(kMaxPiecesPerBand - 1);
      std::nth_element(gaps.begin(), kept, gaps.end(), std::greater<>());
      std::vector<bool> cutAfter(spans.size(), false);
      for (auto it = gaps.begin(); it != kept; ++it) cutAfter[it->second] = true;
      std::size_t m = 0;
      for (std::size_t i = 0; i < spans.size(); ++i) {
        if (i == 0 || cutAfter[i - 1])
          spans[m++] = spans[i];
        else
          spans[m - 1].second = spans[i].second;
      }
      spans.resize(m);
    }
    if (top == lastBottom && spans == lastSpans) {
      // The same pieces as the band above: those rectangles grow down.
      for (std::size_t i = rects.size() - spans.size(); i < rects.size(); ++i)
        rects[i].setBottom(bottom - 1);
    } else {
      for (const auto& [left, right] : spans)
        rects.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    lastSpans = spans;
    lastBottom = bottom;
  }
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

namespace {

// Snaps `value` to a whole number when it lies within rounding noise of one, so that exact
// multiples of the ratio never grow by a pixel.
double Snap(double value) {
  const double whole = std::round(value);
  return std::abs(value - whole) < 1e-6 ? whole : value;
}

QRegion Scaled(const QRegion& region, double factor, int margin) {
  QRegion out;
  for (const QRect& r : region) {
    const int left = static_cast<int>(std::floor(Snap(r.x() * factor))) - margin;
    const int top = static_cast<int>(std::floor(Snap(r.y() * factor))) - margin;
    const int right = static_cast<int>(std::ceil(Snap((r.x() + r.width()) * factor))) + margin;
    const int bottom = static_cast<int>(std::ceil(Snap((r.y() + r.height()) * factor))) + margin;
    out += QRect(left, top, right - left, bottom - top);
  }
  return out;
}

}  // namespace

QRegion DeviceToLogical(const QRegion& device, double ratio) {
  if (ratio == 1.0) return device;
  return Scaled(device, 1.0 / ratio, 1);
}

QRegion LogicalToDevice(const QRegion& logical, double ratio) {
  if (ratio == 1.0) return logical;
  return Scaled(logical, ratio, 0);
}

}  // namespace qm::saver
