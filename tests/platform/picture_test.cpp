// The picture service: EXIF orientation read from every byte order and refused when damaged,
// found in PNG and WebP chunks; the formats told by their bytes and the sizes their headers
// claim; JPEG reduced by DCT scaling to the smallest eighth that covers the shown size, CMYK and
// YCCK ones in their colours; PNG of every kind, WebP, HEIF, AVIF and BMP decoded with
// transparency on black, a large PNG read in a few rows; bad, hostile and stopped decodes are
// PictureErrors (the sanitizers of the test build see any leak on those paths), a format not
// shown refused by its name; the row reader gives what the whole decode gives, and finds damage
// further on when it gets there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <tuple>
#include <vector>

#include "platform/exif.h"
#include "platform/picture.h"
#include "platform/picture_header.h"
#include "tests/support/files.h"
#include "tests/support/format_pictures.h"
#include "tests/support/process_memory.h"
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

// The chunks of a PNG (the signature, an IHDR of width x height, `chunks`, IEND) and of a WebP
// (RIFF and its size, WEBP, `chunks`): no picture in them is needed to find what they hold.
std::string PngOfChunks(const std::string& chunks, std::uint32_t width = 4,
                        std::uint32_t height = 4) {
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         test::PngChunk("IHDR",
                        test::Be32(width) + test::Be32(height) + std::string("\x08\x02\0\0\0", 5)) +
         chunks + test::PngChunk("IEND", "");
}
std::string WebpChunk(const std::string& type, const std::string& data) {
  return type + test::Le32(static_cast<std::uint32_t>(data.size())) + data +
         (data.size() % 2 == 1 ? std::string(1, '\0') : std::string());
}
std::string WebpOfChunks(const std::string& chunks) {
  return "RIFF" + test::Le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WEBP" + chunks;
}
std::string Tiff(int orientation, bool big = false) {
  return test::ExifSegment(orientation, big).substr(6);
}

TEST(ExifOrientation, FoundInPngAndWebpChunks) {
  const std::string vp8x = WebpChunk("VP8X", std::string(10, '\0'));
  const std::string withExif = PngOfChunks(test::PngChunk("eXIf", Tiff(6)));
  const std::string webpWithExif =
      WebpOfChunks(vp8x + WebpChunk("VP8L", "pixels") + WebpChunk("EXIF", Tiff(6)));
  const struct {
    const char* what;
    std::string file;
    bool webp;
    int orientation;
  } cases[] = {
      {"PNG eXIf after IHDR", withExif, false, 6},
      {"PNG eXIf big-endian, after another chunk",
       PngOfChunks(test::PngChunk("tEXt", std::string("a\0b", 3)) +
                   test::PngChunk("eXIf", Tiff(8, true))),
       false, 8},
      {"PNG eXIf with a JPEG segment's prefix",
       PngOfChunks(test::PngChunk("eXIf", test::ExifSegment(3))), false, 3},
      {"PNG eXIf after the pixels",
       PngOfChunks(test::PngChunk("IDAT", "x") + test::PngChunk("eXIf", Tiff(6))), false, 1},
      {"PNG eXIf cut short", withExif.substr(0, 8 + 25 + 8 + 10), false, 1},
      {"PNG without eXIf", PngOfChunks(test::PngChunk("tEXt", std::string("a\0b", 3))), false, 1},
      {"a WebP's bytes as a PNG", webpWithExif, false, 1},
      {"WebP EXIF chunk", webpWithExif, true, 6},
      {"WebP odd-sized chunk before",
       WebpOfChunks(vp8x + WebpChunk("ICCP", "abc") + WebpChunk("EXIF", Tiff(5, true))), true, 5},
      {"WebP EXIF with a JPEG segment's prefix",
       WebpOfChunks(vp8x + WebpChunk("EXIF", test::ExifSegment(7))), true, 7},
      {"WebP simple layout", WebpOfChunks(WebpChunk("VP8L", "pixels") + WebpChunk("EXIF", Tiff(6))),
       true, 1},
      {"WebP EXIF cut short", webpWithExif.substr(0, webpWithExif.size() - 4), true, 1},
  };
  for (const auto& c : cases) {
    const std::span<const std::byte> bytes = Bytes(c.file);
    EXPECT_EQ(c.webp ? WebpExifOrientation(bytes) : PngExifOrientation(bytes),
              static_cast<Orientation>(c.orientation))
        << c.what;
  }
}

