#include "raster.h"

#include <thread>

namespace qm::media {

namespace {

double Quintic(double t) {
  return t * t * t * (t * (t * 6 - 15) + 10);
}

double Lattice(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  return HashUnit(x, y, seed);
}

}  // namespace

double Noise(double x, double y, std::uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
  const double tx = Quintic(x - fx), ty = Quintic(y - fy);
  const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
  const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
  return Mix(Mix(a, b, tx), Mix(c, d, tx), ty);
}

double Noise1(double x, std::uint32_t seed) {
  const double fx = std::floor(x);
  const auto ix = static_cast<std::int32_t>(fx);
  return Mix(Lattice(ix, 0, seed), Lattice(ix + 1, 0, seed), Quintic(x - fx));
}

double Fbm(double x, double y, int octaves, std::uint32_t seed, double gain) {
  double sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise(x, y, seed + static_cast<std::uint32_t>(i) * 1013u);
    norm += amp;
    amp *= gain;
    // Rotate a little between octaves so the lattice never lines up.
    const double nx = x * 1.6 - y * 1.2, ny = x * 1.2 + y * 1.6;
    x = nx + 17.3;
    y = ny + 9.1;
  }
  return sum / norm;
}

double Fbm1(double x, int octaves, std::uint32_t seed, double gain) {
  double sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise1(x, seed + static_cast<std::uint32_t>(i) * 1013u);
    norm += amp;
    amp *= gain;
    x = x * 2.03 + 5.7;
  }
  return sum / norm;
}

double Ridged(double x, double y, int octaves, std::uint32_t seed) {
  double sum = 0, amp = 1, norm = 0, weight = 1;
  for (int i = 0; i < octaves; ++i) {
    double n = 1 - std::fabs(Noise(x, y, seed + static_cast<std::uint32_t>(i) * 977u) * 2 - 1);
    n *= n * weight;
    weight = Clamp01(n * 1.5);
    sum += amp * n;
    norm += amp;
    amp *= 0.5;
    const double nx = x * 1.6 - y * 1.2, ny = x * 1.2 + y * 1.6;
    x = nx + 3.1;
    y = ny + 7.7;
  }
  return sum / norm;
}

double Ridged1(double x, int octaves, std::uint32_t seed) {
  double sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    double n = 1 - std::fabs(Noise1(x, seed + static_cast<std::uint32_t>(i) * 977u) * 2 - 1);
    sum += amp * n * n;
    norm += amp;
    amp *= 0.5;
    x = x * 2.03 + 5.7;
  }
  return sum / norm;
}

Cell Voronoi(double x, double y, std::uint32_t seed, double jitter) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
  Cell best{1e9, 1e9, 0, 0, 0};
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const std::int32_t gx = ix + i, gy = iy + j;
      const double px = gx + 0.5 + jitter * (HashUnit(gx, gy, seed) - 0.5);
      const double py = gy + 0.5 + jitter * (HashUnit(gx, gy, seed + 1) - 0.5);
      const double d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
      if (d < best.f1) {
        best.f2 = best.f1;
        best.f1 = d;
        best.cx = px;
        best.cy = py;
        best.id = Hash(gx, gy, seed + 2);
      } else if (d < best.f2) {
        best.f2 = d;
      }
    }
  }
  return best;
}

Col Image::Sample(double x, double y) const {
  x = std::clamp(x - 0.5, 0.0, w - 1.0);
  y = std::clamp(y - 0.5, 0.0, h - 1.0);
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  const double tx = x - x0, ty = y - y0;
  return Mix(Mix(At(x0, y0), At(x1, y0), tx), Mix(At(x0, y1), At(x1, y1), tx), ty);
}

namespace {
int g_renderThreads = 0;  // 0: as many as the machine has, up to 8
}  // namespace

void SetRenderThreads(int threads) {
  g_renderThreads = threads;
}

void Render(Image& img, const std::function<Col(double, double)>& shade, int ss) {
  const unsigned hw = std::thread::hardware_concurrency();
  const int threads = g_renderThreads > 0 ? g_renderThreads
                                          : static_cast<int>(std::clamp(hw == 0 ? 1u : hw, 1u, 8u));
  auto rows = [&](int first) {
    for (int y = first; y < img.h; y += threads) {
      for (int x = 0; x < img.w; ++x) {
        if (ss <= 1) {
          img.At(x, y) = shade(x + 0.5, y + 0.5);
        } else {
          Col sum;
          for (int sy = 0; sy < ss; ++sy)
            for (int sx = 0; sx < ss; ++sx)
              sum = sum + shade(x + (sx + 0.5) / ss, y + (sy + 0.5) / ss);
          img.At(x, y) = sum * (1.0 / (ss * ss));
        }
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(rows, t);
  rows(0);
  for (auto& t : pool) t.join();
}

Image Downscale(const Image& src, int w, int h) {
  Image out(w, h);
  const double sx = static_cast<double>(src.w) / w, sy = static_cast<double>(src.h) / h;
  for (int y = 0; y < h; ++y) {
    const double y0 = y * sy, y1 = (y + 1) * sy;
    for (int x = 0; x < w; ++x) {
      const double x0 = x * sx, x1 = (x + 1) * sx;
      Col sum;
      double area = 0;
      for (int j = static_cast<int>(y0); j < std::min(src.h, static_cast<int>(std::ceil(y1)));
           ++j) {
        const double wy = std::min(y1, j + 1.0) - std::max(y0, static_cast<double>(j));
        if (wy <= 0) continue;
        for (int i = static_cast<int>(x0); i < std::min(src.w, static_cast<int>(std::ceil(x1)));
             ++i) {
          const double wx = std::min(x1, i + 1.0) - std::max(x0, static_cast<double>(i));
          if (wx <= 0) continue;
          sum = sum + src.At(i, j) * (wx * wy);
          area += wx * wy;
        }
      }
      out.At(x, y) = sum * (1.0 / area);
    }
  }
  return out;
}

Rgb8 ToRgb8(Col c) {
  auto q = [](double v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0)); };
  return {q(c.r), q(c.g), q(c.b)};
}

std::vector<Rgb8> ToRgb8(const Image& img) {
  std::vector<Rgb8> out;
  out.reserve(img.px.size());
  for (const Col& c : img.px) out.push_back(ToRgb8(c));
  return out;
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? Clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0;
  const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

double StarDistance(double px, double py, double cx, double cy, double r) {
  // Folded-polygon distance to a regular star (after Inigo Quilez' 2D distance functions).
  constexpr double kPi = 3.14159265358979323846;
  const double m = 2.5;  // 5 points drawn as a {5/2} star
  const double an = kPi / 5, en = kPi / m;
  const double acsx = std::cos(an), acsy = std::sin(an);
  const double ecsx = std::cos(en), ecsy = std::sin(en);
  double x = px - cx, y = -(py - cy);  // y up, point up
  // Rotate so that a point lies on +y.
  const double bn = std::fmod(std::atan2(x, y) + 2 * kPi, 2 * an) - an;
  const double len = std::sqrt(x * x + y * y);
  x = len * std::cos(bn);
  y = len * std::fabs(std::sin(bn));
  x -= r * acsx;
  y -= r * acsy;
  const double dot = x * ecsx + y * ecsy;
  const double t = std::clamp(-dot, 0.0, r * acsy / ecsy);
  x += ecsx * t;
  y += ecsy * t;
  return std::sqrt(x * x + y * y) * (x < 0 ? -1.0 : 1.0);
}

}  // namespace qm::media
