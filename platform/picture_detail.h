// What every platform's picture decoders share: the error texts, the pixel budget, the stop, and
// the stored size that a caller's shown size asks for. Portable.
#pragma once

#include <stop_token>
#include <string>

#include "platform/picture.h"

namespace qm::platform::picture_detail {

// "cannot decode the picture file "<path>": <what>".
PictureError Failure(const std::string& path, const std::string& what);

// Throws when `decoded` is empty or above kMaxPicturePixels (for pixels held whole).
void CheckBudget(PictureSize decoded, const std::string& path);

// Throws when `read` is empty or above kMaxStreamedPicturePixels (for rows read one by one).
void CheckStreamedBudget(PictureSize read, const std::string& path);

// Reads every row of `reader` into a Picture, held to CheckBudget first.
Picture ReadWhole(PictureReader& reader, const std::string& path);

// Throws "stopped" once `stop` is requested.
void ThrowIfStopped(const std::stop_token& stop, const std::string& path);

// The stored size that covers the upright size `shown` asks for: axes swapped for the transposing
// orientations, each at least 1 and at most the stored full size.
PictureSize NeededStoredSize(const ShownSize& shown, Orientation orientation, PictureSize stored);

}  // namespace qm::platform::picture_detail
