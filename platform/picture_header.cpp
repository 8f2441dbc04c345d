// Picture headers read from the bytes, every offset checked against the bytes there are before it
// is used. The ISO base media files (HEIF, AVIF) are boxes within boxes: the 'ispe' and
// transformation properties sit in meta/iprp/ipco, tied to items by meta/iprp/ipma.
#include "platform/picture_header.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qm::platform {

namespace {

using Bytes = std::span<const std::byte>;

bool Has(Bytes b, std::size_t at, std::size_t count) {
  return at <= b.size() && count <= b.size() - at;
}

bool Is(Bytes b, std::size_t at, const char* text, std::size_t n) {
  return Has(b, at, n) && std::memcmp(b.data() + at, text, n) == 0;
}
bool Is(Bytes b, std::size_t at, const char* text) {
  return Is(b, at, text, std::strlen(text));
}

std::uint32_t U8(Bytes b, std::size_t at) {
  return std::to_integer<std::uint32_t>(b[at]);
}
std::uint32_t Be16(Bytes b, std::size_t at) {
  return U8(b, at) << 8 | U8(b, at + 1);
}
std::uint32_t Be32(Bytes b, std::size_t at) {
  return Be16(b, at) << 16 | Be16(b, at + 2);
}
std::uint32_t Le16(Bytes b, std::size_t at) {
  return U8(b, at) | U8(b, at + 1) << 8;
}
std::uint32_t Le24(Bytes b, std::size_t at) {
  return Le16(b, at) | U8(b, at + 2) << 16;
}
std::uint32_t Le32(Bytes b, std::size_t at) {
  return Le16(b, at) | Le16(b, at + 2) << 16;
}

// The brands of the ISO base media files that hold HEIF pictures.
constexpr const char* kHeifBrands[] = {"heic", "heix", "heim", "heis", "hevc",
                                       "hevx", "mif1", "msf1", "mif2", "MiHE"};
constexpr const char* kAvifBrands[] = {"avif", "avis"};

template <std::size_t N>
bool Brand(Bytes b, std::size_t at, const char* const (&brands)[N]) {
  return std::any_of(std::begin(brands), std::end(brands),
                     [&](const char* brand) { return Is(b, at, brand); });
}

PictureFormat SniffIsoMedia(Bytes b) {
  if (!Is(b, 4, "ftyp") || !Has(b, 0, 12)) return PictureFormat::Unknown;
  // The major brand decides; a plain "mif1" file is AVIF when an AVIF brand is among the
  // compatible ones that the first bytes show.
  if (Brand(b, 8, kAvifBrands)) return PictureFormat::Avif;
  if (!Brand(b, 8, kHeifBrands)) return PictureFormat::Unknown;
  const std::size_t end = std::min<std::size_t>(b.size(), Be32(b, 0));
  for (std::size_t at = 16; at + 4 <= end; at += 4)
    if (Brand(b, at, kAvifBrands)) return PictureFormat::Avif;
  return PictureFormat::Heif;
}

std::optional<ClaimedSize> Size(long long width, long long height) {
  return ClaimedSize{width, height};
}

std::optional<ClaimedSize> JpegSize(Bytes b) {
  std::size_t i = 2;
  while (Has(b, i, 4)) {
    if (U8(b, i) != 0xFF) return std::nullopt;
    const std::uint32_t marker = U8(b, i + 1);
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame header before
    const std::size_t length = Be16(b, i + 2);
    const bool frameHeader =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader) {
      if (length < 7 || !Has(b, i + 4, 5)) return std::nullopt;
      return Size(Be16(b, i + 7), Be16(b, i + 5));
    }
    if (length < 2) return std::nullopt;
    i += 2 + length;
  }
  return std::nullopt;
}

std::optional<ClaimedSize> PngSize(Bytes b) {
  if (!Has(b, 8, 16) || !Is(b, 12, "IHDR")) return std::nullopt;
  return Size(Be32(b, 16), Be32(b, 20));
}

