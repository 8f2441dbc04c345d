// The orientation tag of a photograph's EXIF block: which way up the camera was held.
//
// Portable and free of any decoder, so every platform's picture service can use it on the bytes
// of the file's EXIF segment.
#pragma once

#include <cstddef>
#include <span>

namespace qm::platform {

// How the stored pixels are turned upright, by the tag's eight values. The transposing ones
// (Transpose ... Rotate270) swap width and height.
enum class Orientation {
  Upright = 1,  // as stored
  MirrorHorizontal = 2,
  Rotate180 = 3,
  MirrorVertical = 4,
  Transpose = 5,   // mirrored across the top-left to bottom-right diagonal
  Rotate90 = 6,    // the stored picture turned 90 degrees clockwise
  Transverse = 7,  // mirrored across the other diagonal
  Rotate270 = 8,   // the stored picture turned 90 degrees anticlockwise
};

inline bool SwapsAxes(Orientation o) {
  return static_cast<int>(o) >= static_cast<int>(Orientation::Transpose);
}

// The orientation held in an EXIF segment: the payload of a JPEG APP1 marker, starting with
// "Exif\0\0" and a TIFF header. Anything missing, damaged or out of range reads as Upright; the
// parser never reads outside `segment`.
Orientation ExifOrientation(std::span<const std::byte> segment);

}  // namespace qm::platform
