// The region of the show window to repaint after a tick, made from the rectangles the tick
// changed (the engine's damage list).
//
// Every rectangle of a region costs the toolkit some book-keeping and a request to the display
// server when the window is flushed, whatever its size, so a step that changed many thin pieces
// side by side (the columns of a dissolve, the edges of a grid of contracting blocks) would cost
// far more than its pixels. Each band of rows therefore keeps at most kMaxPiecesPerBand pieces:
// the widest gaps between the pieces stay unpainted, the narrower ones are repainted with their
// neighbours. Everything that changed is always in the region.
#pragma once

#include <QRegion>
#include <cstddef>
#include <span>

#include "platform/surface.h"

namespace qm::saver {

inline constexpr std::size_t kMaxPiecesPerBand = 16;

QRegion RegionToRepaint(std::span<const platform::Rect> changed);

// The show draws in device pixels; the toolkit's windows count in units of `ratio` device pixels
// on a scaled desktop. Both maps round outward, so nothing in the given region is left out:
// DeviceToLogical adds a unit on every side (the toolkit rounds its own way when it flushes the
// window), LogicalToDevice covers every device pixel a unit touches. A ratio of 1 changes nothing.
QRegion DeviceToLogical(const QRegion& device, double ratio);
QRegion LogicalToDevice(const QRegion& logical, double ratio);

}  // namespace qm::saver
