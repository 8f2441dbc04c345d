// Two tags of a photograph's EXIF block: which way up the camera was held, and the day it was
// taken.
//
// Portable and free of any decoder, so every platform's picture service can use them on the
// bytes of the file's EXIF segment.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/calendar_date.h"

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

// The day the photograph was taken: DateTimeOriginal (tag 0x9003 of the Exif directory that IFD0's
// tag 0x8769 points to), "YYYY:MM:DD HH:MM:SS" on the camera's clock. Nothing when the segment,
// either directory or the tag is missing or damaged, and for a date that is blank or no real
// day ("    :  :  ", "0000:00:00", a 31st of April: what cameras write whose clock was never
// set). The parser never reads outside `segment`.
std::optional<CalendarDate> ExifDateTaken(std::span<const std::byte> segment);

}  // namespace qm::platform
