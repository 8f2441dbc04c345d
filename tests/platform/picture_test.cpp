// The picture service: EXIF orientation read from every byte order and refused when damaged;
// JPEG reduced by DCT scaling to the smallest eighth that covers the shown size; PNG, WebP and
// BMP decoded with transparency on black; bad, hostile and stopped decodes are PictureErrors
// (the sanitizers of the test build see any leak on those paths); the row reader gives what the
// whole decode gives, and finds damage further on when it gets there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/exif.h"
#include "platform/picture.h"
#include "tests/support/files.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_pictures.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using test::ChannelDistance;

std::span<const std::byte> Bytes(const std::string& s) {
  return std::as_bytes(std::span<const char>(s.data(), s.size()));
}

TEST(ExifOrientation, ReadsEveryValueInBothByteOrders) {
  for (bool big : {false, true}) {
    for (int v = 1; v <= 8; ++v) {
      EXPECT_EQ(ExifOrientation(Bytes(test::ExifSegment(v, big))), static_cast<Orientation>(v))
          << v << (big ? " MM" : " II");
    }
  }
}

TEST(ExifOrientation, DamagedOrMissingReadsUpright) {
  const std::string good = test::ExifSegment(6);
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string badOrder = good;
  badOrder[6] = 'X';
  std::string distant = good;  // IFD0 offset beyond the end
  distant[10] = '\x7F';
  std::string wrongType = good;  // the orientation entry as a LONG
  wrongType[6 + 8 + 2 + 12 + 2] = 4;
  const struct {
    const char* what;
    std::string segment;
  } cases[] = {
      {"empty", ""},
      {"header only", good.substr(0, 10)},
      {"cut inside the entry", good.substr(0, good.size() - 8)},
      {"no Exif magic", badMagic},
      {"unknown byte order", badOrder},
      {"directory outside the segment", distant},
      {"value of another type", wrongType},
      {"value 0", test::ExifSegment(0)},
      {"value 9", test::ExifSegment(9)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExifOrientation(Bytes(c.segment)), Orientation::Upright) << c.what;
}

TEST(PictureFileName, KnowsTheExtensionsInAnyCase) {
  for (const char* yes :
       {"a.jpg", "a.JPG", "b.jpeg", "c.Jpe", "d.png", "e.PNG", "f.bmp", "g.webp", "two.dots.jpg"})
    EXPECT_TRUE(IsPictureFileName(yes)) << yes;
  for (const char* no : {"a.gif", "a.txt", "jpg", ".jpg", "a.jpg.txt", "a.jpgx", "a.", "dir.jpg/x"})
    EXPECT_FALSE(IsPictureFileName(no)) << no;
}

class PictureFiles : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path dir = home.Root();
  std::string Path(const char* name) const { return (dir / name).string(); }
};