TEST(PictureHeader, SniffsEveryFormatAndReadsTheSizeItClaims) {
  const auto jxrEntry = [](std::uint32_t tag, std::uint32_t type, std::uint32_t value) {
    return test::Le16(tag) + test::Le16(type) + test::Le32(1) +
           (type == 3 ? test::Le16(value) + test::Le16(0) : test::Le32(value));
  };
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + test::Be16(16) +
                           std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14) +
                           std::string("\xFF\xC2", 2) + test::Be16(17) + "\x08" + test::Be16(3000) +
                           test::Be16(4000) + "\x03" + std::string(9, '\x11');
  const struct {
    const char* what;
    std::string bytes;
    PictureFormat format;
    long long width, height;  // -1: no size can be read
  } cases[] = {
      {"JPEG, the frame after APP0", jpeg, PictureFormat::Jpeg, 4000, 3000},
      {"PNG", PngOfChunks("", 30000, 30000), PictureFormat::Png, 30000, 30000},
      {"PNG cut in IHDR", PngOfChunks("").substr(0, 20), PictureFormat::Png, -1, -1},
      {"GIF, a frame taller than the screen", test::GifHeader(320, 200, 40, 500),
       PictureFormat::Gif, 320, 500},
      {"GIF without a frame", test::GifHeader(320, 200, 40, 500).substr(0, 20), PictureFormat::Gif,
       -1, -1},
      {"BMP, top-down",
       "BM" + std::string(12, '\0') + test::Le32(40) + test::Le32(6000) +
           test::Le32(static_cast<std::uint32_t>(-4000)),
       PictureFormat::Bmp, 6000, 4000},
      {"BMP, core header",
       "BM" + std::string(12, '\0') + test::Le32(12) + test::Le16(640) + test::Le16(480),
       PictureFormat::Bmp, 640, 480},
      {"TIFF, little-endian LONGs", test::TiffHeader(60000, 50000, false, true),
       PictureFormat::Tiff, 60000, 50000},
      {"TIFF, big-endian SHORTs", test::TiffHeader(300, 200, true, false), PictureFormat::Tiff, 300,
       200},
      {"TIFF, its directory outside the file",
       test::TiffHeader(300, 200, false, false).substr(0, 12), PictureFormat::Tiff, -1, -1},
      {"JPEG XR",
       std::string("II\xBC\x01", 4) + test::Le32(8) + test::Le16(2) + jxrEntry(0xBC80, 4, 20000) +
           jxrEntry(0xBC81, 3, 9000) + test::Le32(0),
       PictureFormat::JpegXr, 20000, 9000},
      {"WebP, extended",
       WebpOfChunks(WebpChunk("VP8X", std::string(4, '\0') + test::Le32(16383).substr(0, 3) +
                                          test::Le32(9999).substr(0, 3))),
       PictureFormat::Webp, 16384, 10000},
      {"WebP, lossless",
       WebpOfChunks(WebpChunk("VP8L", "\x2F" + test::Le32(1023u | 767u << 14) + "data")),
       PictureFormat::Webp, 1024, 768},
      {"WebP, lossy",
       WebpOfChunks(WebpChunk("VP8 ", std::string("\0\0\0\x9D\x01\x2A", 6) + test::Le16(4000) +
                                          test::Le16(3000) + "data")),
       PictureFormat::Webp, 4000, 3000},
      {"HEIC", test::HeifHeader(4032, 3024, {test::HeifRotation(1)}), PictureFormat::Heif, 4032,
       3024},
      {"HEIF of brand mif1", test::HeifHeader(640, 480, {}, "mif1"), PictureFormat::Heif, 640, 480},
      {"AVIF", test::HeifHeader(1920, 1080, {}, "avif"), PictureFormat::Avif, 1920, 1080},
      {"HEIC without its properties", test::HeifHeader(640, 480).substr(0, 60), PictureFormat::Heif,
       -1, -1},
      {"JPEG XL", std::string("\xFF\x0A\x10\x20", 4), PictureFormat::JpegXl, -1, -1},
      {"an MP4 video", test::IsoBox("ftyp", "isom" + test::Be32(0) + "isomavc1"),
       PictureFormat::Unknown, -1, -1},
      {"text", "this is no picture at all", PictureFormat::Unknown, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::span<const std::byte> bytes = Bytes(c.bytes);
    const PictureFormat format =
        SniffPictureFormat(bytes.first(std::min(bytes.size(), kSniffBytes)));
    EXPECT_EQ(format, c.format) << PictureFormatName(format);
    const std::optional<ClaimedSize> size = ClaimedPictureSize(c.format, bytes);
    if (c.width < 0) {
      EXPECT_FALSE(size) << size->width << "x" << size->height;
      continue;
    }
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
  }
}

