// A test card for resampling, and the exact resampling it is measured against.
//
// The card holds what a box filter or a too narrow kernel turns into moiré: a colour noise
// texture at several scales, a zone plate whose rings reach the pixel frequency at its rim,
// square-wave gratings of 2 to 8 pixels in three directions, and text-like strokes of 1 to 3
// pixels. The reference is a separable Lanczos-3 in double precision over the full-size pixels,
// widened by the ratio where it shrinks, its weights made whole again where it meets the picture's
// edges. Both are deterministic: the same card and the same reference everywhere.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/surface.h"

namespace qm::test {

namespace card_detail {

inline std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Smooth value noise in [0, 1) on a lattice of `cell` pixels, read a row at a time: the lattice
// is interpolated down once per row, then across for each pixel.
class NoiseLayer {
 public:
  NoiseLayer(int width, int cell, std::uint32_t seed)
      : cell_(cell),
        seed_(seed),
        column_(static_cast<std::size_t>(width / cell + 2)),
        ease_(static_cast<std::size_t>(cell)) {
    for (int i = 0; i < cell; ++i) {
      const double f = static_cast<double>(i) / cell;
      ease_[static_cast<std::size_t>(i)] = f * f * (3 - 2 * f);
    }
  }
  void Row(int y) {
    const int cy = y / cell_;
    const double sy = ease_[static_cast<std::size_t>(y % cell_)];
    for (std::size_t i = 0; i < column_.size(); ++i) {
      const double top = Lattice(i, cy), bottom = Lattice(i, cy + 1);
      column_[i] = top + (bottom - top) * sy;
    }
  }
  double At(int x) const {
    const auto cx = static_cast<std::size_t>(x / cell_);
    const double sx = ease_[static_cast<std::size_t>(x % cell_)];
    return column_[cx] + (column_[cx + 1] - column_[cx]) * sx;
  }

 private:
  double Lattice(std::size_t i, int j) const {
    return (Hash(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), seed_) & 0xFFFF) /
           65536.0;
  }
  int cell_;
  std::uint32_t seed_;
  std::vector<double> column_, ease_;
};

inline int Clamp8(double v) {
  return static_cast<int>(std::clamp(v, 0.0, 255.0) + 0.5);
}

// The card's contrast: every value drawn is brought this far towards the middle grey.
inline constexpr double kContrast = 0.65;

inline platform::Pixel Rgb(double r, double g, double b) {
  return static_cast<platform::Pixel>(Clamp8(r) << 16 | Clamp8(g) << 8 | Clamp8(b));
}

inline platform::Pixel CardRgb(double r, double g, double b) {
  const auto toward = [](double v) { return 127.5 + kContrast * (v - 127.5); };
  return Rgb(toward(r), toward(g), toward(b));
}

// One 5 x 7 glyph of a made-up alphabet: bit (x + 5 y) of the glyph's pattern.
inline bool GlyphBit(std::uint32_t glyph, int x, int y) {
  // Strokes rather than dots: each glyph is a few bars of its 5 x 7 box.
  const std::uint32_t h = Hash(glyph, 17, 3);
  const bool left = h & 1, right = h & 2, top = h & 4, middle = h & 8, bottom = h & 16,
             centre = h & 32, slash = h & 64;
  return (left && x == 0) || (right && x == 4) || (top && y == 0) || (middle && y == 3) ||
         (bottom && y == 6) || (centre && x == 2) || (slash && x == (6 - y) * 4 / 6);
}

}  // namespace card_detail

// The card at `width` x `height` (laid out for 3:2; any size works).
inline platform::Surface MakeTestCard(int width, int height) {
  using namespace card_detail;
  platform::Surface card(width, height);
  const int halfW = width / 2, halfH = height / 2;
  // The zone plate: centred in the left half, its phase pi r^2 / (2 R) gives r / (2 R) cycles a
  // pixel, the pixel frequency (1/2) at the rim R.
  const double zx = halfW / 2.0, zy = halfH, radius = std::min(halfW, height) * 0.45;
  NoiseLayer layers[6] = {{width, 97, 2}, {width, 7, 3},  {width, 131, 4},
                          {width, 5, 5},  {width, 61, 6}, {width, 3, 7}};
  for (int y = 0; y < height; ++y) {
    platform::Pixel* row = card.Row(y);
    for (NoiseLayer& layer : layers) layer.Row(y);
    for (int x = 0; x < width; ++x) {
      double r = 0, g = 0, b = 0;
      if (x < halfW) {
        const double dx = x + 0.5 - zx, dy = y + 0.5 - zy, rr = dx * dx + dy * dy;
        if (rr < radius * radius) {
          r = g = b = 127.5 + 127.5 * std::cos(std::numbers::pi * rr / (2 * radius));
        } else {
          // Around the plate, the texture: coarse and fine value noise and per-pixel grain.
          const std::uint32_t grain =
              Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 1);
          r = 40 + 120 * layers[0].At(x) + 50 * layers[1].At(x) + static_cast<double>(grain & 0x3F);
          g = 50 + 100 * layers[2].At(x) + 60 * layers[3].At(x) +
              static_cast<double>((grain >> 8) & 0x3F);
          b = 30 + 140 * layers[4].At(x) + 40 * layers[5].At(x) +
              static_cast<double>((grain >> 16) & 0x3F);
        }
      } else if (y < halfH) {
        // Gratings: seven periods (2 ... 8 pixels) across, three directions down.
        const int column = (x - halfW) * 7 / (width - halfW), band = y * 3 / halfH;
        const int period = 2 + column;
        const int phase = band == 0 ? x : band == 1 ? y : x + y;
        const double v = (phase % period) * 2 < period ? 235 : 20;
        r = g = b = v;
      } else {
        // Text: lines of glyphs with strokes 1, 2 and 3 pixels wide, dark on light paper, every
        // third line in colour.
        const int lineBand = (y - halfH) * 3 / (height - halfH);
        const int scale = 1 + lineBand;
        const int cellW = 6 * scale, cellH = 9 * scale;
        const int gx = (x - halfW) / cellW, gy = (y - halfH) / cellH;
        const int px = (x - halfW) % cellW / scale, py = (y - halfH) % cellH / scale;
        const auto glyph = static_cast<std::uint32_t>(gx * 7919 + gy * 104729);
        const bool ink = px < 5 && py < 7 && GlyphBit(glyph, px, py);
        const bool coloured = gy % 3 == 2;
        r = ink ? (coloured ? 200 : 25) : 230;
        g = ink ? (coloured ? 30 : 25) : 225;
        b = ink ? (coloured ? 40 : 30) : 215;
      }
      row[x] = CardRgb(r, g, b);
    }
  }
  return card;
}

