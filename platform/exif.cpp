// EXIF orientation: the TIFF header after "Exif\0\0" gives the byte order and the offset of the
// first directory (IFD0), whose 12-byte entries may hold tag 0x0112, a SHORT from 1 to 8. Every
// offset is checked against the segment's length before it is used.
#include "platform/exif.h"

#include <cstdint>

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

}  // namespace

Orientation ExifOrientation(std::span<const std::byte> segment) {
  static constexpr char kMagic[kExifHeader] = {'E', 'x', 'i', 'f', '\0', '\0'};
  if (segment.size() < kExifHeader + 8) return Orientation::Upright;
  for (std::size_t i = 0; i < kExifHeader; ++i)
    if (std::to_integer<char>(segment[i]) != kMagic[i]) return Orientation::Upright;
  const std::span<const std::byte> tiff = segment.subspan(kExifHeader);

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

}  // namespace qm::platform
