// BMP decoding. Every size and offset in the file is checked against the file's length before
// it is used, in 64-bit arithmetic, so a damaged header can neither read outside the buffer nor
// make us allocate an absurd surface.
#include "platform/bmp.h"

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace qm::platform {

namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4,
                        kBiPng = 5, kBiAlphaBitfields = 6;
// Far beyond any picture of the programs.
constexpr std::int64_t kMaxPixels = 1ll << 26;

// Little-endian whatever the host's byte order or the alignment: bytes 34 12 (hex) give 0x1234.
// The span is indexed unchecked, so callers must first make sure that at + 1 lies inside it.
std::uint32_t U16(std::span<const std::byte> b, std::size_t at) {
  return std::to_integer<std::uint32_t>(b[at]) | (std::to_integer<std::uint32_t>(b[at + 1]) << 8);
}
std::uint32_t U32(std::span<const std::byte> b, std::size_t at) {
  return U16(b, at) | (U16(b, at + 2) << 16);
}
std::int32_t S32(std::span<const std::byte> b, std::size_t at) {
  return static_cast<std::int32_t>(U32(b, at));
}

// One channel of a bit-field pixel, scaled to 0 ... 255.
struct Field {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  // Example: the green mask 0x07E0 of a 5-6-5 pixel gives shift 5 and max 63.
  explicit Field(std::uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  // Adding max / 2 rounds to nearest: the 5-bit value 16 becomes (16 * 255 + 15) / 31 = 132, and
  // 31 becomes 255. A channel without a mask reads as 0, which also avoids dividing by zero.
  std::uint32_t Get(std::uint32_t v) const {
    if (mask == 0) return 0;
    return (((v & mask) >> shift) * 255 + max / 2) / max;
  }
  // With the low zeros shifted out, a mask without gaps is one less than a power of two: 31 & 32
  // is 0, but mask 5 (binary 101) gives 6 & 5 = 4 and is refused.
  bool Contiguous() const { return mask == 0 || ((max + 1) & max) == 0; }
};

}  // namespace

// Headers, masks, palette and the extent of the pixel data are all checked before the surface is
// allocated; inside the pixel loop only palette indexes still need a check.
void DecodeBmp(std::span<const std::byte> file, Surface& out) {
  const std::size_t size = file.size();
  // The 14-byte file header plus the smallest info header, 12 bytes, so the fixed offsets read
  // below for that header are in range.
  if (size < 14 + 12 || file[0] != std::byte{'B'} || file[1] != std::byte{'M'})
    throw BmpError("not a BMP file (no BM signature)");
  const std::uint32_t dataOffset = U32(file, 10);
  const std::uint32_t headerSize = U32(file, 14);
  if (headerSize < 12 || 14ull + headerSize > size) throw BmpError("BMP header is truncated");

  std::int64_t width = 0, height = 0;
  std::uint32_t bpp = 0, compression = kBiRgb, colorsUsed = 0;
  std::size_t paletteAt = 14 + headerSize, paletteEntrySize = 4;
  if (headerSize == 12) {  // OS/2 BITMAPCOREHEADER
    width = U16(file, 18);
    height = static_cast<std::int16_t>(U16(file, 20));
    bpp = U16(file, 24);
    paletteEntrySize = 3;
  } else {
    // At least 40 bytes of header, already known to lie in the file, cover the fields read below,
    // the last of which ends at offset 50.
    if (headerSize < 40)
      throw BmpError("unsupported BMP header size " + std::to_string(headerSize));
    width = S32(file, 18);
    height = S32(file, 22);
    if (U16(file, 26) != 1) throw BmpError("BMP has more than one colour plane");
    bpp = U16(file, 28);
    compression = U32(file, 30);
    colorsUsed = U32(file, 46);
  }
  const bool topDown = height < 0;
  // Negated in 64 bits, since the lowest 32-bit height has no positive counterpart in 32 bits.
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) throw BmpError("BMP has no pixels");
  // Both factors fit in 32 bits, so the product cannot overflow. Passing this test also bounds
  // each side, which makes the later casts to int lossless; 8192 x 8192 is exactly at the limit.
  if (width * height > kMaxPixels) throw BmpError("BMP is too large");

  switch (compression) {
    case kBiRgb:
    case kBiBitfields:
    case kBiAlphaBitfields:
      break;
    case kBiRle8:
    case kBiRle4:
      throw BmpError("run-length compressed BMP files are not supported");
    case kBiJpeg:
    case kBiPng:
      throw BmpError("BMP files holding JPEG or PNG data are not supported");
    default:
      throw BmpError("unknown BMP compression " + std::to_string(compression));
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    throw BmpError("unsupported BMP depth of " + std::to_string(bpp) + " bits");
  if (compression != kBiRgb && bpp != 16 && bpp != 32)
    throw BmpError("bit fields need 16 or 32 bits per pixel");

  // Channel masks: given with the header or after it, or the defaults of the depth.
  Field red, green, blue;
  if (bpp == 16 || bpp == 32) {
    if (compression == kBiRgb) {
      red = Field(bpp == 16 ? 0x7C00u : 0x00FF0000u);
      green = Field(bpp == 16 ? 0x03E0u : 0x0000FF00u);
      blue = Field(bpp == 16 ? 0x001Fu : 0x000000FFu);
    } else {
      // BITMAPINFOHEADER keeps the masks after the header; the V4 and V5 headers inside it.
      const std::size_t masksAt = 14 + 40;
      if (masksAt + 12 > size) throw BmpError("BMP bit-field masks are missing");
      red = Field(U32(file, masksAt));
      green = Field(U32(file, masksAt + 4));
      blue = Field(U32(file, masksAt + 8));
      if (headerSize == 40) paletteAt += compression == kBiAlphaBitfields ? 16 : 12;
      // One or two channels may be missing and then read as 0, but not all three.
      if (!red.Contiguous() || !green.Contiguous() || !blue.Contiguous() ||
          (red.mask == 0 && green.mask == 0 && blue.mask == 0))
        throw BmpError("BMP bit-field masks are invalid");
    }
  }

  std::vector<Pixel> palette;
  if (bpp <= 8) {
    const std::uint32_t maxColours = 1u << bpp;
    // Zero means the full palette of the depth, such as 256 entries for 8 bits. A smaller count is
    // accepted, which is why pixel indexes are checked later.
    const std::uint32_t count = colorsUsed == 0 ? maxColours : colorsUsed;
    if (count > maxColours) throw BmpError("BMP palette is larger than its depth allows");
    if (paletteAt + static_cast<std::uint64_t>(count) * paletteEntrySize > size)
      throw BmpError("BMP palette is truncated");
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = paletteAt + i * paletteEntrySize;
      // Entries are stored blue, green, red and packed as 0xRRGGBB; the fourth byte of a 4-byte
      // entry is skipped.
      palette.push_back((std::to_integer<Pixel>(file[at + 2]) << 16) |
                        (std::to_integer<Pixel>(file[at + 1]) << 8) |
                        std::to_integer<Pixel>(file[at]));
    }
  }

  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes for 9 of data.
  const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
  // This one test covers every pixel read in the loop below, so the padding of the last row must
  // be present too.
  if (dataOffset > size ||
      static_cast<std::uint64_t>(dataOffset) + rowBytes * static_cast<std::uint64_t>(height) > size)
    throw BmpError("BMP pixel data is truncated");

  const int w = static_cast<int>(width), h = static_cast<int>(height);
  Surface result(w, h);
  for (int y = 0; y < h; ++y) {
    // Bottom-up files store the lowest row first, so row 0 of the surface comes from stored row h
    // - 1.
    const std::size_t row = dataOffset + static_cast<std::size_t>(rowBytes) *
                                             static_cast<std::size_t>(topDown ? y : h - 1 - y);
    Pixel* dst = result.Row(y);
    for (int x = 0; x < w; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      switch (bpp) {
        case 24: {
          const std::size_t at = row + ux * 3;
          dst[x] = (std::to_integer<Pixel>(file[at + 2]) << 16) |
                   (std::to_integer<Pixel>(file[at + 1]) << 8) | std::to_integer<Pixel>(file[at]);
          break;
        }
        case 16:
        case 32: {
          const std::uint32_t v = bpp == 16 ? U16(file, row + ux * 2) : U32(file, row + ux * 4);
          dst[x] = (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
          break;
        }
        default: {  // 1, 4 or 8 bits: an index into the palette
          const std::size_t bit = ux * bpp;
          const unsigned byte = std::to_integer<unsigned>(file[row + bit / 8]);
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte
          // 1, shifted by 8 - 4 - 4 = 0, the low half.
          const unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          if (index >= palette.size())
            throw BmpError("BMP pixel refers to a colour outside its palette");
          dst[x] = palette[index];
          break;
        }
      }
    }
  }
  // Assigned only once all pixels are decoded, because a bad palette index can still throw in the
  // last row.
  out = std::move(result);
}

// An empty file opens normally and is then refused by the size check in DecodeBmp.
void LoadBmpFile(const std::string& path, Surface& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BmpError("cannot open " + path);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw BmpError("cannot read " + path);
  DecodeBmp(std::as_bytes(std::span<const char>(bytes)), out);
}

}  // namespace qm::platform
