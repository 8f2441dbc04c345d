// Drawing toolkit of the media generator: colours, deterministic noise, images and the small
// geometry the pictures are made of.
//
// Everything here is deterministic: integer hashing instead of a library random generator, no
// threads that race on a pixel, so the generator writes the same bytes on every build.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm::media {

struct Col {
  double r = 0, g = 0, b = 0;
};
inline Col operator+(Col a, Col b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Col operator-(Col a, Col b) {
  return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Col operator*(Col a, double s) {
  return {a.r * s, a.g * s, a.b * s};
}
inline Col operator*(double s, Col a) {
  return a * s;
}
inline Col operator*(Col a, Col b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b};
}

// A colour from 0xRRGGBB.
constexpr Col Hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

inline double Clamp01(double t) {
  return t < 0 ? 0 : (t > 1 ? 1 : t);
}
inline double Mix(double a, double b, double t) {
  return a + (b - a) * t;
}
inline Col Mix(Col a, Col b, double t) {
  return a + (b - a) * t;
}
inline double SmoothStep(double e0, double e1, double x) {
  const double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline double Luma(Col c) {
  return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}
// Screen blend: lightens by `add` without passing white.
inline Col Screen(Col a, Col add) {
  return {1 - (1 - a.r) * (1 - add.r), 1 - (1 - a.g) * (1 - add.g), 1 - (1 - a.b) * (1 - add.b)};
}
inline Col Gradient(std::initializer_list<std::pair<double, Col>> stops, double t) {
  auto it = stops.begin();
  if (t <= it->first) return it->second;
  for (auto prev = it++; it != stops.end(); prev = it++) {
    if (t <= it->first)
      return Mix(prev->second, it->second, (t - prev->first) / (it->first - prev->first));
  }
  return (stops.end() - 1)->second;
}

// ---- deterministic randomness ------------------------------------------------------------------

inline std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}
inline std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  return Hash(static_cast<std::uint32_t>(x) * 0x9E3779B1u ^
              Hash(static_cast<std::uint32_t>(y) + seed * 0x85EBCA77u));
}
// In [0, 1).
inline double HashUnit(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  return (Hash(x, y, seed) >> 8) * (1.0 / 16777216.0);
}

// A small sequential generator for laying out objects (trees, buildings, stars).
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  int Int(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

// Value noise in [0, 1] with quintic smoothing; fbm sums octaves (also in [0, 1]).
double Noise(double x, double y, std::uint32_t seed);
double Noise1(double x, std::uint32_t seed);
double Fbm(double x, double y, int octaves, std::uint32_t seed, double gain = 0.5);
double Fbm1(double x, int octaves, std::uint32_t seed, double gain = 0.5);
// Ridged fbm: sharp crests, in [0, 1].
double Ridged(double x, double y, int octaves, std::uint32_t seed);
double Ridged1(double x, int octaves, std::uint32_t seed);

// Cellular (Worley) noise: distances to the nearest and second nearest feature point of a
// jittered grid with unit cells, and a hash of the nearest cell.
struct Cell {
  double f1, f2;
  double cx, cy;  // the nearest feature point
  std::uint32_t id;
};
Cell Voronoi(double x, double y, std::uint32_t seed, double jitter = 0.9);

// ---- images ------------------------------------------------------------------------------------

struct Image {
  int w = 0, h = 0;
  std::vector<Col> px;
  Image() = default;
  Image(int width, int height, Col fill = {})
      : w(width), h(height), px(static_cast<std::size_t>(width * height), fill) {}
  Col& At(int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; }
  const Col& At(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
  // Bilinear sample, clamped at the edges; x, y in pixels.
  Col Sample(double x, double y) const;
};

// An image with its coverage: straight (not premultiplied) colours, and per pixel an alpha from
// 0 (clear) to 1 (opaque).
struct AlphaImage {
  Image colour;
  std::vector<double> alpha;
};

// Threads Render may use (default: up to 8, as the machine has cores).
void SetRenderThreads(int threads);

// Runs shade(x + 0.5, y + 0.5) for every pixel, rows spread over a few threads. `ss` > 1 averages
// ss x ss samples per pixel.
void Render(Image& img, const std::function<Col(double, double)>& shade, int ss = 1);

// Area-averaged downscale (exact box filter with fractional coverage).
Image Downscale(const Image& src, int w, int h);

// 8-bit channels with rounding and clamping.
struct Rgb8 {
  std::uint8_t r, g, b;
};
Rgb8 ToRgb8(Col c);
std::vector<Rgb8> ToRgb8(const Image& img);

// ---- geometry ----------------------------------------------------------------------------------

// Coverage of a shape given its signed distance in pixels (negative inside), anti-aliased over
// about one pixel.
inline double Cover(double signedDistancePx) {
  return Clamp01(0.5 - signedDistancePx);
}
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by);
// Signed distance to a five-pointed star of outer radius r centred at (cx, cy), point up.
double StarDistance(double px, double py, double cx, double cy, double r);

}  // namespace qm::media