std::optional<ClaimedSize> GifSize(Bytes b) {
  if (!Has(b, 6, 7)) return std::nullopt;
  ClaimedSize size{Le16(b, 6), Le16(b, 8)};
  std::size_t at = 13;
  if ((U8(b, 10) & 0x80) != 0) at += 3u << ((U8(b, 10) & 7) + 1);  // the global colour table
  // Extensions (their data in sub-blocks, each led by its length, 0 ending them) up to the
  // first frame's descriptor.
  while (Has(b, at, 1)) {
    const std::uint32_t kind = U8(b, at);
    if (kind == 0x2C) {
      if (!Has(b, at + 1, 8)) return std::nullopt;
      size.width = std::max<long long>(size.width, Le16(b, at + 5));
      size.height = std::max<long long>(size.height, Le16(b, at + 7));
      return size;
    }
    if (kind != 0x21 || !Has(b, at, 2)) return std::nullopt;
    at += 2;
    while (Has(b, at, 1) && U8(b, at) != 0) at += 1 + U8(b, at);
    ++at;
  }
  return std::nullopt;
}

std::optional<ClaimedSize> BmpSize(Bytes b) {
  if (!Has(b, 14, 4)) return std::nullopt;
  const std::uint32_t header = Le32(b, 14);
  if (header == 12) {  // the oldest header: 16-bit sizes
    if (!Has(b, 18, 4)) return std::nullopt;
    return Size(Le16(b, 18), Le16(b, 20));
  }
  if (!Has(b, 18, 8)) return std::nullopt;
  const auto height = static_cast<std::int32_t>(Le32(b, 22));
  return Size(static_cast<std::int32_t>(Le32(b, 18)),
              height < 0 ? -static_cast<long long>(height) : height);
}

// The first directory of a TIFF-like file, whose width and height have the tags given (a SHORT
// or a LONG each).
std::optional<ClaimedSize> DirectorySize(Bytes b, std::uint32_t widthTag, std::uint32_t heightTag) {
  if (!Has(b, 0, 8)) return std::nullopt;
  const bool big = Is(b, 0, "MM");
  const auto u16 = [&](std::size_t at) { return big ? Be16(b, at) : Le16(b, at); };
  const auto u32 = [&](std::size_t at) { return big ? Be32(b, at) : Le32(b, at); };
  const std::size_t ifd = u32(4);
  if (!Has(b, ifd, 2)) return std::nullopt;
  const std::size_t entries = u16(ifd);
  long long width = -1, height = -1;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = ifd + 2 + i * 12;
    if (!Has(b, at, 12)) return std::nullopt;
    const std::uint32_t tag = u16(at), type = u16(at + 2);
    if (tag != widthTag && tag != heightTag) continue;
    long long value = -1;
    if (type == 3) value = u16(at + 8);    // SHORT
    if (type == 4) value = u32(at + 8);    // LONG
    if (type == 1) value = U8(b, at + 8);  // BYTE (JPEG XR allows it)
    if (value < 0) return std::nullopt;
    (tag == widthTag ? width : height) = value;
  }
  if (width < 0 || height < 0) return std::nullopt;
  return Size(width, height);
}

std::optional<ClaimedSize> WebpSize(Bytes b) {
  if (!Has(b, 12, 8)) return std::nullopt;
  if (Is(b, 12, "VP8X")) {
    if (!Has(b, 24, 6)) return std::nullopt;
    return Size(Le24(b, 24) + 1ll, Le24(b, 27) + 1ll);
  }
  if (Is(b, 12, "VP8L")) {
    if (!Has(b, 20, 5) || U8(b, 20) != 0x2F) return std::nullopt;
    const std::uint32_t bits = Le32(b, 21);
    return Size((bits & 0x3FFF) + 1ll, ((bits >> 14) & 0x3FFF) + 1ll);
  }
  if (Is(b, 12, "VP8 ")) {
    // The key frame's tag (3 bytes), its start code, then 14-bit width and height.
    if (!Has(b, 20, 10) || U8(b, 23) != 0x9D || U8(b, 24) != 0x01 || U8(b, 25) != 0x2A)
      return std::nullopt;
    return Size(Le16(b, 26) & 0x3FFF, Le16(b, 28) & 0x3FFF);
  }
  return std::nullopt;
}

// ---- ISO base media boxes ----

struct Box {
  std::size_t start = 0, body = 0, end = 0;  // the box, its contents, one past its end
  char type[5] = {};
};

