// EXIF orientation: the TIFF header after "Exif\0\0" gives the byte order and the offset of the
// first directory (IFD0), whose 12-byte entries may hold tag 0x0112, a SHORT from 1 to 8. Every
// offset is checked against the segment's length before it is used; so is every chunk length of
// the PNG and WebP files the block is looked for in.
#include "platform/exif.h"

#include <cstdint>
#include <cstring>

namespace qm::platform {

namespace {

constexpr std::size_t kExifHeader = 6;  // "Exif\0\0"
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShort = 3;

class TiffReader {
 public:
  TiffReader(std::span<const std::byte> tiff, bool bigEndian) : tiff_(tiff), big_(bigEndian) {}

  bool Has(std::size_t at, std::size_t count) const {
    return at <= tiff_.size() && count <= tiff_.size() - at;
  }
  std::uint16_t U16(std::size_t at) const {
    const auto a = std::to_integer<std::uint16_t>(tiff_[at]);
    const auto b = std::to_integer<std::uint16_t>(tiff_[at + 1]);
    return static_cast<std::uint16_t>(big_ ? (a << 8) | b : (b << 8) | a);
  }
  std::uint32_t U32(std::size_t at) const {
    const std::uint32_t a = U16(at), b = U16(at + 2);
    return big_ ? (a << 16) | b : (b << 16) | a;
  }

 private:
  std::span<const std::byte> tiff_;
  bool big_;
};

bool StartsWith(std::span<const std::byte> bytes, const char* text, std::size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), text, length) == 0;
}

constexpr char kMagic[] = "Exif\0\0";

std::uint32_t Be32(std::span<const std::byte> b, std::size_t at) {
  return std::to_integer<std::uint32_t>(b[at]) << 24 |
         std::to_integer<std::uint32_t>(b[at + 1]) << 16 |
         std::to_integer<std::uint32_t>(b[at + 2]) << 8 | std::to_integer<std::uint32_t>(b[at + 3]);
}

std::uint32_t Le32(std::span<const std::byte> b, std::size_t at) {
  return std::to_integer<std::uint32_t>(b[at]) | std::to_integer<std::uint32_t>(b[at + 1]) << 8 |
         std::to_integer<std::uint32_t>(b[at + 2]) << 16 |
         std::to_integer<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

Orientation ExifOrientation(std::span<const std::byte> segment) {
  if (segment.size() < kExifHeader + 8 || !StartsWith(segment, kMagic, kExifHeader))
    return Orientation::Upright;
  return TiffOrientation(segment.subspan(kExifHeader));
}

Orientation TiffOrientation(std::span<const std::byte> tiff) {
  if (StartsWith(tiff, kMagic, kExifHeader)) tiff = tiff.subspan(kExifHeader);
  if (tiff.size() < 8) return Orientation::Upright;

  const auto b0 = std::to_integer<char>(tiff[0]), b1 = std::to_integer<char>(tiff[1]);
  bool big = false;
  if (b0 == 'M' && b1 == 'M') {
    big = true;
  } else if (!(b0 == 'I' && b1 == 'I')) {
    return Orientation::Upright;
  }
  const TiffReader r(tiff, big);
  if (r.U16(2) != 42) return Orientation::Upright;

  const std::size_t ifd = r.U32(4);
  if (!r.Has(ifd, 2)) return Orientation::Upright;
  const std::size_t entries = r.U16(ifd);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = ifd + 2 + i * 12;
    if (!r.Has(at, 12)) break;
    if (r.U16(at) != kOrientationTag) continue;
    if (r.U16(at + 2) != kShort || r.U32(at + 4) < 1) return Orientation::Upright;
    // A SHORT value sits in the first two bytes of the entry's value field.
    const std::uint16_t value = r.U16(at + 8);
    if (value < 1 || value > 8) return Orientation::Upright;
    return static_cast<Orientation>(value);
  }
  return Orientation::Upright;
}

Orientation PngExifOrientation(std::span<const std::byte> file) {
  // The signature, then chunks: a 4-byte big-endian length, the type, the data, a CRC.
  if (!StartsWith(file, "\x89PNG\r\n\x1a\n", 8)) return Orientation::Upright;
  std::size_t at = 8;
  while (file.size() - at >= 8) {
    const std::uint32_t length = Be32(file, at);
    const std::span<const std::byte> type = file.subspan(at + 4, 4);
    if (StartsWith(type, "IDAT", 4) || StartsWith(type, "IEND", 4)) break;
    if (length > file.size() - at - 8) break;
    if (StartsWith(type, "eXIf", 4)) return TiffOrientation(file.subspan(at + 8, length));
    if (file.size() - at - 8 - length < 4) break;
    at += 8 + std::size_t{length} + 4;
  }
  return Orientation::Upright;
}

Orientation WebpExifOrientation(std::span<const std::byte> file) {
  // "RIFF", the size of what follows, "WEBP", then chunks: a type, a 4-byte little-endian
  // length, the data, padded to an even length.
  if (file.size() < 12 || !StartsWith(file, "RIFF", 4) || !StartsWith(file.subspan(8), "WEBP", 4))
    return Orientation::Upright;
  if (!StartsWith(file.subspan(12), "VP8X", 4)) return Orientation::Upright;
  std::size_t at = 12;
  while (file.size() - at >= 8) {
    const std::uint32_t length = Le32(file, at + 4);
    if (length > file.size() - at - 8) break;
    if (StartsWith(file.subspan(at), "EXIF", 4))
      return TiffOrientation(file.subspan(at + 8, length));
    const std::size_t padded = std::size_t{length} + (length & 1u);
    if (padded > file.size() - at - 8) break;
    at += 8 + padded;
  }
  return Orientation::Upright;
}

}  // namespace qm::platform
