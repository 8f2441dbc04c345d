// Pieces the photographs share: sky, clouds, stars, ridges, trees and water.
//
// Scenes work in normalised coordinates: X = pixel x / 768 (0 ... 1.333), Y = pixel y / 768
// (0 at the top ... 1 at the bottom), so one unit is the picture's height whatever the axis.
#pragma once

#include <vector>

#include "raster.h"

namespace qm::media::kit {

inline constexpr double kPx = 1.0 / 768.0;  // one pixel in scene units
inline constexpr double kAspect = 1024.0 / 768.0;
inline constexpr double kPi = 3.14159265358979323846;

// Coverage of "below the line": 1 where Y lies a pixel or more below `lineY`, anti-aliased.
inline double Below(double Y, double lineY) {
  return Clamp01((Y - lineY) / kPx + 0.5);
}
inline double Above(double Y, double lineY) {
  return 1 - Below(Y, lineY);
}
inline Col Over(Col under, Col over, double alpha) {
  return Mix(under, over, Clamp01(alpha));
}

// Density of a cloud layer seen in perspective above the horizon `hz`, in [0, 1]. `cover`
// 0 ... 1 sets how much of the sky is clouded; the pattern flattens towards the horizon.
double CloudDensity(double X, double Y, double hz, std::uint32_t seed, double scale, double cover,
                    double stretch = 1.0);

struct CloudLook {
  Col lit{1, 1, 1};
  Col shade{0.72, 0.76, 0.84};
  double sunX = 0.66, sunY = -0.3;  // where the light comes from
  double scale = 3.0, cover = 0.5, stretch = 1.0, opacity = 1.0;
  std::uint32_t seed = 1;
};
// The sky colour with a cloud layer over it.
Col WithClouds(Col sky, double X, double Y, double hz, const CloudLook& look);

// A glow around (sx, sy): the colour added with a falloff of radius r.
inline Col Glow(Col c, double X, double Y, double sx, double sy, double r, Col glow,
                double strength) {
  const double dx = X - sx, dy = Y - sy;
  const double d2 = (dx * dx + dy * dy) / (r * r);
  return Screen(c, glow * (strength / (1 + d2 * 4)));
}

// A field of stars; density is the share of 1/200-unit cells holding a star.
Col WithStars(Col sky, double X, double Y, double density, std::uint32_t seed,
              double brightness = 1.0);

// A ridge line (the top edge of a range of hills) in scene Y for column X.
inline double RidgeLine(double X, double base, double amp, double freq, std::uint32_t seed,
                        bool sharp, int oct = 6) {
  const double h = sharp ? Ridged1(X * freq, oct, seed) : Fbm1(X * freq, oct, seed);
  return base - amp * h;
}

// Rock and snow of a mountain face. `elev` is the height of (X, Y) on the mountain, 0 at its foot
// and 1 at its highest peak; the light comes from the left when `lightDir` is -1, from the right
// when +1. Snow lies above `snowLine` (elevation), thinner on the steep faces.
struct MountainLook {
  Col rockDark = Hex(0x3f4756), rockLit = Hex(0x9a958f);
  Col snowShade = Hex(0x8da2c4), snowLit = Hex(0xf7f9fc);
  double snowLine = 0.55, lightDir = -1, detail = 1.0;
  std::uint32_t seed = 1;
};
Col MountainFace(double X, double Y, double elev, const MountainLook& look);

// Conifers standing on the ground; drawn far to near.
struct Pine {
  double x, base, height, width;
  Col colour;
  double snow = 0;  // 0 ... 1, white on the tiers
  std::uint32_t seed = 0;
};

class PineStand {
 public:
  void Add(const Pine& p) { trees_.push_back(p); }
  // Sorts the trees far to near (by base) and builds the lookup. Call after the last Add.
  void Finish();
  // Composites every tree covering (X, Y) over `c`. Light comes from the left.
  Col Shade(Col c, double X, double Y) const;
  // How much of (X, Y) any tree covers.
  double Coverage(double X, double Y) const;

 private:
  double TreeCover(const Pine& p, double X, double Y, double* across) const;
  std::vector<Pine> trees_;
  std::vector<std::vector<int>> buckets_;
  double bucketW_ = 0.05;
};

// Water seen from above the horizon line `hz`: reflection of `above` with ripples.
// `calm` 0 ... 1 (1 a mirror); `tint` is the water's own colour.
template <class AboveFn>
Col Water(double X, double Y, double hz, AboveFn&& above, Col tint, double calm, std::uint32_t seed,
          double tintShare = 0.25) {
  const double d = std::max(Y - hz, 0.0015);
  const double z = 1.0 / d;                    // depth along the water
  const double wx = (X - 0.66) * z;            // lateral position on the water
  const double fade = Clamp01(1.2 - z / 300);  // ripple detail dies away in the distance
  const double n1 = Fbm(wx * 0.8, z * 3.0, 4, seed) - 0.5;
  const double n2 = Fbm(wx * 2.1 + 7, z * 9.0, 3, seed + 11) - 0.5;
  const double rough = 1 - calm;
  const double dy = (n1 * 0.05 + n2 * 0.02) * d * (0.3 + rough * 2.5) * fade;
  const double dx = n2 * 0.01 * d * (0.3 + rough * 2) * fade;
  const double ry = 2 * hz - Y + dy;
  Col refl = above(X + dx, std::min(ry, hz - 0.0005));
  // Fresnel: the far water reflects more.
  const double fres = 0.55 + 0.4 * Clamp01(1 - d * 2.2);
  Col c = Mix(tint, refl, fres * (1 - tintShare) + tintShare * 0.0);
  c = Mix(c, tint, tintShare);
  // Bright and dark wavelets.
  const double wav = (n2 * 2) * (0.04 + rough * 0.12) * fade;
  c = c * (1 + wav);
  return c;
}

// Soft vignette and a faint tone curve for a photographic finish.
Col Finish(Col c, double X, double Y, double vignette = 0.18);

}  // namespace qm::media::kit