// The box at `at` within [at, end); false when it does not fit.
bool ReadBox(Bytes b, std::size_t at, std::size_t end, Box& box) {
  if (end > b.size() || at > end || end - at < 8) return false;
  std::uint64_t size = Be32(b, at);
  std::size_t header = 8;
  if (size == 1) {
    if (end - at < 16) return false;
    size = static_cast<std::uint64_t>(Be32(b, at + 8)) << 32 | Be32(b, at + 12);
    header = 16;
  } else if (size == 0) {
    size = end - at;
  }
  if (size < header || size > end - at) return false;
  box.start = at;
  box.body = at + header;
  box.end = at + static_cast<std::size_t>(size);
  std::memcpy(box.type, b.data() + at + 4, 4);
  return true;
}

// The first child box of `type` within [from, end).
std::optional<Box> FindBox(Bytes b, std::size_t from, std::size_t end, const char* type) {
  Box box;
  for (std::size_t at = from; ReadBox(b, at, end, box); at = box.end)
    if (std::memcmp(box.type, type, 4) == 0) return box;
  return std::nullopt;
}

// The item properties of a HEIF file: ipco's boxes in order (1-based in ipma), and ipma's
// associations of the primary item.
struct Properties {
  std::vector<Box> all;
  std::vector<std::size_t> primary;  // indices into `all`, in their order in ipma
  bool read = false;
};

Properties ReadProperties(Bytes b) {
  Properties p;
  const std::optional<Box> meta = FindBox(b, 0, b.size(), "meta");
  if (!meta || meta->end - meta->body < 4) return p;
  const std::size_t children = meta->body + 4;  // a full box: version and flags first
  const std::optional<Box> iprp = FindBox(b, children, meta->end, "iprp");
  if (!iprp) return p;
  if (const std::optional<Box> ipco = FindBox(b, iprp->body, iprp->end, "ipco")) {
    Box box;
    for (std::size_t at = ipco->body; ReadBox(b, at, ipco->end, box); at = box.end)
      p.all.push_back(box);
  }
  p.read = true;

  std::optional<std::uint32_t> primaryId;
  if (const std::optional<Box> pitm = FindBox(b, children, meta->end, "pitm")) {
    const std::size_t v = pitm->body;
    if (Has(b, v, 4)) {
      const bool wide = U8(b, v) != 0;
      if (pitm->end - v >= (wide ? 8u : 6u)) primaryId = wide ? Be32(b, v + 4) : Be16(b, v + 4);
    }
  }
  const std::optional<Box> ipma = FindBox(b, iprp->body, iprp->end, "ipma");
  if (!primaryId || !ipma || ipma->end - ipma->body < 8) return p;
  const std::uint32_t version = U8(b, ipma->body);
  const bool wideIndex = (Be32(b, ipma->body) & 1u) != 0;
  std::size_t at = ipma->body + 4;
  const std::uint32_t entries = Be32(b, at);
  at += 4;
  for (std::uint32_t e = 0; e < entries; ++e) {
    const std::size_t idBytes = version < 1 ? 2 : 4;
    if (!Has(b, at, idBytes + 1) || at + idBytes + 1 > ipma->end) return p;
    const std::uint32_t id = version < 1 ? Be16(b, at) : Be32(b, at);
    const std::uint32_t count = U8(b, at + idBytes);
    at += idBytes + 1;
    const std::size_t each = wideIndex ? 2 : 1;
    if (!Has(b, at, count * each) || at + count * each > ipma->end) return p;
    for (std::uint32_t k = 0; k < count; ++k, at += each) {
      if (id != *primaryId) continue;
      const std::uint32_t index = wideIndex ? Be16(b, at) & 0x7FFF : U8(b, at) & 0x7F;
      if (index >= 1 && index <= p.all.size()) p.primary.push_back(index - 1);
    }
  }
  return p;
}

std::optional<ClaimedSize> HeifSize(Bytes b) {
  const Properties p = ReadProperties(b);
  std::optional<ClaimedSize> largest;
  for (const Box& box : p.all) {
    // A full box: version and flags, then the width and the height.
    if (std::memcmp(box.type, "ispe", 4) != 0 || box.end - box.body < 12) continue;
    const ClaimedSize size{Be32(b, box.body + 4), Be32(b, box.body + 8)};
    if (!largest || size.Pixels() > largest->Pixels()) largest = size;
  }
  return largest;
}

}  // namespace

