// Two tags of a photograph's EXIF block, which way up the camera was held and the day it was
// taken, and where the block sits in the files that carry one (a JPEG's APP1 segment, a PNG's
// eXIf chunk, a WebP's EXIF chunk).
//
// Portable and free of any decoder, so every platform's picture service can use it on the bytes
// of the file or of its EXIF segment.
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

// The same from a bare TIFF structure, as PNG and WebP store their EXIF block; one that starts
// with the "Exif\0\0" of a JPEG segment all the same (some writers copy it along) is read past it.
Orientation TiffOrientation(std::span<const std::byte> tiff);

// The day the photograph was taken: DateTimeOriginal (tag 0x9003 of the Exif directory that IFD0's
// tag 0x8769 points to), "YYYY:MM:DD HH:MM:SS" on the camera's clock. Nothing when the segment,
// either directory or the tag is missing or damaged, and for a date that is blank or no real
// day ("    :  :  ", "0000:00:00", a 31st of April: what cameras write whose clock was never
// set). The parser never reads outside `segment`.
std::optional<CalendarDate> ExifDateTaken(std::span<const std::byte> segment);

// The same from a bare TIFF structure, as TiffOrientation reads it.
std::optional<CalendarDate> TiffDateTaken(std::span<const std::byte> tiff);

// The EXIF block of a PNG file (its bytes from the start, the whole file or only its beginning):
// the eXIf chunk's data, when one comes before the first IDAT chunk, as the format places it;
// empty without one. The chunks' CRCs are not checked.
std::span<const std::byte> PngExifBlock(std::span<const std::byte> file);

// The EXIF block of a WebP file (its bytes from the start): its EXIF chunk's data, which only
// the extended layout (a VP8X chunk first) has; empty without one.
std::span<const std::byte> WebpExifBlock(std::span<const std::byte> file);

inline Orientation PngExifOrientation(std::span<const std::byte> file) {
  return TiffOrientation(PngExifBlock(file));
}
inline Orientation WebpExifOrientation(std::span<const std::byte> file) {
  return TiffOrientation(WebpExifBlock(file));
}

}  // namespace qm::platform
