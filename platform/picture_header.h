// What a picture file's first bytes say before any decoder sees it: its format, and the size
// its header claims, so that every decoder can be held to the pixel budget of picture.h whatever
// it would allocate on its own. Portable; every platform's picture service uses it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/exif.h"

namespace qm::platform {

// The formats told apart by their bytes: the ones some platform decodes, and a few more that
// people keep among their pictures, so that a refusal can say what the file is.
enum class PictureFormat {
  Unknown,
  Jpeg,
  Png,
  Gif,
  Bmp,
  Tiff,
  Webp,
  Heif,  // HEIC and the other HEIF brands
  Avif,
  JpegXr,
  JpegXl,
};

// The format's name for messages ("JPEG", "HEIF" ...).
const char* PictureFormatName(PictureFormat format);

// How many of a file's first bytes SniffPictureFormat looks at, at most.
inline constexpr std::size_t kSniffBytes = 32;

// The format told by the file's first bytes (fewer than kSniffBytes when the file is shorter).
PictureFormat SniffPictureFormat(std::span<const std::byte> head);

// The size a header claims, in pixels; 64-bit, since a forged one can claim anything.
struct ClaimedSize {
  long long width = 0, height = 0;
  long long Pixels() const { return width * height; }
};

// The size the file's header claims for the picture that a decoder would produce first (the
// largest one a HEIF file's properties name; for a GIF the larger of its screen and its first
// frame), read from its bytes from the start; nullopt when the format is not one of those below
// or the bytes end before the size (or are damaged on the way there). JPEG: the first frame
// header; PNG: IHDR; GIF; BMP: its info header (the height's sign dropped); TIFF and JPEG XR:
// the first directory; WebP: the VP8, VP8L or VP8X header; HEIF and AVIF: the 'ispe' properties.
std::optional<ClaimedSize> ClaimedPictureSize(PictureFormat format,
                                              std::span<const std::byte> file);

// The turn and mirror that a HEIF or AVIF file's primary picture carries in its own properties
// ('irot' and 'imir', which a HEIF decoder may or may not apply itself), as the EXIF value that
// means the same; Upright without them or when the file cannot be read that far. A HEIF file's
// EXIF orientation, if it has one, only repeats what these say, and is not read.
Orientation HeifOrientation(std::span<const std::byte> file);

}  // namespace qm::platform