const char* PictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg:
      return "JPEG";
    case PictureFormat::Png:
      return "PNG";
    case PictureFormat::Gif:
      return "GIF";
    case PictureFormat::Bmp:
      return "BMP";
    case PictureFormat::Tiff:
      return "TIFF";
    case PictureFormat::Webp:
      return "WebP";
    case PictureFormat::Heif:
      return "HEIF";
    case PictureFormat::Avif:
      return "AVIF";
    case PictureFormat::JpegXr:
      return "JPEG XR";
    case PictureFormat::JpegXl:
      return "JPEG XL";
    case PictureFormat::Unknown:
      break;
  }
  return "unknown";
}

PictureFormat SniffPictureFormat(std::span<const std::byte> head) {
  const Bytes b = head;
  if (Has(b, 0, 3) && U8(b, 0) == 0xFF && U8(b, 1) == 0xD8 && U8(b, 2) == 0xFF)
    return PictureFormat::Jpeg;
  if (Is(b, 0, "\x89PNG\r\n\x1a\n")) return PictureFormat::Png;
  if (Is(b, 0, "GIF87a") || Is(b, 0, "GIF89a")) return PictureFormat::Gif;
  if (Is(b, 0, "RIFF") && Is(b, 8, "WEBP")) return PictureFormat::Webp;
  if (Is(b, 0, "BM")) return PictureFormat::Bmp;
  if (Has(b, 0, 4) &&
      ((Is(b, 0, "II") && Le16(b, 2) == 42) || (Is(b, 0, "MM") && Be16(b, 2) == 42)))
    return PictureFormat::Tiff;
  if (Is(b, 0, "II\xBC")) return PictureFormat::JpegXr;
  if ((Has(b, 0, 2) && U8(b, 0) == 0xFF && U8(b, 1) == 0x0A) ||
      Is(b, 0, "\0\0\0\x0CJXL \r\n\x87\n", 12))
    return PictureFormat::JpegXl;
  return SniffIsoMedia(b);
}

std::optional<ClaimedSize> ClaimedPictureSize(PictureFormat format,
                                              std::span<const std::byte> file) {
  switch (format) {
    case PictureFormat::Jpeg:
      return JpegSize(file);
    case PictureFormat::Png:
      return PngSize(file);
    case PictureFormat::Gif:
      return GifSize(file);
    case PictureFormat::Bmp:
      return BmpSize(file);
    case PictureFormat::Tiff:
      return DirectorySize(file, 256, 257);
    case PictureFormat::JpegXr:
      return DirectorySize(file, 0xBC80, 0xBC81);
    case PictureFormat::Webp:
      return WebpSize(file);
    case PictureFormat::Heif:
    case PictureFormat::Avif:
      return HeifSize(file);
    case PictureFormat::JpegXl:
    case PictureFormat::Unknown:
      break;
  }
  return std::nullopt;
}

Orientation HeifOrientation(std::span<const std::byte> file) {
  const Properties p = ReadProperties(file);
  // The stored picture turned upright: quarter turns clockwise first, then a left-right mirror
  // when `mirrored`; each property in the order ipma lists it changes that.
  int turns = 0;
  bool mirrored = false;
  for (std::size_t index : p.primary) {
    const Box& box = p.all[index];
    if (box.end - box.body < 1) continue;
    const std::uint32_t value = U8(file, box.body);
    if (std::memcmp(box.type, "irot", 4) == 0) {
      const int clockwise = (4 - static_cast<int>(value & 3)) % 4;  // irot turns anticlockwise
      turns = (turns + (mirrored ? 4 - clockwise : clockwise)) % 4;
    } else if (std::memcmp(box.type, "imir", 4) == 0) {
      // 1: left and right swap; 0: top and bottom, which is a half turn and then the left-right
      // mirror. (The first edition of HEIF said it the other way round; its amendment, phones
      // and libheif say it so.)
      if ((value & 1) == 0) turns = (turns + 2) % 4;
      mirrored = !mirrored;
    }
  }
  static constexpr Orientation kPlain[4] = {Orientation::Upright, Orientation::Rotate90,
                                            Orientation::Rotate180, Orientation::Rotate270};
  static constexpr Orientation kMirrored[4] = {Orientation::MirrorHorizontal,
                                               Orientation::Transpose, Orientation::MirrorVertical,
                                               Orientation::Transverse};
  return mirrored ? kMirrored[turns] : kPlain[turns];
}

}  // namespace qm::platform
