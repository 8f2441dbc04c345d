// BMP decoding: the depths and layouts the programs' bitmaps use come back pixel for pixel;
// damaged or unsupported files are a BmpError that leaves the output as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "tests/support/temp_home.h"

namespace qm::platform {
namespace {

// A 3 x 2 picture: odd widths make every depth pad its rows.
constexpr int kW = 3, kH = 2;
// Values are 0xRRGGBB with the top row first. The six colours all differ, so swapped channels,
// columns or rows show up as a mismatch.
const Pixel kPicture[kH][kW] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x808080}};

// The cases fill this by position, as in {16, 3, masks, palette, false}, so reordering the fields
// would change their meaning.
struct Spec {
  int bpp = 24;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> masks;  // after a 40-byte header
  std::vector<Pixel> palette;
  bool topDown = false;
};

// Writes the low byte first, as BMP requires, whatever the host's byte order; bits above the
// sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A file in the layout of `s` holding kPicture; `value` encodes one pixel for the depth.
std::vector<std::uint8_t> MakeBmp(const Spec& s, std::uint32_t (*value)(Pixel, const Spec&)) {
  // Rows are rounded up to whole groups of 32 bits. At 24 bits, 3 pixels take 72 bits, (72 + 31) /
  // 32 is 3, and the row is 12 bytes, 9 of them used.
  const std::uint32_t rowBytes = ((kW * static_cast<std::uint32_t>(s.bpp) + 31) / 32) * 4;
  const auto extra = static_cast<std::uint32_t>(s.masks.size() * 4 + s.palette.size() * 4);
  // Pixels start after the 14-byte file header, the 40-byte info header and any masks or palette.
  // Six colours add 24 bytes, so their pixels begin at 78.
  const std::uint32_t offset = 54 + extra;
  std::vector<std::uint8_t> b = {'B', 'M'};
  Put32(b, offset + rowBytes * kH);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, kW);
  // A negative height marks a top-down file. The cast stores it in two's complement, so -2 becomes
  // 0xFFFFFFFE.
  Put32(b, static_cast<std::uint32_t>(s.topDown ? -kH : kH));
  Put16(b, 1);
  Put16(b, static_cast<unsigned>(s.bpp));
  Put32(b, s.compression);
  Put32(b, rowBytes * kH);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, static_cast<std::uint32_t>(s.palette.size()));
  Put32(b, 0);
  for (std::uint32_t m : s.masks) Put32(b, m);
  // Low byte first, 0xRRGGBB lands as blue, green, red and a zero, which is the order of a BMP
  // palette entry.
  for (Pixel p : s.palette) Put32(b, p);
  for (int i = 0; i < kH; ++i) {
    // Bottom-up files store the last row first: with two rows, i = 0 writes y = 1.
    const int y = s.topDown ? i : kH - 1 - i;
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t v = value(kPicture[y][x], s);
      const auto ux = static_cast<std::size_t>(x);
      switch (s.bpp) {
        case 24:
          row[ux * 3] = static_cast<std::uint8_t>(v & 0xFF);
          row[ux * 3 + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
          row[ux * 3 + 2] = static_cast<std::uint8_t>((v >> 16) & 0xFF);
          break;
        case 16:
          row[ux * 2] = static_cast<std::uint8_t>(v & 0xFF);
          row[ux * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
          break;
        case 32:
          for (int k = 0; k < 4; ++k)
            row[ux * 4 + static_cast<std::size_t>(k)] =
                static_cast<std::uint8_t>((v >> (8 * k)) & 0xFF);
          break;
        default: {  // palette index
          // Several pixels can share a byte, the leftmost in the highest bits, so each index is
          // shifted into place and ORed into the zeroed row. At 4 bits, x = 0 shifts by 4 and x =
          // 1 by 0; at 1 bit, x = 2 shifts by 5.
          const std::size_t bit = ux * static_cast<std::size_t>(s.bpp);
          row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] |
                                                   (v << (8 - s.bpp - static_cast<int>(bit % 8))));
        }
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

std::uint32_t Rgb(Pixel p, const Spec&) {
  return p;
}
// Keeps the top 5, 6 and 5 bits of the channels. Grey 0x808080 gives 16, 32 and 16, packed as
// 0x8410.
std::uint32_t Rgb565(Pixel p, const Spec&) {
  return (((p >> 16) & 0xFF) >> 3) << 11 | (((p >> 8) & 0xFF) >> 2) << 5 | ((p & 0xFF) >> 3);
}
std::uint32_t Rgb555(Pixel p, const Spec&) {
  return (((p >> 16) & 0xFF) >> 3) << 10 | (((p >> 8) & 0xFF) >> 3) << 5 | ((p & 0xFF) >> 3);
}
std::uint32_t Index(Pixel p, const Spec& s) {
  for (std::size_t i = 0; i < s.palette.size(); ++i)
    if (s.palette[i] == p) return static_cast<std::uint32_t>(i);
  // A colour absent from the palette silently becomes index 0, so a palette used with this
  // function must hold each colour of kPicture.
  return 0;
}

// What the reader gives for a pixel stored with n bits per channel: the value scaled back to
// 0..255.
Pixel Scaled(Pixel p, int rbits, int gbits, int bbits) {
  auto ch = [](unsigned v, int bits) {
    const unsigned max = (1u << bits) - 1;
    const unsigned q = v >> (8 - bits);
    // Adding half of max rounds to the nearest value. For 0x80, 5 bits keep 16 and give (4080 +
    // 15) / 31 = 132, while 6 bits keep 32 and give 130; 0xFF comes back as 255 at either width.
    return (q * 255 + max / 2) / max;
  };
  return ch((p >> 16) & 0xFF, rbits) << 16 | ch((p >> 8) & 0xFF, gbits) << 8 | ch(p & 0xFF, bbits);
}

// The span only refers to the vector's storage, so the vector must outlive its use.
std::span<const std::byte> Bytes(const std::vector<std::uint8_t>& v) {
  return std::as_bytes(std::span(v));
}

// Pairs an encoder with the colour the decoder should return, which differs from the source where
// the depth loses bits.
struct Case {
  const char* name;
  Spec spec;
  std::uint32_t (*value)(Pixel, const Spec&);
  Pixel (*expected)(Pixel);
};

Pixel Same(Pixel p) {
  return p;
}
Pixel From565(Pixel p) {
  return Scaled(p, 5, 6, 5);
}
Pixel From555(Pixel p) {
  return Scaled(p, 5, 5, 5);
}
Pixel TwoTone(Pixel p) {
  // Splits the picture into black, white, black above white, black, white, so that the rows stay
  // distinguishable with only two colours.
  return p == 0xFFFFFF || p == 0x808080 || p == 0x00FF00 ? 0xFFFFFF : 0x000000;
}
std::uint32_t TwoToneIndex(Pixel p, const Spec&) {
  return TwoTone(p) == 0xFFFFFF ? 1 : 0;
}

const std::vector<Pixel> kSixColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};

TEST(Bmp, DecodesEveryDepthAndRowOrder) {
  const Case cases[] = {
      {"24 bits, bottom-up", {24, 0, {}, {}, false}, Rgb, Same},
      {"24 bits, top-down", {24, 0, {}, {}, true}, Rgb, Same},
      {"16 bits 5-6-5 bit fields", {16, 3, {0xF800, 0x07E0, 0x001F}, {}, false}, Rgb565, From565},
      {"16 bits 5-6-5 bit fields, top-down",
       {16, 3, {0xF800, 0x07E0, 0x001F}, {}, true},
       Rgb565,
       From565},
      {"16 bits plain (5-5-5)", {16, 0, {}, {}, false}, Rgb555, From555},
      {"32 bits plain", {32, 0, {}, {}, false}, Rgb, Same},
      {"32 bits bit fields", {32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}, {}, false}, Rgb, Same},
      {"8 bits palette", {8, 0, {}, kSixColours, false}, Index, Same},
      {"8 bits palette, top-down", {8, 0, {}, kSixColours, true}, Index, Same},
      {"4 bits palette", {4, 0, {}, kSixColours, false}, Index, Same},
      {"1 bit palette", {1, 0, {}, {0x000000, 0xFFFFFF}, false}, TwoToneIndex, TwoTone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = MakeBmp(c.spec, c.value);
    Surface s;
    ASSERT_NO_THROW(DecodeBmp(Bytes(file), s));
    // The size is asserted before the pixels are read, so that At is not called outside a surface
    // of the wrong size.
    ASSERT_EQ(s.Width(), kW);
    ASSERT_EQ(s.Height(), kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        EXPECT_EQ(s.At(x, y), c.expected(kPicture[y][x])) << "at " << x << "," << y;
  }
}

// Patches a little-endian 32-bit field of a file.
std::vector<std::uint8_t> With32(std::vector<std::uint8_t> f, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k)
    f[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((v >> (8 * k)) & 0xFF);
  return f;
}

TEST(Bmp, RefusesDamagedAndUnsupportedFilesLeavingTheOutputAlone) {
  const auto good = MakeBmp({24, 0, {}, {}, false}, Rgb);
  const auto palette = MakeBmp({8, 0, {}, kSixColours, false}, Index);
  auto badIndex = palette;
  badIndex.back() = 0;         // padding byte: harmless
  badIndex[54 + 6 * 4] = 200;  // first pixel of the bottom row points past the six colours
  std::vector<std::uint8_t> notBmp(good);
  notBmp[0] = 'P';
  struct Bad {
    const char* name;
    std::vector<std::uint8_t> file;
  };
  // Each entry damages one property of a decodable file. The patched offsets are 10 for the pixel
  // offset, 18 and 22 for width and height, 28 for depth, 30 for compression and 46 for the
  // palette count. Cutting 5 bytes matters: the last row ends in 3 bytes of padding, so a smaller
  // cut could leave all the pixels present.
  const Bad bad[] = {
      {"empty", {}},
      {"no signature", notBmp},
      {"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
      {"pixels cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 5)},
      {"run-length compressed", With32(palette, 30, 1)},
      {"unknown compression", With32(good, 30, 9)},
      {"depth of 2 bits",
       [&] {
         auto f = good;
         f[28] = 2;
         return f;
       }()},
      {"zero width", With32(good, 18, 0)},
      {"absurd size", With32(With32(good, 18, 100000), 22, 100000)},
      {"data offset past the end", With32(good, 10, 0x7FFFFFFF)},
      {"palette larger than the depth allows", With32(palette, 46, 300)},
      {"pixel outside the palette", badIndex},
      {"bit fields on 24 bits", With32(good, 30, 3)},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // Size and colour both differ from what the files hold, so an early resize or a partial write
    // before the error would be noticed.
    Surface s(2, 2, 0x123456);
    EXPECT_THROW(DecodeBmp(Bytes(b.file), s), BmpError);
    EXPECT_EQ(s.Width(), 2);
    EXPECT_EQ(s.At(1, 1), 0x123456u);
  }
}

TEST(Bmp, LoadsFilesAndReportsMissingOnes) {
  test::TempHome home;
  const auto file = MakeBmp({16, 3, {0xF800, 0x07E0, 0x001F}, {}, false}, Rgb565);
  const std::filesystem::path path = home.Root() / "flags.bmp";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadBmpFile opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  Surface s;
  LoadBmpFile(path.string(), s);
  EXPECT_EQ(s.At(0, 0), From565(0xFF0000));
  Surface untouched(1, 1, 7);
  EXPECT_THROW(LoadBmpFile((home.Root() / "missing.bmp").string(), untouched), BmpError);
  EXPECT_EQ(untouched.At(0, 0), 7u);
}

}  // namespace
}  // namespace qm::platform