// A picture of 640 x 480 that the caller wants at various sizes: libjpeg's eighths round up, and
// the smallest one that covers both axes is chosen, baseline or progressive; an orientation that
// swaps the axes swaps the wanted size with them.
// The smallest eighth that keeps 1.8 times the shown size on each axis (the whole axis at most),
// so that the resampler has room.
TEST_F(PictureFiles, JpegIsReducedToTheSmallestEighthWithRoomToResample) {
  const Surface upright = test::QuadrantPicture(640, 480);
  const struct {
    int orientation;
    PictureSize wanted;   // upright
    PictureSize decoded;  // stored
  } cases[] = {
      {1, {44, 33}, {80, 60}},      // 1/8: 80 >= 79.2
      {1, {45, 33}, {160, 120}},    // 81 columns wanted, 2/8
      {1, {177, 133}, {320, 240}},  // 4/8: 320 >= 318.6
      {1, {178, 133}, {400, 300}},  // 320.4 columns wanted, 5/8
      {1, {311, 10}, {560, 420}},   // 7/8: 560 >= 559.8
      {1, {400, 300}, {640, 480}},  // more than 7/8 holds: the full decode
      {1, {640, 480}, {640, 480}},
      {1, {1280, 960}, {640, 480}},  // never enlarged
      {1, {0, 0}, {80, 60}},
      {6, {133, 177}, {320, 240}},  // upright 480 x 640 from stored 640 x 480
      {8, {33, 45}, {160, 120}},
  };
  for (const auto& c : cases) {
    const auto o = static_cast<Orientation>(c.orientation);
    const Surface stored =
        test::StoredFor(SwapsAxes(o) ? test::QuadrantPicture(480, 640) : upright, o);
    const std::string file = Path("p.jpg");
    // Odd cases progressive: its whole coefficient buffer comes before any row.
    test::WriteJpegSurface(file, stored, test::ExifSegment(c.orientation), 95,
                           (&c - cases) % 2 == 1);
    std::vector<PictureSize> asked;
    const Picture p = DecodePictureFile(file, [&](PictureSize s) {
      asked.push_back(s);
      return c.wanted;
    });
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " wanted "
                                    << c.wanted.width << "x" << c.wanted.height);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (SwapsAxes(o) ? PictureSize{480, 640} : PictureSize{640, 480}));
    EXPECT_EQ(p.orientation, o);
    EXPECT_EQ(p.stored, (PictureSize{640, 480}));
    EXPECT_EQ((PictureSize{p.pixels.Width(), p.pixels.Height()}), c.decoded);
  }
}

TEST_F(PictureFiles, JpegPixelsComeAsStoredWithTheTopByteClear) {
  const Surface stored = test::QuadrantPicture(64, 48);
  test::WriteJpegSurface(Path("q.jpg"), stored);
  const Picture p = DecodePictureFile(Path("q.jpg"), nullptr);
  ASSERT_EQ(p.pixels.Width(), 64);
  EXPECT_EQ(p.orientation, Orientation::Upright);
  for (auto [x, y] : {std::pair{10, 10}, {50, 10}, {10, 40}, {50, 40}}) {
    EXPECT_EQ(p.pixels.At(x, y) >> 24, 0u);
    EXPECT_LE(ChannelDistance(p.pixels.At(x, y), stored.At(x, y)), 12) << x << "," << y;
  }
}

// The other formats: every pixel within a step of what was written, transparency laid on
// black (half-transparent white becomes mid grey).
TEST_F(PictureFiles, PngWebpAndBmpDecodeWithTransparencyOnBlack) {
  const auto argb = [](int x, int y) -> std::uint32_t {
    if (y < 4) return 0x80FFFFFFu;  // half-transparent white
    if (y < 8) return 0x00FF0000u;  // fully transparent red
    return 0xFF000000u | static_cast<std::uint32_t>((x * 9) << 16 | (y * 7) << 8 | 0x40);
  };
  const auto onBlack = [&](int x, int y) -> Pixel {
    const std::uint32_t v = argb(x, y), a = v >> 24;
    const auto c = [&](int shift) { return (((v >> shift) & 0xFF) * a + 127) / 255; };
    return (c(16) << 16) | (c(8) << 8) | c(0);
  };
  Surface opaque(20, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) opaque.Set(x, y, argb(x, y) & 0xFFFFFF);
  test::WritePng(Path("a.png"), 20, 16, argb);
  test::WriteWebp(Path("a.webp"), 20, 16, argb);
  test::WriteBmp(Path("a.bmp"), opaque);
  const struct {
    const char* file;
    bool alpha;
  } cases[] = {{"a.png", true}, {"a.webp", true}, {"a.bmp", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Picture p = DecodePictureFile(Path(c.file), nullptr);
    ASSERT_EQ(p.pixels.Width(), 20);
    ASSERT_EQ(p.pixels.Height(), 16);
    EXPECT_EQ(p.stored, (PictureSize{20, 16}));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) {
        const Pixel want = c.alpha ? onBlack(x, y) : opaque.At(x, y);
        ASSERT_LE(ChannelDistance(p.pixels.At(x, y), want), 1) << x << "," << y;
        ASSERT_EQ(p.pixels.At(x, y) >> 24, 0u);
      }
  }
}