// The exact resampling of a whole picture to `width` x `height`: each channel in doubles, not
// clamped and not rounded.
struct Reference {
  int width = 0, height = 0;
  std::vector<double> values;  // (y * width + x) * 3 + channel, channels R, G, B
};

namespace card_detail {

inline double Lanczos3(double x) {
  x = std::abs(x);
  if (x < 1e-12) return 1.0;
  if (x >= 3.0) return 0.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// The weights of each of `n` output pixels over an axis of `size` source pixels.
struct AxisWeights {
  std::vector<int> first;
  std::vector<std::vector<double>> weights;
};

inline AxisWeights LanczosAxis(int size, int n) {
  AxisWeights a;
  const double scale = static_cast<double>(size) / n, widen = std::max(scale, 1.0);
  const double support = 3.0 * widen;
  for (int k = 0; k < n; ++k) {
    const double centre = (k + 0.5) * scale - 0.5;
    const int lo = std::max(0, static_cast<int>(std::ceil(centre - support)));
    const int hi = std::min(size - 1, static_cast<int>(std::floor(centre + support)));
    std::vector<double> w;
    double total = 0;
    for (int p = lo; p <= hi; ++p) {
      w.push_back(Lanczos3((p - centre) / widen));
      total += w.back();
    }
    for (double& v : w) v /= total;
    a.first.push_back(lo);
    a.weights.push_back(std::move(w));
  }
  return a;
}

}  // namespace card_detail

inline Reference LanczosReference(const platform::Surface& full, int width, int height) {
  using namespace card_detail;
  const AxisWeights ax = LanczosAxis(full.Width(), width), ay = LanczosAxis(full.Height(), height);
  // Across first, every source row to `width` columns; then down.
  const auto line = static_cast<std::size_t>(width) * 3;  // values of an output row
  std::vector<double> across(static_cast<std::size_t>(full.Height()) * line);
  std::vector<double> channels(static_cast<std::size_t>(full.Width()) * 3);
  for (int y = 0; y < full.Height(); ++y) {
    const platform::Pixel* row = full.Row(y);
    for (std::size_t x = 0; x < static_cast<std::size_t>(full.Width()); ++x) {
      channels[x * 3] = static_cast<double>((row[x] >> 16) & 0xFF);
      channels[x * 3 + 1] = static_cast<double>((row[x] >> 8) & 0xFF);
      channels[x * 3 + 2] = static_cast<double>(row[x] & 0xFF);
    }
    double* out = across.data() + static_cast<std::size_t>(y) * line;
    for (std::size_t i = 0; i < static_cast<std::size_t>(width); ++i) {
      double r = 0, g = 0, b = 0;
      const std::vector<double>& w = ax.weights[i];
      const double* p = channels.data() + static_cast<std::size_t>(ax.first[i]) * 3;
      for (std::size_t t = 0; t < w.size(); ++t, p += 3) {
        r += w[t] * p[0];
        g += w[t] * p[1];
        b += w[t] * p[2];
      }
      out[i * 3] = r;
      out[i * 3 + 1] = g;
      out[i * 3 + 2] = b;
    }
  }
  Reference ref{width, height, std::vector<double>(static_cast<std::size_t>(height) * line)};
  for (int j = 0; j < height; ++j) {
    const std::vector<double>& w = ay.weights[static_cast<std::size_t>(j)];
    double* out = ref.values.data() + static_cast<std::size_t>(j) * line;
    const auto first = static_cast<std::size_t>(ay.first[static_cast<std::size_t>(j)]);
    for (std::size_t t = 0; t < w.size(); ++t) {
      const double* in = across.data() + (first + t) * line;
      for (std::size_t e = 0; e < line; ++e) out[e] += w[t] * in[e];
    }
  }
  return ref;
}

// The peak signal-to-noise ratio, in dB, of `got` (its part from (left, top) on) against the
// reference clamped to 0 ... 255, over all three channels.
inline double Psnr(const platform::Surface& got, int left, int top, const Reference& ref) {
  double sum = 0;
  for (int y = 0; y < ref.height; ++y) {
    const platform::Pixel* row = got.Row(top + y) + left;
    const double* want =
        ref.values.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(ref.width) * 3;
    for (int x = 0; x < ref.width; ++x) {
      const double channel[3] = {static_cast<double>((row[x] >> 16) & 0xFF),
                                 static_cast<double>((row[x] >> 8) & 0xFF),
                                 static_cast<double>(row[x] & 0xFF)};
      for (int c = 0; c < 3; ++c) {
        const double d = channel[c] - std::clamp(want[x * 3 + c], 0.0, 255.0);
        sum += d * d;
      }
    }
  }
  const double mse = sum / (3.0 * ref.width * ref.height);
  return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

}  // namespace qm::test
