// The decoders behind DecodePictureFile on this platform, one per format, and what they share:
// the error texts, the pixel budget and the reduced size a caller's shown size asks for.
#pragma once

#include <cstdio>
#include <string>

#include "platform/picture.h"

namespace qm::platform::picture_detail {

// "cannot decode the picture file "<path>": <what>".
PictureError Failure(const std::string& path, const std::string& what);

// Throws when `decoded` is empty or above kMaxPicturePixels.
void CheckBudget(PictureSize decoded, const std::string& path);

// Throws "stopped" once `stop` is requested.
void ThrowIfStopped(const std::stop_token& stop, const std::string& path);

// The stored size that covers the upright size `shown` asks for: axes swapped for the transposing
// orientations, each at least 1 and at most the stored full size.
PictureSize NeededStoredSize(const ShownSize& shown, Orientation orientation, PictureSize stored);

// Each decoder reads `file` from its start and fills a whole Picture, or throws PictureError.
Picture DecodeJpeg(std::FILE* file, const std::string& path, const ShownSize& shown,
                   const std::stop_token& stop);
Picture DecodePng(std::FILE* file, const std::string& path, const ShownSize& shown,
                  const std::stop_token& stop);
Picture DecodeWebp(std::FILE* file, const std::string& path, const ShownSize& shown,
                   const std::stop_token& stop);
Picture DecodeBmpPicture(std::FILE* file, const std::string& path, const ShownSize& shown,
                         const std::stop_token& stop);

}  // namespace qm::platform::picture_detail
