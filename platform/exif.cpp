// EXIF tags: the TIFF header (after the "Exif\0\0" of a JPEG segment) gives the byte order and
// the offset of the first directory (IFD0), whose 12-byte entries may hold tag 0x0112, the
// orientation, a SHORT from 1 to 8. The date taken is one directory further: IFD0's tag 0x8769
// holds the offset of the Exif directory, whose tag 0x9003 is an ASCII text of 20 bytes kept
// elsewhere in the block, at the offset that its entry holds. Every offset is checked against the
// block's length before it is used; so is every chunk length of the PNG and WebP files the block
// is looked for in.
#include "platform/exif.h"

#include <cstdint>
#include <cstring>

namespace qm::platform {

namespace {

constexpr std::size_t kExifHeader = 6;  // "Exif\0\0"
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kIfd = 13;
constexpr std::uint16_t kExifIfdTag = 0x8769;
constexpr std::uint16_t kDateTimeOriginalTag = 0x9003;

class TiffReader {
 public:
  TiffReader(std::span<const std::byte> tiff, bool bigEndian) : tiff_(tiff), big_(bigEndian) {}

  bool Has(std::size_t at, std::size_t count) const {
    return at <= tiff_.size() && count <= tiff_.size() - at;
  }
  std::span<const std::byte> Bytes(std::size_t at, std::size_t count) const {
    return tiff_.subspan(at, count);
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

// A bare TIFF block read in its byte order, past a JPEG segment's "Exif\0\0" where one leads;
// nullopt without a known byte order and the TIFF header's 42.
std::optional<TiffReader> OpenTiff(std::span<const std::byte> tiff) {
  if (StartsWith(tiff, kMagic, kExifHeader)) tiff = tiff.subspan(kExifHeader);
  if (tiff.size() < 8) return std::nullopt;
  const auto b0 = std::to_integer<char>(tiff[0]), b1 = std::to_integer<char>(tiff[1]);
  if (!((b0 == 'M' && b1 == 'M') || (b0 == 'I' && b1 == 'I'))) return std::nullopt;
  const TiffReader r(tiff, b0 == 'M');
  if (r.U16(2) != 42) return std::nullopt;
  return r;
}

// The segment of a JPEG APP1 marker must start with "Exif\0\0" to be read at all.
bool IsExifSegment(std::span<const std::byte> segment) {
  return segment.size() >= kExifHeader + 8 && StartsWith(segment, kMagic, kExifHeader);
}

// The 12-byte entry of `tag` in the directory at `ifd`; nullopt when the directory or the entry
// is missing or cut short.
std::optional<std::size_t> FindEntry(const TiffReader& r, std::size_t ifd, std::uint16_t tag) {
  if (!r.Has(ifd, 2)) return std::nullopt;
  const std::size_t entries = r.U16(ifd);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = ifd + 2 + i * 12;
    if (!r.Has(at, 12)) return std::nullopt;
    if (r.U16(at) == tag) return at;
  }
  return std::nullopt;
}

// Two decimal digits at `at` of `text`; -1 when they are not.
int TwoDigits(std::span<const std::byte> text, std::size_t at) {
  const auto d = [&](std::size_t i) { return std::to_integer<int>(text[i]) - '0'; };
  const int a = d(at), b = d(at + 1);
  if (a < 0 || a > 9 || b < 0 || b > 9) return -1;
  return a * 10 + b;
}

}  // namespace

Orientation ExifOrientation(std::span<const std::byte> segment) {
  return IsExifSegment(segment) ? TiffOrientation(segment) : Orientation::Upright;
}

Orientation TiffOrientation(std::span<const std::byte> tiff) {
  const std::optional<TiffReader> opened = OpenTiff(tiff);
  if (!opened) return Orientation::Upright;
  const TiffReader& r = *opened;
  const std::optional<std::size_t> at = FindEntry(r, r.U32(4), kOrientationTag);
  if (!at) return Orientation::Upright;
  if (r.U16(*at + 2) != kShort || r.U32(*at + 4) < 1) return Orientation::Upright;
  // A SHORT value sits in the first two bytes of the entry's value field.
  const std::uint16_t value = r.U16(*at + 8);
  if (value < 1 || value > 8) return Orientation::Upright;
  return static_cast<Orientation>(value);
}

std::optional<CalendarDate> ExifDateTaken(std::span<const std::byte> segment) {
  return IsExifSegment(segment) ? TiffDateTaken(segment) : std::nullopt;
}

std::optional<CalendarDate> TiffDateTaken(std::span<const std::byte> tiff) {
  const std::optional<TiffReader> opened = OpenTiff(tiff);
  if (!opened) return std::nullopt;
  const TiffReader& r = *opened;
  const std::optional<std::size_t> pointer = FindEntry(r, r.U32(4), kExifIfdTag);
  if (!pointer) return std::nullopt;
  const std::uint16_t pointerType = r.U16(*pointer + 2);
  if ((pointerType != kLong && pointerType != kIfd) || r.U32(*pointer + 4) != 1)
    return std::nullopt;
  const std::optional<std::size_t> entry = FindEntry(r, r.U32(*pointer + 8), kDateTimeOriginalTag);
  if (!entry || r.U16(*entry + 2) != kAscii) return std::nullopt;
  // "YYYY:MM:DD" and more: a text of more than four bytes lies at the offset its entry holds.
  const std::size_t count = r.U32(*entry + 4);
  if (count < 11) return std::nullopt;
  const std::size_t at = r.U32(*entry + 8);
  if (!r.Has(at, 10)) return std::nullopt;
  const std::span<const std::byte> text = r.Bytes(at, 10);
  const auto separator = [&](std::size_t i) {
    const char c = std::to_integer<char>(text[i]);
    return c == ':' || c == '-' || c == '/' || c == '.';
  };
  const int century = TwoDigits(text, 0), year = TwoDigits(text, 2);
  const CalendarDate date{century < 0 || year < 0 ? 0 : century * 100 + year, TwoDigits(text, 5),
                          TwoDigits(text, 8)};
  if (!separator(4) || !separator(7) || !IsRealDate(date)) return std::nullopt;
  return date;
}

std::span<const std::byte> PngExifBlock(std::span<const std::byte> file) {
  // The signature, then chunks: a 4-byte big-endian length, the type, the data, a CRC.
  if (!StartsWith(file, "\x89PNG\r\n\x1a\n", 8)) return {};
  std::size_t at = 8;
  while (file.size() - at >= 8) {
    const std::uint32_t length = Be32(file, at);
    const std::span<const std::byte> type = file.subspan(at + 4, 4);
    if (StartsWith(type, "IDAT", 4) || StartsWith(type, "IEND", 4)) break;
    if (length > file.size() - at - 8) break;
    if (StartsWith(type, "eXIf", 4)) return file.subspan(at + 8, length);
    if (file.size() - at - 8 - length < 4) break;
    at += 8 + std::size_t{length} + 4;
  }
  return {};
}

std::span<const std::byte> WebpExifBlock(std::span<const std::byte> file) {
  // "RIFF", the size of what follows, "WEBP", then chunks: a type, a 4-byte little-endian
  // length, the data, padded to an even length.
  if (file.size() < 12 || !StartsWith(file, "RIFF", 4) || !StartsWith(file.subspan(8), "WEBP", 4))
    return {};
  if (!StartsWith(file.subspan(12), "VP8X", 4)) return {};
  std::size_t at = 12;
  while (file.size() - at >= 8) {
    const std::uint32_t length = Le32(file, at + 4);
    if (length > file.size() - at - 8) break;
    if (StartsWith(file.subspan(at), "EXIF", 4)) return file.subspan(at + 8, length);
    const std::size_t padded = std::size_t{length} + (length & 1u);
    if (padded > file.size() - at - 8) break;
    at += 8 + padded;
  }
  return {};
}

}  // namespace qm::platform
