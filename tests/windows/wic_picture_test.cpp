// The picture service on Windows: the extensions of pictures, a format without a decoder here
// refused saying so, a header that claims more than the budget refused before any decoder reads
// the file (in little memory), the picture scaled to the smallest eighth of its size that keeps
// 1.8 times the shown size (the transposing orientations swapping it), the EXIF orientation of a
// JPEG read wherever its APP1 segment sits, transparency laid on black, and a JPEG whose scan
// never ends refused.
#include <gtest/gtest.h>
#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "tests/support/files.h"
#include "tests/support/format_pictures.h"
#include "tests/support/process_memory.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_jpeg.h"
#include "tests/support/test_pictures.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using test::ChannelDistance;
using test::kQuadrants;

// Whether the system has a decoder for the format, asked past our code.
bool SystemDecodes(const GUID& format) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IWICImagingFactory* factory = nullptr;
  bool decodes = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_PPV_ARGS(&factory)))) {
    IWICBitmapDecoder* decoder = nullptr;
    decodes = SUCCEEDED(factory->CreateDecoder(format, nullptr, &decoder));
    if (decoder != nullptr) decoder->Release();
    factory->Release();
  }
  CoUninitialize();
  return decodes;
}

// Every picture's extension, also of formats this system may have no decoder for: those are
// refused when decoded, with a line that says why.
TEST(WindowsPictureFileName, KnowsTheExtensionsOfPictures) {
  for (const char* yes :
       {"a.jpg", "a.JPG", "b.jpeg", "c.Jpe", "d.jfif", "e.png", "f.BMP", "g.dib", "h.gif", "i.tif",
        "j.TIFF", "k.webp", "l.HEIC", "m.heif", "n.avif", "two.dots.jpg"})
    EXPECT_TRUE(IsPictureFileName(yes)) << yes;
  for (const char* no : {"a.txt", "a.mp4", "a.ico", "jpg", ".jpg", "a.jpg.txt", "a.jpgx", "a.",
                         "dir.jpg/x", "dir.jpg\\x"})
    EXPECT_FALSE(IsPictureFileName(no)) << no;
}

class WindowsPictures : public ::testing::Test {
 protected:
  test::TempHome home;
  std::string Path(const char* name) const { return (home.Root() / name).string(); }
};

// The quadrants of a decoded picture, each looked at in its middle.
void ExpectQuadrants(const Surface& s, int tolerance) {
  const int xs[2] = {s.Width() / 4, s.Width() * 3 / 4};
  const int ys[2] = {s.Height() / 4, s.Height() * 3 / 4};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      EXPECT_LE(ChannelDistance(s.At(xs[col], ys[row]), kQuadrants[row * 2 + col]), tolerance)
          << "quadrant " << row * 2 + col << " of " << s.Width() << "x" << s.Height();
}

// A picture of 640 x 480 wanted at various sizes comes at the smallest eighth of its size that
// keeps 1.8 times the wanted size on both axes (the whole axis at most), as a JPEG's DCT scaling
// reduces it, so that the resampler has room; never enlarged. For an orientation that swaps the
// axes the wanted (upright) size is swapped onto the stored picture.
TEST_F(WindowsPictures, ScaledToTheSmallestEighthWithRoomToResample) {
  const struct {
    int orientation;
    PictureSize wanted;   // upright
    PictureSize decoded;  // stored
  } cases[] = {
      {1, {44, 33}, {80, 60}},     {1, {45, 33}, {160, 120}},    {1, {177, 133}, {320, 240}},
      {1, {178, 133}, {400, 300}}, {1, {10, 166}, {400, 300}},   {1, {311, 10}, {560, 420}},
      {1, {400, 300}, {640, 480}}, {1, {1280, 960}, {640, 480}}, {1, {0, 0}, {80, 60}},
      {6, {133, 177}, {320, 240}}, {8, {33, 45}, {160, 120}},
  };
  for (const auto& c : cases) {
    const auto o = static_cast<Orientation>(c.orientation);
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " wanted "
                                    << c.wanted.width << "x" << c.wanted.height);
    test::WriteJpegSurface(
        Path("p.jpg"),
        test::StoredFor(test::QuadrantPicture(SwapsAxes(o) ? 480 : 640, SwapsAxes(o) ? 640 : 480),
                        o),
        test::ExifSegment(c.orientation));
    std::vector<PictureSize> asked;
    const Picture p = DecodePictureFile(Path("p.jpg"), [&](PictureSize s) {
      asked.push_back(s);
      return c.wanted;
    });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (SwapsAxes(o) ? PictureSize{480, 640} : PictureSize{640, 480}));
    EXPECT_EQ(p.orientation, o);
    EXPECT_EQ(p.stored, (PictureSize{640, 480}));
    ASSERT_EQ((PictureSize{p.pixels.Width(), p.pixels.Height()}), c.decoded);
    if (c.orientation == 1 && c.decoded.width >= 8) ExpectQuadrants(p.pixels, 24);
  }
}

