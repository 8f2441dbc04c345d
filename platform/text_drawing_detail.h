// The halves of text_drawing.h that every system's text renderer shares: how the shadowed text
// is laid out around its line, and how the drawing goes back into the surface.
#pragma once

#include <cstddef>

#include "platform/surface.h"

namespace qm::platform::text_drawing_detail {

// How far the dark outline reaches around the text and how far below right its shadow falls, for
// text of `pixelHeight` device pixels to the em: both grow with the text.
struct ShadowGeometry {
  int outline = 1;
  int shadow = 2;
};
ShadowGeometry ShadowFor(int pixelHeight);

// Writes the drawing of `r` (its rows `stride` pixels apart, the fourth byte of each pixel
// ignored) into `r` of `surface`, which it must lie in; returns the smallest rectangle of the
// pixels that changed, empty when none did.
Rect WriteBackChanged(Surface& surface, const Rect& r, const Pixel* drawing, std::size_t stride);

}  // namespace qm::platform::text_drawing_detail
