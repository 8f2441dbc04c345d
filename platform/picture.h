// Pictures from the user's own files (JPEG, PNG, BMP and what else the platform's decoder reads),
// decoded at about the size they are shown, with the orientation that turns them upright.
// Each file's header is read before its decoder starts, so that no file can make a decoder take
// more memory than the budgets below, whatever it claims.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/calendar_date.h"
#include "platform/exif.h"
#include "platform/surface.h"

namespace qm::platform {

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No picture that must be held whole (a format decoded whole, an interlaced PNG) has more pixels
// than this (128 MB of surface), whatever its header claims.
inline constexpr long long kMaxPicturePixels = 1ll << 25;
// A picture read row by row (a JPEG, a PNG that is not interlaced) is held only a few rows at a
// time; this bounds the work of reading it (a quarter of a gigapixel).
inline constexpr long long kMaxStreamedPicturePixels = 1ll << 28;

struct PictureSize {
  int width = 0, height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// A decoded picture: its pixels as the file stores them, possibly reduced, and how they are
// turned upright.
struct Picture {
  Surface pixels;                                  // 0x00RRGGBB, transparency laid on black
  Orientation orientation = Orientation::Upright;  // from the file's metadata
  PictureSize stored;                              // the stored pixels' size before reduction
  std::optional<CalendarDate> taken;               // the day taken, from the file's metadata
};

// Given the picture's upright full size, the upright size the caller will show it at.
using ShownSize = std::function<PictureSize(PictureSize upright)>;

// True when the name's extension (any case) is one of a picture: of a format that this
// platform's decoder reads, or of one that people keep among their pictures (GIF, TIFF, HEIF ...
// where the system has no decoder for it), which DecodePictureFile then refuses saying so.
bool IsPictureFileName(std::string_view fileName);

// Decodes the file, calling `shown` once before any pixel; the pixels may be reduced to any size
// that still covers that size (on both axes, upright), never below it unless that is the full
// size. Throws PictureError for a missing, unreadable, corrupt, unknown or too large file, and
// soon after `stop` is requested; nothing leaks on any path.
Picture DecodePictureFile(const std::string& path, const ShownSize& shown,
                          std::stop_token stop = {});

// What a picture is before its pixels: as Picture says, and the size of the (reduced) pixels.
struct PictureShape {
  Orientation orientation = Orientation::Upright;
  PictureSize stored;                 // the stored pixels' size before reduction
  PictureSize pixels;                 // the size of the rows that the reader gives
  std::optional<CalendarDate> taken;  // as Picture says
};

// A picture read one row at a time, so that a large photograph can be drawn while only a few of
// its rows exist in memory: a JPEG, and a PNG that is not interlaced, are decoded as their rows
// are read; a format whose decoder cannot give rows one by one is decoded whole first.
class PictureReader {
 public:
  virtual ~PictureReader() = default;
  virtual const PictureShape& Shape() const = 0;
  // Decodes the next row of the pixels, from the top, into `row` (Shape().pixels.width pixels,
  // as Picture::pixels holds them). Throws PictureError for damage found on the way (a file that
  // ends early included), and soon after the stop given at the opening is requested. Rows
  // never read are simply left: dropping the reader early is fine.
  virtual void ReadRow(Pixel* row) = 0;
};

// Opens the file as DecodePictureFile decodes it: `shown` is called once, the reduction is the
// same, and every error that the file's beginning shows is thrown here already.
std::unique_ptr<PictureReader> OpenPictureFile(const std::string& path, const ShownSize& shown,
                                               std::stop_token stop = {});

// A reader of a picture decoded whole (for formats and platforms that decode only whole).
std::unique_ptr<PictureReader> ReaderOfWholePicture(Picture picture);

}  // namespace qm::platform