// irot turns anticlockwise; imir's 1 swaps left and right, 0 top and bottom (as phones and
// libheif write it); the properties apply in the order the item lists them.
TEST(PictureHeader, HeifTurnsAndMirrorsInTheirOrder) {
  const struct {
    std::vector<std::string> properties;
    Orientation orientation;
  } cases[] = {
      {{}, Orientation::Upright},
      {{test::HeifRotation(1)}, Orientation::Rotate270},
      {{test::HeifRotation(2)}, Orientation::Rotate180},
      {{test::HeifRotation(3)}, Orientation::Rotate90},
      {{test::HeifMirror(1)}, Orientation::MirrorHorizontal},
      {{test::HeifMirror(0)}, Orientation::MirrorVertical},
      {{test::HeifRotation(1), test::HeifMirror(1)}, Orientation::Transverse},
      {{test::HeifMirror(1), test::HeifRotation(1)}, Orientation::Transpose},
      {{test::HeifRotation(3), test::HeifMirror(0)}, Orientation::Transverse},
      {{test::HeifRotation(2), test::HeifMirror(0)}, Orientation::MirrorHorizontal},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HeifOrientation(Bytes(test::HeifHeader(64, 48, c.properties))), c.orientation)
        << &c - cases;
  }
  EXPECT_EQ(HeifOrientation(Bytes(test::HeifHeader(64, 48, {test::HeifRotation(3)}).substr(0, 90))),
            Orientation::Upright)
      << "cut short";
}

TEST(ExifDateTaken, ReadsTheDayInBothByteOrdersAndNothingThatIsNoDay) {
  const std::string good = test::ExifSegmentTaken("2023:07:14 18:30:05");
  std::string pointerAsShort = good;  // the Exif directory's offset as a SHORT
  pointerAsShort[6 + 8 + 2 + 12 + 2] = 3;
  std::string dateAsNumber = good;  // DateTimeOriginal as a LONG
  dateAsNumber[6 + 38 + 2 + 2] = 4;
  std::string distant = good;  // the text's offset beyond the end
  distant[6 + 38 + 2 + 8] = '\x7F';
  const struct {
    const char* what;
    std::string segment;
    std::optional<CalendarDate> taken;
  } cases[] = {
      {"little-endian", good, CalendarDate{2023, 7, 14}},
      {"big-endian", test::ExifSegmentTaken("2023:07:14 18:30:05", true),
       CalendarDate{2023, 7, 14}},
      {"a leap day", test::ExifSegmentTaken("2024:02:29 00:00:00"), CalendarDate{2024, 2, 29}},
      {"dashes", test::ExifSegmentTaken("1999-12-31 23:59:59"), CalendarDate{1999, 12, 31}},
      {"the day alone", test::ExifSegmentTaken("2001:01:01"), CalendarDate{2001, 1, 1}},
      {"a clock never set", test::ExifSegmentTaken("0000:00:00 00:00:00"), std::nullopt},
      {"blank", test::ExifSegmentTaken("    :  :     :  :  "), std::nullopt},
      {"no leap day that year", test::ExifSegmentTaken("2023:02:29 12:00:00"), std::nullopt},
      {"the 31st of April", test::ExifSegmentTaken("2023:04:31 12:00:00"), std::nullopt},
      {"month 13", test::ExifSegmentTaken("2023:13:01 12:00:00"), std::nullopt},
      {"no separators", test::ExifSegmentTaken("20230714 183005"), std::nullopt},
      {"too short", test::ExifSegmentTaken("2023:07"), std::nullopt},
      {"cut inside the text", good.substr(0, good.size() - 14), std::nullopt},
      {"text outside the segment", distant, std::nullopt},
      {"no Exif directory", test::ExifSegment(6), std::nullopt},
      {"the directory's offset of another type", pointerAsShort, std::nullopt},
      {"the date of another type", dateAsNumber, std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ExifDateTaken(Bytes(c.segment)), c.taken) << c.what;
  EXPECT_EQ(ExifOrientation(Bytes(test::ExifSegmentTaken("2023:07:14 18:30:05", true, 6))),
            Orientation::Rotate90)
      << "the orientation beside the date";
  // As PNG's eXIf and WebP's EXIF chunks hold the block: the bare TIFF structure, no "Exif\0\0".
  EXPECT_EQ(TiffDateTaken(Bytes(good.substr(6))), (CalendarDate{2023, 7, 14}));
  EXPECT_EQ(ExifDateTaken(Bytes(good.substr(6))), std::nullopt) << "a JPEG segment needs its magic";
}

TEST(PictureFileName, KnowsTheExtensionsInAnyCase) {
  for (const char* yes : {"a.jpg", "a.JPG", "b.jpeg", "c.Jpe", "d.png", "e.PNG", "f.bmp", "g.webp",
                          "h.HEIC", "i.heif", "j.avif", "two.dots.jpg"})
    EXPECT_TRUE(IsPictureFileName(yes)) << yes;
  // Not decoded here, but pictures all the same: refused with a line that says so.
  for (const char* shownNot : {"a.gif", "b.TIF", "c.tiff", "d.jxl"})
    EXPECT_TRUE(IsPictureFileName(shownNot)) << shownNot;
  for (const char* no : {"a.txt", "a.mp4", "jpg", ".jpg", "a.jpg.txt", "a.jpgx", "a.", "dir.jpg/x"})
    EXPECT_FALSE(IsPictureFileName(no)) << no;
}

class PictureFiles : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path dir = home.Root();
  std::string Path(const char* name) const { return (dir / name).string(); }
};