// The orientation in either byte order, with the APP1 segment after the JFIF header (where the
// test's writer puts it) or right after the start of the file (where cameras do).
TEST_F(WindowsPictures, TheExifOrientationOfAJpegIsRead) {
  test::WriteJpegSurface(Path("plain.jpg"), test::QuadrantPicture(64, 48));
  const std::string plain = test::ReadFile(Path("plain.jpg"));
  for (bool big : {false, true})
    for (int v = 1; v <= 8; ++v) {
      SCOPED_TRACE(testing::Message() << v << (big ? " MM" : " II"));
      test::WriteJpegSurface(Path("o.jpg"), test::QuadrantPicture(64, 48),
                             test::ExifSegment(v, big));
      EXPECT_EQ(DecodePictureFile(Path("o.jpg"), nullptr).orientation, static_cast<Orientation>(v));
      const std::string app1 = test::ExifSegment(v, big);
      std::string first = plain.substr(0, 2) + "\xFF\xE1";
      first += static_cast<char>((app1.size() + 2) >> 8);
      first += static_cast<char>((app1.size() + 2) & 0xFF);
      test::WriteFile(Path("first.jpg"), first + app1 + plain.substr(2));
      EXPECT_EQ(DecodePictureFile(Path("first.jpg"), nullptr).orientation,
                static_cast<Orientation>(v));
    }
  EXPECT_EQ(DecodePictureFile(Path("plain.jpg"), nullptr).orientation, Orientation::Upright);
  ExpectQuadrants(DecodePictureFile(Path("plain.jpg"), nullptr).pixels, 24);
}

// Every pixel within a step of what was written, transparency laid on black, whether the
// picture comes at full size or scaled (then a flat picture stays flat).
TEST_F(WindowsPictures, PngAndBmpDecodeWithTransparencyOnBlack) {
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
  test::WriteBmp(Path("a.bmp"), opaque);
  for (bool alpha : {true, false}) {
    SCOPED_TRACE(alpha ? "png" : "bmp");
    const Picture p = DecodePictureFile(Path(alpha ? "a.png" : "a.bmp"), nullptr);
    ASSERT_EQ((PictureSize{p.pixels.Width(), p.pixels.Height()}), (PictureSize{20, 16}));
    EXPECT_EQ(p.stored, (PictureSize{20, 16}));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) {
        const Pixel want = alpha ? onBlack(x, y) : opaque.At(x, y);
        ASSERT_LE(ChannelDistance(p.pixels.At(x, y), want), 1) << x << "," << y;
        ASSERT_EQ(p.pixels.At(x, y) >> 24, 0u);
      }
  }
  test::WritePng(Path("half.png"), 400, 200, [](int, int) { return 0x80336699u; });
  const Picture p = DecodePictureFile(Path("half.png"), [](PictureSize) {
    return PictureSize{100, 40};
  });
  ASSERT_EQ((PictureSize{p.pixels.Width(), p.pixels.Height()}), (PictureSize{200, 100}));
  EXPECT_LE(ChannelDistance(p.pixels.At(100, 50), 0x1A334D), 1) << "half of 0x336699";
  EXPECT_LE(ChannelDistance(p.pixels.At(0, 0), 0x1A334D), 1);
}

// A JPEG cut anywhere in its scan would decode with a grey band where the rest should be.
TEST_F(WindowsPictures, AJpegThatEndsEarlyIsRefused) {
  test::WriteJpeg(Path("whole.jpg"), 256, 192, test::DetailedPixel);
  const std::string whole = test::ReadFile(Path("whole.jpg"));
  EXPECT_NO_THROW(DecodePictureFile(Path("whole.jpg"), nullptr));
  for (std::size_t keep : {whole.size() - 2, whole.size() * 3 / 4, std::size_t{700}}) {
    SCOPED_TRACE(keep);
    test::WriteFile(Path("cut.jpg"), whole.substr(0, keep));
    EXPECT_THROW(DecodePictureFile(Path("cut.jpg"), nullptr), PictureError);
  }
  test::WriteFile(Path("trailer.jpg"), whole + "camera's own trailing data");
  EXPECT_NO_THROW(DecodePictureFile(Path("trailer.jpg"), nullptr)) << "data after the end";
}

