// The region of the show window to repaint after a tick, made from the rectangles the tick
// changed (the engine's damage list).
//
// Every rectangle of a region costs the toolkit some book-keeping and the display server a
// request of its own when the window is flushed, whatever its size, so a step that changed many
// thin pieces side by side (the columns of a dissolve, the edges of a grid of contracting blocks)
// would cost far more than its pixels as one rectangle each. Two pieces of a band of rows are
// therefore repainted as one, gap included, where the gap costs less than a rectangle: where it
// is narrower than a cache line (its rows' memory is read for the pieces anyway) or holds few
// pixels. Wider gaps stay unpainted, however many pieces the band holds. Everything that changed
// is always in the region, and nothing outside the rows' changes is painted.
#pragma once

#include <QRegion>
#include <span>
#include <vector>

#include "platform/surface.h"

namespace qm::saver {

// A gap of at most this many pixels across is repainted with its neighbours: one cache line of
// 32-bit pixels.
inline constexpr int kJoinGapWidth = 16;
// A gap of at most this many pixels in all (width times the band's height) is repainted with its
// neighbours: about what one more rectangle costs the toolkit and the display server.
inline constexpr long kJoinGapPixels = 4096;

// The pieces to repaint, banded as a QRegion keeps its rectangles: top to bottom, left to right,
// the pieces of a band sharing their top and bottom.
std::vector<platform::Rect> RepaintPieces(std::span<const platform::Rect> changed);
// The same into `pieces`, whose memory is used again.
void RepaintPieces(std::span<const platform::Rect> changed, std::vector<platform::Rect>& pieces);
QRegion RegionToRepaint(std::span<const platform::Rect> changed);

// The rectangles of a region, and a region of banded rectangles (as RepaintPieces gives them).
std::vector<platform::Rect> RegionRects(const QRegion& region);
QRegion BandedRegion(const std::vector<platform::Rect>& banded);

// The show draws in device pixels; the toolkit's windows count in units of `ratio` device pixels
// on a scaled desktop. Both maps round outward, so nothing in the given region is left out:
// DeviceToLogical adds a unit on every side (the toolkit rounds its own way when it flushes the
// window), LogicalToDevice covers every device pixel a unit touches. A ratio of 1 changes nothing.
QRegion DeviceToLogical(const QRegion& device, double ratio);
QRegion LogicalToDevice(const QRegion& logical, double ratio);

}  // namespace qm::saver