// The day taken travels with the picture, from the same EXIF segment as the orientation, to the
// whole decode and to the row reader alike.
TEST_F(PictureFiles, AJpegGivesTheDayItWasTaken) {
  const Surface pixels = test::QuadrantPicture(64, 48);
  test::WriteJpegSurface(Path("taken.jpg"), pixels,
                         test::ExifSegmentTaken("2019:05:04 10:11:12", true, 6));
  test::WriteJpegSurface(Path("plain.jpg"), pixels, test::ExifSegment(6));
  const auto any = [](PictureSize upright) { return upright; };
  const Picture taken = DecodePictureFile(Path("taken.jpg"), any);
  EXPECT_EQ(taken.taken, (CalendarDate{2019, 5, 4}));
  EXPECT_EQ(taken.orientation, Orientation::Rotate90);
  EXPECT_EQ(OpenPictureFile(Path("taken.jpg"), any)->Shape().taken, (CalendarDate{2019, 5, 4}));
  EXPECT_EQ(DecodePictureFile(Path("plain.jpg"), any).taken, std::nullopt);
  EXPECT_EQ(OpenPictureFile(Path("plain.jpg"), any)->Shape().taken, std::nullopt);
}

// A phone's HEIC keeps its EXIF block in the file's metadata, after an offset to the TIFF header.
TEST_F(PictureFiles, AHeicGivesTheDayItWasTaken) {
  const Surface pixels = test::QuadrantPicture(64, 48);
  test::WriteHeif(Path("taken.heic"), pixels, 1, test::ExifSegmentTaken("2021:08:30 07:00:00"),
                  false);
  test::WriteHeif(Path("plain.heic"), pixels, 1, {}, false);
  const auto any = [](PictureSize upright) { return upright; };
  EXPECT_EQ(DecodePictureFile(Path("taken.heic"), any).taken, (CalendarDate{2021, 8, 30}));
  EXPECT_EQ(OpenPictureFile(Path("plain.heic"), any)->Shape().taken, std::nullopt);
}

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
  const std::uint32_t crc = test::Crc32(png.substr(12, 17));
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

