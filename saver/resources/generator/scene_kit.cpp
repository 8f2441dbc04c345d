#include "scene_kit.h"

namespace qm::media::kit {

double CloudDensity(double X, double Y, double hz, std::uint32_t seed, double scale, double cover,
                    double stretch) {
  const double d = std::max(hz - Y, 0.004);
  const double z = 0.35 / d;
  const double wx = (X - 0.66) * z / stretch;
  const double n = Fbm(wx * scale * 0.35, z * scale * 0.6, 6, seed, 0.52);
  // Contrast falls with distance so the far clouds melt into a haze instead of aliasing.
  const double far = Clamp01((z - 3) / 25);
  const double threshold = 0.66 - cover * 0.32;
  const double dens = SmoothStep(threshold - 0.08, threshold + 0.22, n);
  return Mix(dens, cover * 0.6, far);
}

Col WithClouds(Col sky, double X, double Y, double hz, const CloudLook& look) {
  if (Y >= hz) return sky;
  const double dens = CloudDensity(X, Y, hz, look.seed, look.scale, look.cover, look.stretch);
  if (dens <= 0.001) return sky;
  // Light: compare with the density a little towards the light source.
  const double lx = look.sunX - X, ly = look.sunY - Y;
  const double ll = std::sqrt(lx * lx + ly * ly) + 1e-9;
  const double step = 0.012;
  const double dens2 = CloudDensity(X + lx / ll * step, std::min(Y + ly / ll * step, hz - 0.001),
                                    hz, look.seed, look.scale, look.cover, look.stretch);
  // Billows inside the cloud, so that even an overcast sky has form.
  const double billows = Fbm(X * 14 + 5, Y * 20, 4, look.seed + 77) - 0.5;
  const double lit = Clamp01(0.55 + (dens - dens2) * 2.2 - dens * 0.25 + billows * 0.45 * dens);
  const Col cloud = Mix(look.shade, look.lit, lit);
  return Mix(sky, cloud, Clamp01(dens * 1.4) * look.opacity);
}

Col WithStars(Col sky, double X, double Y, double density, std::uint32_t seed, double brightness) {
  constexpr double kCell = 1.0 / 200;
  const int cx = static_cast<int>(std::floor(X / kCell)),
            cy = static_cast<int>(std::floor(Y / kCell));
  double add = 0;
  Col tint{1, 1, 1};
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const int gx = cx + i, gy = cy + j;
      if (HashUnit(gx, gy, seed) > density) continue;
      const double sx = (gx + HashUnit(gx, gy, seed + 1)) * kCell;
      const double sy = (gy + HashUnit(gx, gy, seed + 2)) * kCell;
      const double mag = std::pow(HashUnit(gx, gy, seed + 3), 3.0);
      const double r = kPx * (0.55 + 1.1 * mag);
      const double dx = X - sx, dy = Y - sy;
      const double v = (0.25 + 0.9 * mag) * std::exp(-(dx * dx + dy * dy) / (r * r));
      if (v > add) {
        add = v;
        const double t = HashUnit(gx, gy, seed + 4);
        tint = t < 0.3 ? Col{1.0, 0.85, 0.7} : (t < 0.6 ? Col{0.8, 0.88, 1.0} : Col{1, 1, 1});
      }
    }
  }
  return Screen(sky, tint * (add * brightness));
}

Col MountainFace(double X, double Y, double elev, const MountainLook& look) {
  const double s = look.detail;
  auto field = [&](double x, double y) {
    return Ridged(x * 5 * s + y * 1.8 * s, y * 2.6 * s, 6, look.seed);
  };
  const double e = 0.0025;
  const double f = field(X, Y);
  const double dfx = (field(X + e, Y) - field(X - e, Y)) / (2 * e);
  const double shade = Clamp01(0.5 - look.lightDir * dfx * 0.045 + (f - 0.5) * 0.3);
  const double fine = Fbm(X * 150, Y * 110, 3, look.seed + 5);
  const Col rock = Mix(look.rockDark, look.rockLit, Clamp01(shade * 0.9 + (fine - 0.5) * 0.35));
  const double steep = Clamp01(std::fabs(dfx) * 0.012);
  const double snowAmt = SmoothStep(look.snowLine - 0.06, look.snowLine + 0.06,
                                    elev + (f - 0.5) * 0.45 + (fine - 0.5) * 0.12 - steep * 0.25);
  const Col snow = Mix(look.snowShade, look.snowLit, Clamp01(shade * 1.2 - 0.05));
  return Mix(rock, snow, snowAmt);
}

