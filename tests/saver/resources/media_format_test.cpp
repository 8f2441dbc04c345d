// The embedded media as the programs carry them: every resource there, in its format and size;
// thumbnail n shows photograph n; the photographs differ from one another everywhere on the
// picture; the songs are real multi-part standard MIDI files of one to three minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/bmp.h"
#include "platform/resources.h"

namespace qm::platform {
namespace {

constexpr int kPhotos = 20;

std::string Name(const char* prefix, int n) {
  return prefix + std::to_string(n);
}

const Resource& Get(const std::string& name, const char* type) {
  const Resource* r = FindResource(name, type);
  if (r == nullptr) throw std::runtime_error("missing resource " + name);
  return *r;
}

std::uint32_t U16(std::span<const std::byte> b, std::size_t at) {
  return std::to_integer<std::uint32_t>(b[at]) | std::to_integer<std::uint32_t>(b[at + 1]) << 8;
}
std::uint32_t U32(std::span<const std::byte> b, std::size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

// ---- JPEG through libjpeg ------------------------------------------------------------------

struct JpegInfo {
  bool ok = false;
  int width = 0, height = 0, components = 0;
  bool progressive = true, arithmetic = true;
  std::vector<std::uint8_t> rgb;
};

struct Trap {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
[[noreturn]] void OnError(j_common_ptr c) {
  std::longjmp(reinterpret_cast<Trap*>(c->err)->jump, 1);
}

// The setjmp region holds nothing with a destructor; `out` is filled through a pointer.
bool DecodeInto(const Resource& r, JpegInfo* out) {
  jpeg_decompress_struct cinfo;
  Trap trap;
  cinfo.err = jpeg_std_error(&trap.mgr);
  trap.mgr.error_exit = OnError;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(r.bytes.data()),
               static_cast<unsigned long>(r.bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  out->progressive = cinfo.progressive_mode != 0;
  out->arithmetic = cinfo.arith_code != 0;
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out->width = static_cast<int>(cinfo.output_width);
  out->height = static_cast<int>(cinfo.output_height);
  out->components = cinfo.output_components;
  out->rgb.resize(static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) *
                                         static_cast<std::size_t>(out->width) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// An RGB picture in floating point, for comparisons.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::array<double, 3>> px;
  const std::array<double, 3>& At(int x, int y) const {
    return px[static_cast<std::size_t>(y * w + x)];
  }
};

Picture FromRgb(const std::vector<std::uint8_t>& rgb, int w, int h) {
  Picture p{w, h, {}};
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    p.px.push_back({double(rgb[i]), double(rgb[i + 1]), double(rgb[i + 2])});
  return p;
}

Picture FromSurface(const Surface& s) {
  Picture p{s.Width(), s.Height(), {}};
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      const Pixel v = s.At(x, y);
      p.px.push_back({double((v >> 16) & 0xFF), double((v >> 8) & 0xFF), double(v & 0xFF)});
    }
  return p;
}

// Area-averaged downscale: each target pixel the mean of the source area it covers.
Picture Downscale(const Picture& src, int w, int h) {
  Picture out{w, h, {}};
  const double sx = double(src.w) / w, sy = double(src.h) / h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::array<double, 3> sum{};
      double area = 0;
      for (int j = int(y * sy); j < std::min(src.h, int(std::ceil((y + 1) * sy))); ++j) {
        const double wy = std::min((y + 1) * sy, j + 1.0) - std::max(y * sy, double(j));
        for (int i = int(x * sx); i < std::min(src.w, int(std::ceil((x + 1) * sx))); ++i) {
          const double wx = std::min((x + 1) * sx, i + 1.0) - std::max(x * sx, double(i));
          if (wx <= 0 || wy <= 0) continue;
          for (int c = 0; c < 3; ++c)
            sum[static_cast<std::size_t>(c)] += src.At(i, j)[static_cast<std::size_t>(c)] * wx * wy;
          area += wx * wy;
        }
      }
      out.px.push_back({sum[0] / area, sum[1] / area, sum[2] / area});
    }
  }
  return out;
}

// Mean absolute difference per channel over the rectangle (whole pictures by default).
double MeanError(const Picture& a, const Picture& b, int x0 = 0, int y0 = 0, int x1 = -1,
                 int y1 = -1) {
  if (x1 < 0) x1 = a.w;
  if (y1 < 0) y1 = a.h;
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (std::size_t c = 0; c < 3; ++c) sum += std::fabs(a.At(x, y)[c] - b.At(x, y)[c]);
  return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

class Media : public ::testing::Test {
 protected:
  // Decoded once for the whole suite.
  static const std::vector<Picture>& Photographs() {
    static const std::vector<Picture> photos = [] {
      std::vector<Picture> v;
      for (int n = 1; n <= kPhotos; ++n) {
        JpegInfo info;
        if (!DecodeInto(Get(Name("IMAGE", n), "JPG"), &info))
          throw std::runtime_error("IMAGE" + std::to_string(n) + " does not decode");
        v.push_back(FromRgb(info.rgb, info.width, info.height));
      }
      return v;
    }();
    return photos;
  }
};

TEST_F(Media, TheScreensaverCarriesExactlyItsResources) {
  std::set<std::string> expected = {"FLAGS/BMP",    "PREVL/BMP",     "PREVS/BMP",
                                    "MONITOR/BMP",  "SMALLFLAG/BMP", "SERVICE1/BMP",
                                    "SERVICE2/BMP", "SERVICE3/BMP",  "ABOUTICON/BMP"};
  for (int n = 1; n <= kPhotos; ++n) {
    expected.insert(Name("IMAGE", n) + "/JPG");
    expected.insert(Name("MINI", n) + "/BMP");
  }
  for (int n = 1; n <= 4; ++n) expected.insert(Name("SONG", n) + "/MID");
  std::set<std::string> actual;
  for (const Resource& r : ResourceTable()) {
    EXPECT_EQ(r.language, 1033) << r.name;
    EXPECT_FALSE(r.bytes.empty()) << r.name;
    actual.insert(std::string(r.name) + "/" + std::string(r.type));
  }
  EXPECT_EQ(actual, expected);  // the sign-up artwork belongs to the other program only
}

TEST_F(Media, LookUpIgnoresLetterCaseAndFindsNothingElse) {
  const Resource* exact = FindResource("IMAGE7", "JPG");
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(FindResource("image7", "jpg"), exact);
  EXPECT_EQ(FindResource("Image7", "Jpg"), exact);
  EXPECT_EQ(FindResource("IMAGE7", "BMP"), nullptr);
  EXPECT_EQ(FindResource("IMAGE21", "JPG"), nullptr);
  EXPECT_EQ(FindResource("IMAGE", "JPG"), nullptr);
  EXPECT_EQ(FindResource("", ""), nullptr);
}

TEST_F(Media, PhotographsAreBaselineJpegsOf1024By768) {
  for (int n = 1; n <= kPhotos; ++n) {
    SCOPED_TRACE(Name("IMAGE", n));
    const Resource& r = Get(Name("IMAGE", n), "JPG");
    EXPECT_GE(r.bytes.size(), 40'000u);
    EXPECT_LE(r.bytes.size(), 131'000u);
    JpegInfo info;
    ASSERT_TRUE(DecodeInto(r, &info));
    EXPECT_EQ(info.width, 1024);
    EXPECT_EQ(info.height, 768);
    EXPECT_EQ(info.components, 3);
    EXPECT_FALSE(info.progressive);
    EXPECT_FALSE(info.arithmetic);
    // The frame marker itself: SOF0, baseline DCT.
    bool sof0 = false;
    for (std::size_t i = 0; i + 1 < r.bytes.size(); ++i)
      if (r.bytes[i] == std::byte{0xFF} && r.bytes[i + 1] == std::byte{0xC0}) sof0 = true;
    EXPECT_TRUE(sof0);
  }
}

struct BmpHeader {
  int width, height, bpp;
  std::uint32_t compression, colours;
  std::uint32_t masks[3];
};

BmpHeader HeaderOf(const Resource& r) {
  const auto b = r.bytes;
  EXPECT_EQ(b[0], std::byte{'B'});
  EXPECT_EQ(b[1], std::byte{'M'});
  EXPECT_EQ(U32(b, 2), b.size()) << "file size field";
  BmpHeader h{static_cast<int>(U32(b, 18)),
              static_cast<int>(U32(b, 22)),
              static_cast<int>(U16(b, 28)),
              U32(b, 30),
              U32(b, 46),
              {0, 0, 0}};
  if (h.compression == 3) h.masks[0] = U32(b, 54), h.masks[1] = U32(b, 58), h.masks[2] = U32(b, 62);
  return h;
}

TEST_F(Media, BitmapsHaveTheirSizesAndDepths) {
  struct Expect {
    std::string name;
    int width, height, bpp;
  };
  std::vector<Expect> bitmaps = {
      {"FLAGS", 1600, 116, 24},  {"PREVL", 78, 59, 24},     {"PREVS", 39, 30, 24},
      {"MONITOR", 100, 100, 24}, {"SMALLFLAG", 20, 12, 24}, {"SERVICE1", 65, 65, 24},
      {"SERVICE2", 65, 65, 24},  {"SERVICE3", 65, 65, 24},  {"ABOUTICON", 32, 32, 24}};
  for (int n = 1; n <= kPhotos; ++n) bitmaps.push_back({Name("MINI", n), 153, 115, 16});
  for (const Expect& e : bitmaps) {
    SCOPED_TRACE(e.name);
    const Resource& r = Get(e.name, "BMP");
    const BmpHeader h = HeaderOf(r);
    EXPECT_EQ(h.width, e.width);
    EXPECT_EQ(h.height, e.height);
    EXPECT_EQ(h.bpp, e.bpp);
    if (e.bpp == 16) {
      EXPECT_EQ(h.compression, 3u) << "BI_BITFIELDS";
      EXPECT_EQ(h.masks[0], 0xF800u);
      EXPECT_EQ(h.masks[1], 0x07E0u);
      EXPECT_EQ(h.masks[2], 0x001Fu);
    } else {
      EXPECT_EQ(h.compression, 0u);
    }
    Surface s;
    ASSERT_NO_THROW(DecodeBmp(r.bytes, s));
    EXPECT_EQ(s.Width(), e.width);
    EXPECT_EQ(s.Height(), e.height);
  }
}

TEST_F(Media, EachThumbnailShowsItsOwnPhotograph) {
  const auto& photos = Photographs();
  std::vector<Picture> small;
  for (const Picture& p : photos) small.push_back(Downscale(p, 153, 115));
  for (int n = 1; n <= kPhotos; ++n) {
    SCOPED_TRACE(Name("MINI", n));
    Surface s;
    DecodeBmp(Get(Name("MINI", n), "BMP").bytes, s);
    const Picture mini = FromSurface(s);
    const double own = MeanError(mini, small[static_cast<std::size_t>(n - 1)]);
    double nearestOther = 1e9;
    for (int m = 1; m <= kPhotos; ++m)
      if (m != n)
        nearestOther =
            std::min(nearestOther, MeanError(mini, small[static_cast<std::size_t>(m - 1)]));
    // 5-6-5 quantisation and the JPEG's loss account for a few levels; another picture is far off.
    EXPECT_LT(own, 4.0);
    EXPECT_GT(nearestOther, 12.0);
  }
}

TEST_F(Media, PhotographsDifferEverywhereOnThePicture) {
  // Compared at half size in 32 x 32 tiles (64 x 64 pixels of the photograph): a transition from
  // any photograph to any other changes every part of the screen.
  constexpr int kW = 512, kH = 384, kTile = 32, kTx = kW / kTile, kTy = kH / kTile;
  std::vector<std::vector<float>> half;
  for (const Picture& p : Photographs()) {
    std::vector<float> h(static_cast<std::size_t>(kW * kH * 3));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (std::size_t c = 0; c < 3; ++c)
          h[static_cast<std::size_t>((y * kW + x) * 3) + c] =
              static_cast<float>((p.At(2 * x, 2 * y)[c] + p.At(2 * x + 1, 2 * y)[c] +
                                  p.At(2 * x, 2 * y + 1)[c] + p.At(2 * x + 1, 2 * y + 1)[c]) /
                                 4);
    half.push_back(std::move(h));
  }
  double weakest = 1e9;
  std::string where;
  for (int a = 0; a < kPhotos; ++a) {
    for (int b = a + 1; b < kPhotos; ++b) {
      std::array<double, kTx * kTy> tiles{};
      const float* pa = half[static_cast<std::size_t>(a)].data();
      const float* pb = half[static_cast<std::size_t>(b)].data();
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const auto i = static_cast<std::size_t>((y * kW + x) * 3);
          tiles[static_cast<std::size_t>((y / kTile) * kTx + x / kTile)] +=
              static_cast<double>(std::fabs(pa[i] - pb[i]) + std::fabs(pa[i + 1] - pb[i + 1]) +
                                  std::fabs(pa[i + 2] - pb[i + 2]));
        }
      double whole = 0;
      for (int t = 0; t < kTx * kTy; ++t) {
        const double e = tiles[static_cast<std::size_t>(t)] / (3.0 * kTile * kTile);
        whole += e / (kTx * kTy);
        if (e < weakest) {
          weakest = e;
          where = std::to_string(a + 1) + " and " + std::to_string(b + 1) + " at tile " +
                  std::to_string(t % kTx) + "," + std::to_string(t / kTx);
        }
      }
      EXPECT_GT(whole, 25.0) << "photographs " << a + 1 << " and " << b + 1 << " look alike";
    }
  }
  EXPECT_GT(weakest, 3.0) << "photographs " << where;
}

TEST_F(Media, PhotographsHaveDetailInEveryPart) {
  // No 64 x 64 part of a photograph is a flat fill: the luminance varies in each.
  for (int n = 1; n <= kPhotos; ++n) {
    const Picture& p = Photographs()[static_cast<std::size_t>(n - 1)];
    for (int ty = 0; ty < 12; ++ty) {
      for (int tx = 0; tx < 16; ++tx) {
        double sum = 0, sum2 = 0;
        for (int y = ty * 64; y < ty * 64 + 64; ++y)
          for (int x = tx * 64; x < tx * 64 + 64; ++x) {
            const auto& c = p.At(x, y);
            const double l = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
            sum += l;
            sum2 += l * l;
          }
        const double mean = sum / 4096, sd = std::sqrt(std::max(0.0, sum2 / 4096 - mean * mean));
        EXPECT_GT(sd, 1.0) << "photograph " << n << " is flat at tile " << tx << "," << ty;
      }
    }
  }
}

Picture FlagFrame(const Picture& strip, int f) {
  Picture out{200, 116, {}};
  for (int y = 0; y < 116; ++y)
    for (int x = 0; x < 200; ++x) out.px.push_back(strip.At(200 * f + x, y));
  return out;
}

TEST_F(Media, FlagStripWavesInALoopWithTheColoursOfTheFlag) {
  Surface s;
  DecodeBmp(Get("FLAGS", "BMP").bytes, s);
  const Picture strip = FromSurface(s);
  std::vector<Picture> frames;
  for (int f = 0; f < 8; ++f) frames.push_back(FlagFrame(strip, f));
  std::vector<double> steps;
  for (int f = 0; f < 8; ++f)
    steps.push_back(MeanError(frames[static_cast<std::size_t>(f)],
                              frames[static_cast<std::size_t>((f + 1) % 8)]));
  const double smallest = *std::min_element(steps.begin(), steps.end());
  const double largest = *std::max_element(steps.begin(), steps.end());
  EXPECT_GT(smallest, 2.0) << "consecutive frames must move";
  EXPECT_LT(largest, smallest * 1.6) << "the step from frame 8 to frame 1 is like every other step";
  EXPECT_GT(MeanError(frames[0], frames[4]), largest) << "half a wave apart is the farthest";
  for (int f = 0; f < 8; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    int red = 0, white = 0, blue = 0;
    for (const auto& c : frames[static_cast<std::size_t>(f)].px) {
      if (c[0] > 120 && c[1] < 70 && c[2] < 90) ++red;
      if (c[0] > 200 && c[1] > 200 && c[2] > 200) ++white;
      if (c[2] > 70 && c[0] < 90 && c[2] > c[0] + 20 && c[1] < 90) ++blue;
    }
    const double total = 200.0 * 116;
    EXPECT_GT(red / total, 0.15);
    EXPECT_GT(white / total, 0.12);
    EXPECT_GT(blue / total, 0.08);
  }
}

TEST_F(Media, MonitorScreenIsExactlyTheDarkRectangle) {
  Surface s;
  DecodeBmp(Get("MONITOR", "BMP").bytes, s);
  auto dark = [&](int x, int y) {
    const Pixel p = s.At(x, y);
    return std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) < 64;
  };
  for (int y = 10; y < 69; ++y)
    for (int x = 12; x < 90; ++x) ASSERT_TRUE(dark(x, y)) << x << "," << y;
  for (int x = 11; x <= 90; ++x) {
    EXPECT_FALSE(dark(x, 9)) << x;
    EXPECT_FALSE(dark(x, 69)) << x;
  }
  for (int y = 9; y <= 69; ++y) {
    EXPECT_FALSE(dark(11, y)) << y;
    EXPECT_FALSE(dark(90, y)) << y;
  }
  for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}, {1, 50}})
    EXPECT_EQ(s.At(x, y), 0xFFFFFFu) << "white ground";
}