// The orientation of a PNG from its eXIf chunk, read before the pixels: the shown size is asked
// for upright, the rows come as stored.
TEST_F(PictureFiles, PngTakesItsOrientationFromItsExif) {
  const Surface upright = test::QuadrantPicture(64, 48);
  const Surface stored = test::StoredFor(upright, Orientation::Rotate90);
  test::WritePng(Path("plain.png"), stored.Width(), stored.Height(),
                 [&](int x, int y) { return 0xFF000000u | stored.At(x, y); });
  const std::string plain = test::ReadFile(dir / "plain.png");
  test::WriteFile(dir / "turned.png", test::PngWithChunk(plain, "eXIf", Tiff(6)));
  std::vector<PictureSize> asked;
  const Picture p = DecodePictureFile(Path("turned.png"), [&](PictureSize s) {
    asked.push_back(s);
    return s;
  });
  EXPECT_EQ(p.orientation, Orientation::Rotate90);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (PictureSize{64, 48}));
  ASSERT_EQ((PictureSize{p.pixels.Width(), p.pixels.Height()}), (PictureSize{48, 64}));
  EXPECT_LE(ChannelDistance(p.pixels.At(5, 5), stored.At(5, 5)), 1);
  EXPECT_EQ(DecodePictureFile(Path("plain.png"), nullptr).orientation, Orientation::Upright);
}

TEST_F(PictureFiles, WebpTakesItsOrientationFromItsExif) {
  const Surface stored = test::StoredFor(test::QuadrantPicture(64, 48), Orientation::Rotate270);
  test::WriteWebp(Path("plain.webp"), stored.Width(), stored.Height(),
                  [&](int x, int y) { return 0xFF000000u | stored.At(x, y); });
  const std::string plain = test::ReadFile(dir / "plain.webp");
  test::WriteFile(dir / "turned.webp", test::WebpWithExif(plain, 48, 64, Tiff(8)));
  std::vector<PictureSize> asked;
  const Picture p = DecodePictureFile(Path("turned.webp"), [&](PictureSize s) {
    asked.push_back(s);
    return s;
  });
  EXPECT_EQ(p.orientation, Orientation::Rotate270);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (PictureSize{64, 48}));
  ASSERT_EQ((PictureSize{p.pixels.Width(), p.pixels.Height()}), (PictureSize{48, 64}));
  EXPECT_LE(ChannelDistance(p.pixels.At(40, 60), stored.At(40, 60)), 1);
}

// The RGB that ink on paper gives without a colour profile: each channel its ink's and black's
// complements multiplied.
Pixel InkColour(std::uint32_t ink) {
  const auto part = [&](int shift) {
    const std::uint32_t c = (ink >> shift) & 0xFF, k = ink & 0xFF;
    return ((255 - c) * (255 - k) + 127) / 255;
  };
  return part(24) << 16 | part(16) << 8 | part(8);
}