TEST_F(PictureFiles, WebpIsDecodedAtTheShownSizeInProportion) {
  test::WriteWebp(Path("big.webp"), 400, 200, [](int, int) { return 0xFF336699u; });
  const Picture p = DecodePictureFile(Path("big.webp"), [](PictureSize) {
    return PictureSize{100, 40};
  });
  EXPECT_EQ(p.pixels.Width(), 100);
  EXPECT_EQ(p.pixels.Height(), 50);
  EXPECT_EQ(p.stored, (PictureSize{400, 200}));
  EXPECT_LE(ChannelDistance(p.pixels.At(50, 25), 0x336699), 1);
}

// A header that claims a huge picture: the JPEG frame header's size fields, the PNG IHDR (its CRC
// made right again) and the BMP info header are patched in small valid files.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char ch : bytes) {
    crc ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string JpegClaiming(std::string jpeg, unsigned w, unsigned h) {
  const std::size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) throw std::runtime_error("no SOF0");
  jpeg[sof + 5] = static_cast<char>(h >> 8);
  jpeg[sof + 6] = static_cast<char>(h & 0xFF);
  jpeg[sof + 7] = static_cast<char>(w >> 8);
  jpeg[sof + 8] = static_cast<char>(w & 0xFF);
  return jpeg;
}