// ---- MIDI ----------------------------------------------------------------------------------

struct Song {
  int format = -1, tracks = 0, division = 0;
  int tracksWithNotes = 0;
  int noteOns = 0, unmatched = 0;
  std::set<int> programs, pitchClasses;
  int lowestKey = 128, maxPolyphony = 0;
  double seconds = 0;
  bool percussion = false;
};

// Parses a format 0/1 standard MIDI file; fails the test on anything malformed.
Song ParseMidi(std::span<const std::byte> b) {
  Song s;
  std::size_t p = 0;
  auto byte = [&](std::size_t at) -> unsigned {
    if (at >= b.size()) throw std::runtime_error("MIDI data runs past the end");
    return std::to_integer<unsigned>(b[at]);
  };
  auto be32 = [&](std::size_t at) {
    return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
  };
  if (be32(0) != 0x4D546864 || be32(4) != 6) throw std::runtime_error("no MThd header");
  s.format = static_cast<int>(byte(8) << 8 | byte(9));
  s.tracks = static_cast<int>(byte(10) << 8 | byte(11));
  s.division = static_cast<int>(byte(12) << 8 | byte(13));
  p = 14;
  std::map<long, long> tempo;  // tick -> microseconds per quarter
  struct Edge {
    long tick;
    int delta;
  };
  std::vector<Edge> edges;
  long lastTick = 0;
  for (int t = 0; t < s.tracks; ++t) {
    if (be32(p) != 0x4D54726B) throw std::runtime_error("no MTrk chunk");
    const std::size_t len = be32(p + 4), end = p + 8 + len;
    p += 8;
    long tick = 0;
    unsigned status = 0;
    bool notes = false;
    std::map<int, int> open;
    bool ended = false;
    while (p < end) {
      unsigned long delta = 0;
      for (int i = 0;; ++i) {
        const unsigned c = byte(p++);
        delta = delta << 7 | (c & 0x7F);
        if (!(c & 0x80)) break;
        if (i == 3) throw std::runtime_error("bad delta time");
      }
      tick += static_cast<long>(delta);
      unsigned c = byte(p);
      if (c & 0x80) {
        status = c;
        ++p;
      } else if (status == 0 || status >= 0xF0) {
        throw std::runtime_error("running status without a status");
      }
      if (status == 0xFF) {
        const unsigned type = byte(p++);
        unsigned long l = 0;
        for (;;) {
          const unsigned v = byte(p++);
          l = l << 7 | (v & 0x7F);
          if (!(v & 0x80)) break;
        }
        if (type == 0x51)
          tempo[tick] = static_cast<long>(byte(p) << 16 | byte(p + 1) << 8 | byte(p + 2));
        if (type == 0x2F) ended = true;
        p += l;
        status = 0;
        continue;
      }
      if (status == 0xF0 || status == 0xF7) {
        unsigned long l = 0;
        for (;;) {
          const unsigned v = byte(p++);
          l = l << 7 | (v & 0x7F);
          if (!(v & 0x80)) break;
        }
        p += l;
        status = 0;
        continue;
      }
      const unsigned kind = status & 0xF0, channel = status & 0x0F;
      const unsigned d1 = byte(p++);
      const unsigned d2 = (kind == 0xC0 || kind == 0xD0) ? 0 : byte(p++);
      if (kind == 0xC0) s.programs.insert(static_cast<int>(d1));
      const int key = static_cast<int>(channel * 128 + d1);
      if (kind == 0x90 && d2 > 0) {
        ++s.noteOns;
        ++open[key];
        notes = true;
        if (channel == 9)
          s.percussion = true;
        else {
          s.pitchClasses.insert(static_cast<int>(d1 % 12));
          s.lowestKey = std::min(s.lowestKey, static_cast<int>(d1));
        }
        edges.push_back({tick, +1});
      } else if (kind == 0x80 || (kind == 0x90 && d2 == 0)) {
        if (open[key] > 0) {
          --open[key];
          edges.push_back({tick, -1});
        } else {
          ++s.unmatched;
        }
      }
      lastTick = std::max(lastTick, tick);
    }
    if (!ended) throw std::runtime_error("track without end");
    for (auto& [k, n] : open) s.unmatched += n;
    if (notes) ++s.tracksWithNotes;
    p = end;
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) {
    return l.tick != r.tick ? l.tick < r.tick : l.delta < r.delta;
  });
  int sounding = 0;
  for (const Edge& e : edges) s.maxPolyphony = std::max(s.maxPolyphony, sounding += e.delta);
  long prev = 0, us = 500000;
  double seconds = 0;
  for (auto [tick, value] : tempo) {
    if (tick > lastTick) break;
    seconds += double(tick - prev) * double(us) / s.division / 1e6;
    prev = tick;
    us = value;
  }
  s.seconds = seconds + double(lastTick - prev) * double(us) / s.division / 1e6;
  return s;
}

TEST_F(Media, SongsAreMultiPartMidiFilesOfOneToThreeMinutes) {
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(Name("SONG", n));
    Song s;
    ASSERT_NO_THROW(s = ParseMidi(Get(Name("SONG", n), "MID").bytes));
    EXPECT_EQ(s.format, 1);
    EXPECT_GT(s.division, 0);
    EXPECT_EQ(s.unmatched, 0) << "every note is ended";
    EXPECT_GE(s.seconds, 60.0);
    EXPECT_LE(s.seconds, 180.0);
    // Melody, harmony and rhythm: several instruments playing together, a bass register, the
    // notes of a key rather than a few repeated pitches.
    EXPECT_GE(s.tracksWithNotes, 5);
    EXPECT_GE(s.programs.size(), 4u);
    EXPECT_GE(s.maxPolyphony, 4);
    EXPECT_LT(s.lowestKey, 48);
    EXPECT_GE(s.pitchClasses.size(), 7u);
    EXPECT_GT(s.noteOns, 300);
  }
}

}  // namespace
}  // namespace qm::platform