// Today's refusal was "Unsupported color conversion request". Four flat quadrants of inks, in
// the three ways a four-channel JPEG stores them, decoded whole and read row by row at a reduced
// size.
TEST_F(PictureFiles, CmykAndYcckJpegsShowInTheirColours) {
  constexpr std::uint32_t kInks[4] = {0x00FFFF00u, 0xC800C81Eu, 0x00000080u, 0x28507840u};
  const auto ink = [&](int x, int y) { return kInks[(y >= 48 ? 2 : 0) + (x >= 64 ? 1 : 0)]; };
  const struct {
    const char* what;
    test::CmykKind kind;
  } cases[] = {{"Adobe CMYK", test::CmykKind::AdobeCmyk},
               {"Adobe YCCK", test::CmykKind::AdobeYcck},
               {"plain CMYK", test::CmykKind::PlainCmyk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteCmykJpeg(Path("cmyk.jpg"), 128, 96, ink, c.kind);
    const Picture whole = DecodePictureFile(Path("cmyk.jpg"), nullptr);
    ASSERT_EQ((PictureSize{whole.pixels.Width(), whole.pixels.Height()}), (PictureSize{128, 96}));
    const std::unique_ptr<PictureReader> reader =
        OpenPictureFile(Path("cmyk.jpg"), [](PictureSize) {
          return PictureSize{32, 24};
        });
    // Half: the smallest eighth that keeps 1.8 times the shown size, reduced by the DCT.
    ASSERT_EQ(reader->Shape().pixels, (PictureSize{64, 48}));
    Surface reduced(64, 48);
    for (int y = 0; y < 48; ++y) reader->ReadRow(reduced.Row(y));
    for (int q = 0; q < 4; ++q) {
      const Pixel want = InkColour(kInks[q]);
      const int x = (q % 2) * 64 + 32, y = (q / 2) * 48 + 24;
      EXPECT_LE(ChannelDistance(whole.pixels.At(x, y), want), 6)
          << "quadrant " << q << std::hex << " got " << whole.pixels.At(x, y) << " want " << want;
      EXPECT_EQ(whole.pixels.At(x, y) >> 24, 0u);
      EXPECT_LE(ChannelDistance(reduced.At(x / 2, y / 2), want), 6) << "reduced, quadrant " << q;
    }
  }
}

// A file of the formats read row by row whose pixels cannot be held whole in the budget: 8000 x
// 6000 (48 megapixels; 192 MB as a picture), refused before. Shown on a 1920 x 1080 screen it
// is read at full size a row at a time, in a few megabytes.
TEST_F(PictureFiles, A48MegapixelPngIsReadInAFewRows) {
  constexpr int kW = 8000, kH = 6000;
  const auto pixel = [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>((x / 32 % 256) << 16 | (y / 24 % 256) << 8 |
                                                    ((x + y) & 0xFF));
  };
  test::WritePngKind(Path("big.png"), kW, kH, pixel, {test::kPngRgb, 8, false, 1});
  const std::size_t before = test::PeakMemoryBytes();
  const std::unique_ptr<PictureReader> reader = OpenPictureFile(Path("big.png"), [](PictureSize) {
    return PictureSize{1440, 1080};
  });
  ASSERT_EQ(reader->Shape().pixels, (PictureSize{kW, kH}));
  std::vector<Pixel> row(kW);
  for (int y = 0; y < kH; ++y) {
    reader->ReadRow(row.data());
    if (y % 997 != 0) continue;
    for (int x : {0, 4321, kW - 1})
      ASSERT_EQ(row[static_cast<std::size_t>(x)], pixel(x, y) & 0xFFFFFF) << x << "," << y;
  }
  const std::size_t grown = test::PeakMemoryBytes() - before;
  EXPECT_LT(grown, std::size_t{24} << 20) << "the reader held " << (grown >> 20) << " MB";
  // Decoded whole, it is beyond the budget of pixels held whole.
  EXPECT_THROW(DecodePictureFile(Path("big.png"), nullptr), PictureError);
}

// Every kind of PNG as libpng's simplified reader gave it before, and an interlaced one, which is
// decoded whole first, now read row by row: palette with transparency, grey of 1 to 16 bits,
// grey with alpha, RGB and RGBA of 8 and 16 bits, and a file that says its gamma is linear.
TEST_F(PictureFiles, PngOfEveryKindComesInItsColours) {
  constexpr int kW = 37, kH = 23;
  const std::vector<std::uint32_t> palette = {0xFF102030u, 0x80FFFFFFu, 0x00FF0000u, 0xFFE0C040u};
  const auto argb = [](int x, int y) -> std::uint32_t {
    const auto a = static_cast<std::uint32_t>(y < 8 ? 0x80 : y < 12 ? 0x00 : 0xFF);
    return a << 24 | static_cast<std::uint32_t>((x * 7) << 16 | (y * 11) << 8 | (x * y) % 256);
  };
  const auto index = [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 4); };
  const auto onBlack = [](std::uint32_t v) -> Pixel {
    const std::uint32_t a = v >> 24;
    const auto c = [&](int shift) { return (((v >> shift) & 0xFF) * a + 127) / 255; };
    return c(16) << 16 | c(8) << 8 | c(0);
  };
  const struct {
    const char* what;
    test::PngKind kind;
    bool indexed;
    std::function<Pixel(int, int)> want;
  } cases[] = {
      {"palette with tRNS",
       {test::kPngPalette, 8},
       true,
       [&](int x, int y) { return onBlack(palette[index(x, y)]); }},
      {"palette of 2 bits, interlaced",
       {test::kPngPalette, 2, true},
       true,
       [&](int x, int y) { return onBlack(palette[index(x, y)]); }},
      {"grey of 1 bit",
       {test::kPngGrey, 1},
       false,
       [&](int x, int y) { return ((argb(x, y) >> 15) & 1) != 0 ? 0xFFFFFFu : 0u; }},
      {"grey of 4 bits",
       {test::kPngGrey, 4},
       false,
       [&](int x, int y) {
         const std::uint32_t g = ((argb(x, y) >> 12) & 0xF) * 17;
         return g << 16 | g << 8 | g;
       }},
      {"grey of 16 bits",
       {test::kPngGrey, 16},
       false,
       [&](int x, int y) {
         const std::uint32_t g = (argb(x, y) >> 8) & 0xFF;
         return g << 16 | g << 8 | g;
       }},
      {"grey with alpha",
       {test::kPngGreyAlpha, 8},
       false,
       [&](int x, int y) {
         const std::uint32_t v = argb(x, y), g = (v >> 8) & 0xFF;
         return onBlack((v & 0xFF000000u) | g << 16 | g << 8 | g);
       }},
      {"RGB", {test::kPngRgb, 8}, false, [&](int x, int y) { return argb(x, y) & 0xFFFFFFu; }},
      {"RGB of 16 bits",
       {test::kPngRgb, 16},
       false,
       [&](int x, int y) { return argb(x, y) & 0xFFFFFFu; }},
      {"RGBA of 16 bits",
       {test::kPngRgba, 16},
       false,
       [&](int x, int y) { return onBlack(argb(x, y)); }},
      {"RGBA, interlaced",
       {test::kPngRgba, 8, true},
       false,
       [&](int x, int y) { return onBlack(argb(x, y)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WritePngKind(Path("kind.png"), kW, kH,
                       c.indexed ? std::function<std::uint32_t(int, int)>(index) : argb, c.kind,
                       c.indexed ? palette : std::vector<std::uint32_t>{});
    const Picture whole = DecodePictureFile(Path("kind.png"), nullptr);
    ASSERT_EQ((PictureSize{whole.pixels.Width(), whole.pixels.Height()}), (PictureSize{kW, kH}));
    const std::unique_ptr<PictureReader> reader = OpenPictureFile(Path("kind.png"), nullptr);
    std::vector<Pixel> row(kW);
    for (int y = 0; y < kH; ++y) {
      reader->ReadRow(row.data());
      for (int x = 0; x < kW; ++x) {
        ASSERT_LE(ChannelDistance(whole.pixels.At(x, y), c.want(x, y)), 1)
            << x << "," << y << std::hex << " got " << whole.pixels.At(x, y) << " want "
            << c.want(x, y);
        ASSERT_EQ(row[static_cast<std::size_t>(x)], whole.pixels.At(x, y)) << x << "," << y;
      }
    }
  }

  // Linear values, which the screen's sRGB shows brighter (libpng's sRGB is a power of 2.2).
  test::WritePngKind(
      Path("linear.png"), kW, kH,
      [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x * 7) << 8; },
      {test::kPngRgb, 8});
  test::WriteFile(dir / "gamma.png", test::PngWithChunk(test::ReadFile(dir / "linear.png"), "gAMA",
                                                        test::Be32(100000)));
  const Picture p = DecodePictureFile(Path("gamma.png"), nullptr);
  for (int x : {3, 18, 36}) {
    const int want = static_cast<int>(std::lround(255 * std::pow(x * 7 / 255.0, 1 / 2.2)));
    EXPECT_NEAR(static_cast<int>((p.pixels.At(x, 0) >> 8) & 0xFF), want, 2) << x;
  }
}

// HEIC and AVIF files that carry each orientation as their own turn and mirror, and say it again
// in EXIF as phones do: libheif applies the file's own, so the picture comes upright and its
// orientation is Upright, not turned a second time. Transparency is laid on black.
TEST_F(PictureFiles, HeifAndAvifComeUprightOnceWithTransparencyOnBlack) {
  const Surface upright = test::QuadrantPicture(64, 48);
  for (bool avif : {false, true}) {
    for (int o = 1; o <= 8; ++o) {
      SCOPED_TRACE(testing::Message() << (avif ? "AVIF" : "HEIC") << " orientation " << o);
      const auto orientation = static_cast<Orientation>(o);
      const std::string file = Path(avif ? "o.avif" : "o.heic");
      test::WriteHeif(file, test::StoredFor(upright, orientation), o, Tiff(o), avif);
      EXPECT_EQ(HeifOrientation(Bytes(test::ReadFile(file))), orientation)
          << "the turn and mirror the file carries";
      std::vector<PictureSize> asked;
      const Picture p = DecodePictureFile(file, [&](PictureSize s) {
        asked.push_back(s);
        return s;
      });
      EXPECT_EQ(p.orientation, Orientation::Upright);
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0], (PictureSize{64, 48}));
      ASSERT_EQ((PictureSize{p.pixels.Width(), p.pixels.Height()}), (PictureSize{64, 48}));
      for (auto [x, y, q] : {std::tuple{12, 10, 0}, {52, 10, 1}, {12, 38, 2}, {52, 38, 3}}) {
        EXPECT_LE(ChannelDistance(p.pixels.At(x, y), test::kQuadrants[q]), 16) << "quadrant " << q;
        EXPECT_EQ(p.pixels.At(x, y) >> 24, 0u);
      }
    }
  }
  test::WriteHeif(Path("alpha.heic"), Surface(32, 32, 0xFFFFFF), 1, {}, false,
                  [](int, int y) { return static_cast<std::uint8_t>(y < 16 ? 0x80 : 0x00); });
  const Picture p = DecodePictureFile(Path("alpha.heic"), nullptr);
  EXPECT_LE(ChannelDistance(p.pixels.At(16, 8), 0x808080), 6) << "half-transparent white";
  EXPECT_LE(ChannelDistance(p.pixels.At(16, 24), 0x000000), 6) << "transparent";
}

