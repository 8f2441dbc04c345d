// The Windows programs' icon as the generator writes it: one picture for each size Explorer and
// Settings ask for, 32 bits with clear corners, the largest as PNG; all of them the same picture.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

struct Rgba {
  int r, g, b, a;
};

// One picture of the icon, decoded: rows top to bottom.
struct Picture {
  int size = 0;
  std::vector<Rgba> px;
  const Rgba& At(int x, int y) const { return px[static_cast<std::size_t>(y * size + x)]; }
};

std::size_t Z(int v) {
  return static_cast<std::size_t>(v);
}

unsigned U16(const std::string& b, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(b[at])) |
         static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
}
std::uint32_t U32(const std::string& b, std::size_t at) {
  return U16(b, at) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}
std::uint32_t Big32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// A bitmap picture: BITMAPINFOHEADER, BGRA rows bottom-up, then the mask (1 = clear).
Picture DecodeBitmap(const std::string& dib, int size) {
  Picture p{size, {}};
  EXPECT_EQ(U32(dib, 0), 40u);
  EXPECT_EQ(U32(dib, 4), static_cast<std::uint32_t>(size));
  EXPECT_EQ(U32(dib, 8), static_cast<std::uint32_t>(size) * 2) << "rows of pixels and mask";
  EXPECT_EQ(U16(dib, 14), 32u);
  const std::size_t pixels = 40, mask = pixels + Z(size) * Z(size) * 4;
  const std::size_t maskRow = (Z(size) + 31) / 32 * 4;
  EXPECT_EQ(dib.size(), mask + maskRow * Z(size));
  if (dib.size() != mask + maskRow * Z(size)) return p;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::size_t at = pixels + (Z(size - 1 - y) * Z(size) + Z(x)) * 4;
      const Rgba c{static_cast<unsigned char>(dib[at + 2]), static_cast<unsigned char>(dib[at + 1]),
                   static_cast<unsigned char>(dib[at]), static_cast<unsigned char>(dib[at + 3])};
      const bool clear =
          (static_cast<unsigned char>(dib[mask + Z(size - 1 - y) * maskRow + Z(x / 8)]) &
           (0x80 >> (x % 8))) != 0;
      EXPECT_EQ(clear, c.a == 0) << "the mask disagrees with the alpha at " << x << "," << y;
      p.px.push_back(c);
    }
  }
  return p;
}

Picture DecodePng(const std::string& bytes) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    ADD_FAILURE() << "not a readable PNG: " << image.message;
    return p;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << "PNG does not decode: " << image.message;
    return p;
  }
  EXPECT_EQ(image.width, image.height);
  p.size = static_cast<int>(image.width);
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    p.px.push_back({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]});
  return p;
}

// The mean over a square block of `from`, premultiplied by alpha, as the picture of `size` would
// show it: a box filter down to the smaller size.
Rgba Shrunk(const Picture& from, int size, int x, int y) {
  const int k = from.size / size;
  double r = 0, g = 0, b = 0, a = 0;
  for (int dy = 0; dy < k; ++dy)
    for (int dx = 0; dx < k; ++dx) {
      const Rgba& c = from.At(x * k + dx, y * k + dy);
      r += c.r * c.a / 255.0;
      g += c.g * c.a / 255.0;
      b += c.b * c.a / 255.0;
      a += c.a;
    }
  const double n = k * k;
  return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n),
          static_cast<int>(a / n)};
}

// The mean difference of two colours over their premultiplied channels.
double Distance(const Rgba& premultiplied, const Rgba& c) {
  return (std::abs(premultiplied.r - c.r * c.a / 255) +
          std::abs(premultiplied.g - c.g * c.a / 255) +
          std::abs(premultiplied.b - c.b * c.a / 255) + std::abs(premultiplied.a - c.a)) /
         4.0;
}

TEST(ProgramIcon, HoldsEverySizeAsOnePictureWithClearCorners) {
  const std::string ico = qm::test::ReadFile(std::string(QM_MEDIA_DIR) + "/QUILLMOOR.ico");
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(U16(ico, 0), 0u);
  EXPECT_EQ(U16(ico, 2), 1u) << "an icon";
  const unsigned count = U16(ico, 4);
  ASSERT_GE(ico.size(), 6 + 16 * std::size_t{count});

  std::vector<int> sizes;
  std::vector<Picture> pictures;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * std::size_t{i};
    const int width =
        static_cast<unsigned char>(ico[entry]) == 0 ? 256 : static_cast<unsigned char>(ico[entry]);
    sizes.push_back(width);
    SCOPED_TRACE(width);
    EXPECT_EQ(ico[entry + 1], ico[entry]) << "square";
    EXPECT_EQ(U16(ico, entry + 6), 32u) << "bits per pixel";
    const std::uint32_t length = U32(ico, entry + 8), offset = U32(ico, entry + 12);
    ASSERT_LE(std::size_t{offset} + length, ico.size());
    const std::string data = ico.substr(offset, length);
    if (width == 256) {
      // Windows reads the large picture as PNG; a bitmap of it would be four times the size.
      ASSERT_EQ(data.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
      EXPECT_EQ(Big32(data, 16), 256u);
      EXPECT_EQ(data[25], 6) << "RGBA";
      pictures.push_back(DecodePng(data));
    } else {
      pictures.push_back(DecodeBitmap(data, width));
    }
    const Picture& p = pictures.back();
    ASSERT_EQ(p.size, width);
    ASSERT_EQ(p.px.size(), Z(width) * Z(width));
    // Clear in the corners outside the rounded frame (at 16 pixels the frame's edge, half a
    // pixel from the border, still covers a trace of them), opaque inside.
    for (const auto& [x, y] :
         {std::pair{0, 0}, {width - 1, 0}, {0, width - 1}, {width - 1, width - 1}})
      EXPECT_LE(p.At(x, y).a, width == 16 ? 8 : 0) << x << "," << y;
    EXPECT_EQ(p.At(width / 2, width / 2).a, 255);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
  if (pictures.size() != 5) return;

  // Every size shows the 256-pixel picture: shrunk to that size it differs little from it, while
  // another picture (the same one upside down) differs much more.
  for (std::size_t i = 0; i < 4; ++i) {
    const Picture& small = pictures[i];
    if (pictures[4].size % small.size != 0) continue;  // 24 and 48 do not divide 256 evenly
    double same = 0, flipped = 0;
    for (int y = 0; y < small.size; ++y)
      for (int x = 0; x < small.size; ++x) {
        const Rgba big = Shrunk(pictures[4], small.size, x, y);
        same += Distance(big, small.At(x, y));
        flipped += Distance(big, small.At(x, small.size - 1 - y));
      }
    SCOPED_TRACE(small.size);
    const double pixels = small.size * small.size;
    EXPECT_LT(same / pixels, 10.0);  // of 255: the shading of the edges at each size
    EXPECT_GT(flipped, 3 * same);
  }
}

}  // namespace
