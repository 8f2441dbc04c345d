// Windows bitmap (BMP) files read into a Surface, without Qt.
//
// Reads uncompressed bitmaps of 24 bits per pixel, of 16 and 32 bits (plain or with bit-field
// masks, such as 5-6-5) and of 8, 4 and 1 bits with a palette, stored bottom-up or top-down.
// Compressed (RLE, JPEG or PNG inside) and malformed files are refused with a BmpError that says
// what is wrong; nothing is half-read into the target.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/surface.h"

namespace qm::platform {

class BmpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes a whole BMP file held in memory. On success `out` takes the picture's size and pixels;
// on failure it throws BmpError and leaves `out` unchanged.
void DecodeBmp(std::span<const std::byte> file, Surface& out);

// Reads and decodes the file at `path` (as DecodeBmp); a missing or unreadable file throws
// BmpError too.
void LoadBmpFile(const std::string& path, Surface& out);

}  // namespace qm::platform