std::string PngClaiming(std::string png, std::uint32_t w, std::uint32_t h) {
  for (int i = 0; i < 4; ++i) {
    png[16 + static_cast<std::size_t>(i)] = static_cast<char>(w >> (24 - 8 * i));
    png[20 + static_cast<std::size_t>(i)] = static_cast<char>(h >> (24 - 8 * i));
  }
  const std::uint32_t crc = Crc32(png.substr(12, 17));
  for (int i = 0; i < 4; ++i)
    png[29 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

std::string BmpClaiming(std::string bmp, std::uint32_t w, std::uint32_t h) {
  for (int i = 0; i < 4; ++i) {
    bmp[18 + static_cast<std::size_t>(i)] = static_cast<char>(w >> (8 * i));
    bmp[22 + static_cast<std::size_t>(i)] = static_cast<char>(h >> (8 * i));
  }
  return bmp;
}

TEST_F(PictureFiles, BadHostileAndStoppedDecodesAreErrors) {
  test::WriteJpegSurface(Path("good.jpg"), test::QuadrantPicture(64, 48));
  test::WritePng(Path("good.png"), 8, 8, [](int, int) { return 0xFF102030u; });
  test::WriteBmp(Path("good.bmp"), test::QuadrantPicture(8, 8));
  const std::string jpeg = test::ReadFile(dir / "good.jpg");
  const std::string png = test::ReadFile(dir / "good.png");
  const std::string bmp = test::ReadFile(dir / "good.bmp");
  const struct {
    const char* name;
    std::optional<std::string> content;  // nullopt: no file at all
  } cases[] = {
      {"missing.jpg", std::nullopt},
      {"empty.jpg", std::string()},
      {"text.jpg", std::string("this is no picture at all\n")},
      {"truncated.jpg", jpeg.substr(0, jpeg.size() / 2)},
      {"bad marker.jpg", std::string("\xFF\xD8\xFF\x01", 4) + std::string(400, '\x55')},
      {"huge.jpg", JpegClaiming(jpeg, 65000, 65000)},
      {"truncated.png", png.substr(0, png.size() - 20)},
      {"huge.png", PngClaiming(png, 60000, 60000)},
      {"huge.bmp", BmpClaiming(bmp, 60000, 60000)},
      {"short.bmp", bmp.substr(0, 20)},
      {"junk.webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16) + std::string(40, '\x33')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.content) test::WriteFile(dir / c.name, *c.content);
    EXPECT_THROW(DecodePictureFile(Path(c.name), nullptr), PictureError);
  }

  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_THROW(DecodePictureFile(Path("good.jpg"), nullptr, stopped.get_token()), PictureError);
  // A stop that comes while the decoder runs (here from the size callback, before any row).
  std::stop_source later;
  EXPECT_THROW(DecodePictureFile(
                   Path("good.jpg"),
                   [&](PictureSize s) {
                     later.request_stop();
                     return s;
                   },
                   later.get_token()),
               PictureError);
}

// The row reader: the shape and the rows of the whole decode, for every format, a JPEG reduced
// as the whole decode reduces it.
TEST_F(PictureFiles, ReaderGivesTheRowsOfTheWholeDecode) {
  const Surface q = test::QuadrantPicture(96, 64);
  test::WriteJpegSurface(Path("a.jpg"), test::StoredFor(q, Orientation::Rotate270),
                         test::ExifSegment(8));
  test::WriteJpegSurface(Path("b.jpg"), q, {}, 90, true);
  test::WritePng(Path("c.png"), 96, 64, [&](int x, int y) { return 0xFF000000u | q.At(x, y); });
  test::WriteBmp(Path("d.bmp"), q);
  test::WriteWebp(Path("e.webp"), 96, 64, [&](int x, int y) { return 0xFF000000u | q.At(x, y); });
  for (const char* name : {"a.jpg", "b.jpg", "c.png", "d.bmp", "e.webp"}) {
    SCOPED_TRACE(name);
    const ShownSize quarter = [](PictureSize s) { return PictureSize{s.width / 4, s.height / 4}; };
    const Picture whole = DecodePictureFile(Path(name), quarter);
    const std::unique_ptr<PictureReader> reader = OpenPictureFile(Path(name), quarter);
    const PictureShape& shape = reader->Shape();
    EXPECT_EQ(shape.orientation, whole.orientation);
    EXPECT_EQ(shape.stored, whole.stored);
    ASSERT_EQ(shape.pixels, (PictureSize{whole.pixels.Width(), whole.pixels.Height()}));
    std::vector<Pixel> row(static_cast<std::size_t>(shape.pixels.width));
    for (int y = 0; y < shape.pixels.height; ++y) {
      reader->ReadRow(row.data());
      ASSERT_TRUE(std::equal(row.begin(), row.end(), whole.pixels.Row(y))) << "row " << y;
    }
    EXPECT_THROW(reader->ReadRow(row.data()), PictureError) << "past the last row";
  }
  // Shown at a quarter: the JPEGs come at 4/8, room for the resampler.
  EXPECT_EQ(OpenPictureFile(Path("b.jpg"),
                            [](PictureSize s) {
                              return PictureSize{s.width / 4, s.height / 4};
                            })
                ->Shape()
                .pixels,
            (PictureSize{48, 32}));
}

TEST_F(PictureFiles, ReaderFindsAnEarlyEndOnTheWayAndAStopAtTheNextRow) {
  test::WriteJpegSurface(Path("good.jpg"), test::QuadrantPicture(256, 256), {}, 95);
  const std::string jpeg = test::ReadFile(dir / "good.jpg");
  test::WriteFile(dir / "cut.jpg", jpeg.substr(0, jpeg.size() / 2));
  std::unique_ptr<PictureReader> cut = OpenPictureFile(Path("cut.jpg"), nullptr);
  std::vector<Pixel> row(256);
  int read = 0;
  try {
    for (; read < 256; ++read) cut->ReadRow(row.data());
  } catch (const PictureError& e) {
    EXPECT_NE(std::string(e.what()).find("cut.jpg"), std::string::npos) << e.what();
  }
  EXPECT_GT(read, 0) << "the header was whole";
  EXPECT_LT(read, 256) << "the end was found";

  std::stop_source stop;
  std::unique_ptr<PictureReader> good =
      OpenPictureFile(Path("good.jpg"), nullptr, stop.get_token());
  good->ReadRow(row.data());
  stop.request_stop();
  EXPECT_THROW(good->ReadRow(row.data()), PictureError);
  // Errors of the file's beginning come at the opening.
  EXPECT_THROW(OpenPictureFile(Path("missing.jpg"), nullptr), PictureError);
  test::WriteFile(dir / "text.png", "not a picture");
  EXPECT_THROW(OpenPictureFile(Path("text.png"), nullptr), PictureError);
}

}  // namespace
}  // namespace qm::platform