// A HEIC or AVIF file where the system has no HEIF codec (Wine has none; Windows without the
// store's extensions neither), a WebP without its codec, a JPEG XL: refused with the format's
// name and what is missing, so the folder's line says why the picture is not shown.
TEST_F(WindowsPictures, AFormatWithoutADecoderIsRefusedSayingSo) {
  const struct {
    const char* file;
    std::string bytes;
    const GUID* container;  // nullptr: no Windows decodes it
    const char* named;
  } cases[] = {
      {"a.heic", test::HeifHeader(640, 480) + std::string(64, '\0'), &GUID_ContainerFormatHeif,
       "HEIF"},
      {"b.avif", test::HeifHeader(640, 480, {}, "avif") + std::string(64, '\0'),
       &GUID_ContainerFormatHeif, "AVIF"},
      {"c.webp",
       "RIFF" + test::Le32(16) + "WEBPVP8L" + test::Le32(8) + "\x2F" + std::string(7, '\0'),
       &GUID_ContainerFormatWebp, "WebP"},
      {"d.jxl", std::string("\xFF\x0A\x10\x20", 4) + std::string(32, '\0'), nullptr, "JPEG XL"},
  };
  int refused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.container != nullptr && SystemDecodes(*c.container)) continue;
    test::WriteFile(Path(c.file), c.bytes);
    try {
      DecodePictureFile(Path(c.file), nullptr);
      ADD_FAILURE() << "decoded";
    } catch (const PictureError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.named), std::string::npos) << what;
      EXPECT_NE(what.find("no decoder"), std::string::npos) << what;
      EXPECT_NE(what.find(c.file), std::string::npos) << what;
    }
    ++refused;
  }
  EXPECT_GT(refused, 0) << "JPEG XL at least";
}

// A header that claims more than the budget: refused before the component's decoder is made,
// since Wine's decoders read the whole stored picture as they are made. Each file is small and
// well formed up to what the header claims.
TEST_F(WindowsPictures, AHeaderClaimingTooMuchIsRefusedBeforeTheDecoder) {
  test::WritePng(Path("small.png"), 8, 8, [](int, int) { return 0xFF102030u; });
  std::string png = test::ReadFile(Path("small.png"));
  png.replace(16, 8, test::Be32(30000) + test::Be32(30000));
  png.replace(29, 4, test::Be32(test::Crc32(png.substr(12, 17))));
  test::WriteBmp(Path("small.bmp"), test::QuadrantPicture(8, 8));
  std::string bmp = test::ReadFile(Path("small.bmp"));
  bmp.replace(18, 8, test::Le32(60000) + test::Le32(60000));
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"huge.png", png},
      {"huge.bmp", bmp},
      {"huge.gif", test::GifHeader(60000, 60000, 60000, 60000) + std::string(64, '\0')},
      {"huge.tif", test::TiffHeader(60000, 50000, false, true) + std::string(64, '\0')},
      {"wide.gif", test::GifHeader(16, 16, 65535, 1024) + std::string(64, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    test::WriteFile(Path(c.file), c.bytes);
    try {
      DecodePictureFile(Path(c.file), nullptr);
      ADD_FAILURE() << "decoded";
    } catch (const PictureError& e) {
      EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
  }
}

// A PNG of 30000 x 30000 black pixels (6 MB of file) took Wine's decoder 900 MB and seconds as
// it was made, before the size was seen. Now the header refuses it: the process's peak working
// set grows by little more than the file it reads.
TEST_F(WindowsPictures, AHugePngIsRefusedWithoutItsPixelsInMemory) {
  test::WriteFile(Path("black.png"), test::BlackPng(30000, 30000));
  const std::size_t before = test::PeakMemoryBytes();
  ASSERT_GT(before, 0u);
  EXPECT_THROW(DecodePictureFile(Path("black.png"), nullptr), PictureError);
  const std::size_t grown = test::PeakMemoryBytes() - before;
  EXPECT_LT(grown, std::size_t{64} << 20) << "the decode held " << (grown >> 20) << " MB";
}

}  // namespace
}  // namespace qm::platform