// libheif decodes only whole pictures: a HEIC beyond the budget of pixels held whole is refused
// before its decoder runs (here one whose 'ispe' properties claim 8000 x 6000).
TEST_F(PictureFiles, AHeifBeyondTheWholeBudgetIsRefusedUndecoded) {
  test::WriteHeif(Path("small.heic"), test::QuadrantPicture(64, 48), 1, {}, false);
  std::string bytes = test::ReadFile(dir / "small.heic");
  // Every 'ispe': the picture's, and the tile's of the grid that libheif writes it as.
  int patched = 0;
  for (std::size_t at = bytes.find("ispe"); at != std::string::npos;
       at = bytes.find("ispe", at + 1), ++patched)
    bytes.replace(at + 8, 8, test::Be32(8000) + test::Be32(6000));
  ASSERT_GT(patched, 0);
  test::WriteFile(dir / "claims.heic", bytes);
  try {
    DecodePictureFile(Path("claims.heic"), nullptr);
    ADD_FAILURE() << "decoded";
  } catch (const PictureError& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

// A picture of a format not decoded here is refused with a line that names it (the folder counts
// it as a picture, so the user learns why it is not shown).
TEST_F(PictureFiles, AFormatNotShownHereIsRefusedByName) {
  const struct {
    const char* file;
    std::string bytes;
    const char* named;
  } cases[] = {
      {"a.gif", test::GifHeader(16, 16, 16, 16) + std::string(20, '\0'), "GIF"},
      {"b.tif", test::TiffHeader(16, 16, false, false), "TIFF"},
      {"c.jxl", std::string("\xFF\x0A\x10\x20", 4), "JPEG XL"},
      {"d.jpg", "neither here nor anywhere", "not a JPEG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    test::WriteFile(dir / c.file, c.bytes);
    try {
      OpenPictureFile(Path(c.file), nullptr);
      ADD_FAILURE() << "opened";
    } catch (const PictureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
    }
  }
}

// ImageMagick's CMYK JPEG (YCCK under Adobe's marker, the inks inverted), made at build time,
// shows as ImageMagick renders it in sRGB.
TEST_F(PictureFiles, ACmykJpegOfImageMagickShowsAsItRendersIt) {
  const std::string fixtures = test::FixturePath(QM_FIXTURE_DIR);
  const Picture cmyk = DecodePictureFile(fixtures + "/cmyk.jpg", nullptr);
  const Picture rendered = DecodePictureFile(fixtures + "/cmyk-rendered.png", nullptr);
  ASSERT_EQ((PictureSize{cmyk.pixels.Width(), cmyk.pixels.Height()}), (PictureSize{96, 64}));
  ASSERT_EQ((PictureSize{rendered.pixels.Width(), rendered.pixels.Height()}),
            (PictureSize{96, 64}));
  int worst = 0;
  long long total = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) {
      const int d = ChannelDistance(cmyk.pixels.At(x, y), rendered.pixels.At(x, y));
      worst = std::max(worst, d);
      total += d;
    }
  EXPECT_LE(worst, 4) << "the largest difference of a channel";
  EXPECT_LE(static_cast<double>(total) / (96 * 64), 1.0) << "the mean difference";
  // The green square top left, as drawn (#30c040) within JPEG's loss.
  EXPECT_LE(ChannelDistance(cmyk.pixels.At(10, 10), 0x30C040), 8);
}

}  // namespace
}  // namespace qm::platform