void PineStand::Finish() {
  std::stable_sort(trees_.begin(), trees_.end(),
                   [](const Pine& a, const Pine& b) { return a.base < b.base; });
  double maxW = 0.01;
  for (const Pine& p : trees_) maxW = std::max(maxW, p.width);
  bucketW_ = maxW * 2.2;
  const int n = static_cast<int>(kAspect / bucketW_) + 3;
  buckets_.assign(static_cast<std::size_t>(n), {});
  for (int i = 0; i < static_cast<int>(trees_.size()); ++i) {
    const Pine& p = trees_[static_cast<std::size_t>(i)];
    const int lo = static_cast<int>(std::floor((p.x - p.width * 1.1) / bucketW_));
    const int hi = static_cast<int>(std::floor((p.x + p.width * 1.1) / bucketW_));
    for (int b = std::max(lo, 0); b <= std::min(hi, n - 1); ++b)
      buckets_[static_cast<std::size_t>(b)].push_back(i);
  }
}

double PineStand::TreeCover(const Pine& p, double X, double Y, double* across) const {
  const double t = (p.base - Y) / p.height;
  if (t < -0.06 || t > 1.02) return 0;
  const double dx = X - p.x;
  // Tiers of branches: each tier wide at its bottom and narrow at its top, ragged edges.
  const double tiers = 7 + (p.seed % 4);
  const double tier = t * tiers - std::floor(t * tiers);
  const double taper = std::pow(Clamp01(1 - t), 0.95);
  double half = p.width * taper * (0.52 + 0.48 * (1 - tier));
  half *= 0.85 + 0.3 * Noise1(Y / p.height * 40 + p.seed, p.seed + 7);
  half = std::max(half, p.width * 0.02);
  const double trunk = p.width * 0.07;
  double cov = Cover((std::fabs(dx) - half) / kPx);
  if (t < 0.08) cov = std::max(cov, Cover((std::fabs(dx) - trunk) / kPx));
  cov *= Clamp01((p.base + p.height * 0.06 - Y) / kPx);
  cov *= Clamp01((Y - (p.base - p.height)) / kPx + 0.5);
  *across = half > 0 ? dx / half : 0;
  return cov;
}

Col PineStand::Shade(Col c, double X, double Y) const {
  const int b = static_cast<int>(std::floor(X / bucketW_));
  if (b < 0 || b >= static_cast<int>(buckets_.size())) return c;
  for (int i : buckets_[static_cast<std::size_t>(b)]) {
    const Pine& p = trees_[static_cast<std::size_t>(i)];
    double across = 0;
    const double cov = TreeCover(p, X, Y, &across);
    if (cov <= 0) continue;
    const double t = (p.base - Y) / p.height;
    const double tiers = 7 + (p.seed % 4);
    const double tier = t * tiers - std::floor(t * tiers);
    // Lit from the left, darker under each tier.
    double light = 0.85 - 0.35 * across + 0.25 * tier;
    light *= 0.8 + 0.4 * Noise(X / kPx * 0.35, Y / kPx * 0.35, p.seed);
    Col col = p.colour * light;
    if (p.snow > 0) {
      const double s = p.snow * SmoothStep(0.45, 0.9, tier) * SmoothStep(0.9, -0.2, across) *
                       SmoothStep(0.35, 0.65, Noise(X / kPx * 0.25, Y / kPx * 0.5, p.seed + 3));
      col = Mix(col, Col{0.93, 0.95, 1.0} * (0.85 + 0.15 * tier), s);
    }
    c = Mix(c, col, cov);
  }
  return c;
}

double PineStand::Coverage(double X, double Y) const {
  const int b = static_cast<int>(std::floor(X / bucketW_));
  if (b < 0 || b >= static_cast<int>(buckets_.size())) return 0;
  double cov = 0;
  for (int i : buckets_[static_cast<std::size_t>(b)]) {
    double across = 0;
    cov = std::max(cov, TreeCover(trees_[static_cast<std::size_t>(i)], X, Y, &across));
  }
  return cov;
}

Col Finish(Col c, double X, double Y, double vignette) {
  const double dx = (X - kAspect / 2) / kAspect, dy = Y - 0.5;
  const double v = 1 - vignette * (dx * dx + dy * dy) * 2.2;
  c = c * v;
  // Gentle S-curve.
  auto curve = [](double x) {
    x = Clamp01(x);
    return Clamp01(x + 0.35 * x * (1 - x) * (x - 0.5));
  };
  return {curve(c.r), curve(c.g), curve(c.b)};
}

}  // namespace qm::media::kit
