// What every platform's picture decoders share: the error texts, the pixel budget, the stop, and
// the stored size that a caller's shown size asks for. Portable.
#pragma once

#include <span>
#include <stop_token>
#include <string>
#include <string_view>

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

// The reduction, in eighths of the full size, that a decoder which can reduce (a JPEG's DCT
// scaling, the imaging component's scaler) brings a picture to, `need` being the stored size the
// caller shows it at: the smallest that keeps about 1.8 times `need` on each axis (or the whole
// axis, where that is less), else 8, the full size. The reduction is no clean filter: it keeps
// detail up to its own pixel frequency and folds some of what lies beyond into it; with that
// room, what it folds lies above what the frame can show, where the resampler takes it out.
unsigned ReductionEighths(PictureSize full, PictureSize need);

// `full` reduced to eighths / 8 on each axis, rounded up as libjpeg rounds it.
PictureSize ReducedSize(PictureSize full, unsigned eighths);

// The extensions, in lower case, that IsPictureFileName takes for pictures here: those this
// platform's decoders read, then those of pictures people keep that they refuse saying why.
// Defined beside the decoders.
std::span<const std::string_view> PictureExtensions();

}  // namespace qm::platform::picture_detail
