// Photographs 1 to 10: lake, dunes, night sky, lagoon, city, tulips, forest, autumn, aurora,
// sunset.
#include "photos_scenes.h"

namespace qm::media {

using namespace kit;

// 1. An alpine lake in the morning: snow peaks, pine shores and their reflection.
Image SceneAlpineLake() {
  // Scene coordinates are pixels times kPx: X runs right as far as kAspect and Y runs down, so a
  // smaller Y is higher in the picture. The sky gradient, pines and water follow hz, the water
  // line; the ridge heights are absolute and have to be moved with it by hand.
  const double hz = 0.57;
  PineStand pines;
  Rng rng(101);
  for (int i = 0; i < 150; ++i) {
    const double x = rng.Range(-0.05, kAspect + 0.05);
    // Pines between x = 0.45 and 0.95 stand in a thinner belt and stay low, which keeps the view
    // of the peaks open: at most 0.13 * 0.6 = 0.078 high, against 0.13 * 1.3 = 0.169 at the sides.
    const double base = hz - 0.004 - rng.Range(0, 0.05) * (x < 0.45 || x > 0.95 ? 1.0 : 0.25);
    const double h = rng.Range(0.05, 0.13) * (x < 0.45 || x > 0.95 ? 1.3 : 0.6);
    pines.Add({x, base, h, h * 0.24, Hex(0x1d3b2a) * rng.Range(0.8, 1.2), 0,
               static_cast<std::uint32_t>(i)});
  }
  // Finish comes after the last Add and before the first Shade; the other scenes with a PineStand
  // keep the same order.
  pines.Finish();
  CloudLook clouds;
  clouds.seed = 11;
  clouds.cover = 0.52;
  clouds.scale = 2.6;
  clouds.sunX = 0.2;
  clouds.sunY = 0.0;
  // Paints one point of the scene above the water line, back to front. It is called directly for
  // pixels above hz and handed to Water as the scene to reflect, so what is added here is mirrored
  // too, while the stones further down are not.
  auto above = [&](double X, double Y) {
    Col c = Gradient({{0.0, Hex(0x2f67b1)}, {0.3, Hex(0x5f95cf)}, {0.5, Hex(0xb9d4ea)}}, Y / hz);
    c = WithClouds(c, X, Y, hz, clouds);
    // Far range: sharp, snowy.
    const double r1 = RidgeLine(X, 0.50, 0.34, 1.5, 21, true);
    // The test spares sky pixels the cost of the rock face. Its margin of one kPx lets pixels just
    // above the ridge through, so that Below can blend a soft edge.
    if (Y > r1 - kPx) {
      MountainLook look;
      look.seed = 23;
      look.snowLine = 0.36;
      // 0.50 and 0.34 repeat the base and height given to RidgeLine for r1 and turn Y into a
      // relative height: 0 at Y = 0.50, 1 at Y = 0.16. Change both calls together, or the face no
      // longer fits its ridge.
      Col m = MountainFace(X, Y, (0.50 - Y) / 0.34, look);
      m = Mix(m, Hex(0xb3c8e0), 0.15 + 0.35 * SmoothStep(0.3, 0.55, Y));  // haze
      c = Over(c, m, Below(Y, r1));
    }
    // Forested hills in front.
    const double r2 = RidgeLine(X, 0.56, 0.08, 3.2, 31, false);
    if (Y > r2) {
      const double tex = Fbm(X * 60, Y * 90, 4, 33);
      Col hill =
          Mix(Hex(0x2a4a3a), Hex(0x4f7050), tex) * (0.85 + 0.3 * SmoothStep(r2, r2 + 0.05, Y) * 0);
      hill = Mix(hill, Hex(0x9fb7c9), 0.25);
      c = Over(c, hill, Below(Y, r2));
    }
    return pines.Shade(c, X, Y);
  };
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c;
    if (Y < hz) {
      c = above(X, Y);
    } else {
      c = Water(X, Y, hz, above, Hex(0x1f4a5a), 0.55, 41, 0.18);
      // Stones of the near shore in the lower left.
      const double shore = 0.92 - 0.14 * SmoothStep(0.0, 0.7, X) + 0.03 * Fbm1(X * 8, 4, 43);
      if (Y > shore - kPx) {
        // Multiplying by z lays the cells out on a ground plane. A stone is about 1 / (9 * z) wide
        // on screen: 0.044 at Y = 0.97, where z = 2.5, and 0.028 at Y = 0.82, where z = 4.
        const double z = 1 / (Y - hz);  // stones shrink with distance
        const Cell cell = Voronoi((X - 0.66) * z * 9, z * 30, 45, 0.8);
        // The distances to the nearest and second nearest cell points are equal on the border
        // between two stones, so edge drops to 0 there and the dark gap colour takes over.
        const double edge = SmoothStep(0.0, 0.12, cell.f2 - cell.f1);
        const double tone = HashUnit(static_cast<std::int32_t>(cell.id), 0, 46);
        const double round = Clamp01(1 - cell.f1 * 1.1);
        Col stone = Mix(Hex(0x6b625a), Hex(0xc2b49d), tone) * (0.55 + 0.55 * round);
        stone = stone * (0.85 + 0.3 * Fbm(X * 300, Y * 300, 2, 47));
        stone = Mix(Hex(0x2a2f2c), stone, edge);
        c = Over(c, stone, Below(Y, shore));
      }
    }
    return Finish(c, X, Y);
  });
  return img;
}

// 2. Dunes at golden hour: crests, slip faces in shadow, wind ripples.
Image SceneDunes() {
  const double hz = 0.42;
  struct Layer {
    double base, amp, freq;
    std::uint32_t seed;
    double ripple;
  };
  // Listed from far to near, since the loop paints in this order and a later dune covers the
  // earlier ones. Towards the viewer base and amp grow while freq and ripple fall, giving larger
  // dunes with coarser ripples. The last base, 1.12, lies below the picture, so only the upper
  // part of that dune shows.
  const Layer layers[] = {{0.45, 0.05, 2.5, 51, 220}, {0.52, 0.08, 2.0, 52, 160},
                          {0.62, 0.12, 1.6, 53, 110}, {0.76, 0.16, 1.25, 54, 75},
                          {0.95, 0.22, 0.95, 55, 50}, {1.12, 0.25, 0.8, 56, 36}};
  Image img(kPhotoWidth, kPhotoHeight);
  const double sunX = 0.12, sunY = 0.36;
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c = Gradient(
        {{0.0, Hex(0x1d4f8f)}, {0.55, Hex(0x6d9bc4)}, {0.85, Hex(0xe6c9a0)}, {1.0, Hex(0xf5d7a8)}},
        Y / hz);
    c = Glow(c, X, Y, sunX, sunY, 0.18, Hex(0xffd39a), 0.9);
    {
      const double dx = X - sunX, dy = Y - sunY;
      c = Over(c, Hex(0xfff4dc), Cover((std::sqrt(dx * dx + dy * dy) - 0.028) / kPx));
    }
    CloudLook wisps;
    wisps.seed = 57;
    wisps.cover = 0.22;
    wisps.scale = 1.6;
    wisps.stretch = 3.0;
    wisps.lit = Hex(0xffe8cc);
    wisps.shade = Hex(0xc9a88e);
    wisps.sunX = sunX;
    wisps.sunY = sunY;
    wisps.opacity = 0.7;
    c = WithClouds(c, X, Y, hz, wisps);
    for (const Layer& L : layers) {
      auto crest = [&](double x) {
        return L.base - L.amp * std::pow(Ridged1(x * L.freq, 3, L.seed), 1.3);
      };
      const double top = crest(X);
      if (Y <= top - kPx) continue;
      const double depth = Y - top;
      // The slip face: lee side of the crest, slanting down-left.
      const double lean =
          depth * (0.6 + 0.5 * Fbm(X * 3, Y * 2, 3, L.seed + 5)) + 0.4 * depth * depth / L.amp;
      // The slope is read at X + lean, so a crest feature at x0 appears at x0 - lean and moves
      // left as depth grows. Y points down, so a negative slope is ground rising to the right,
      // which faces the sun at X = 0.12.
      const double slope = (crest(X + lean + 0.002) - crest(X + lean - 0.002)) / 0.004;
      // Level sand counts as mostly lit: with slope 0 the ramp sees 0.15, which is 0.69 of the way
      // from -0.4 to 0.4 and gives about 0.77.
      const double lit = SmoothStep(-0.4, 0.4, -slope + 0.15);
      const double near = Clamp01((L.base - 0.45) / 0.6);
      const double rip = std::sin((X * 0.6 + Y * 1.6 + 0.04 * Fbm(X * 6, Y * 9, 3, L.seed + 9)) *
                                  L.ripple * 6.28318 / 4) *
                             0.5 +
                         0.5;
      const double ripAmt = 0.06 + 0.08 * near;
      Col sunSide = Mix(Hex(0xe9a35a), Hex(0xf8cf8f), SmoothStep(0, L.amp, depth) * 0.4 + 0.4);
      Col shadeSide = Mix(Hex(0x8a4a2e), Hex(0xa8603a), SmoothStep(0, L.amp, depth));
      Col sand = Mix(shadeSide, sunSide, lit);
      // In full light the ripples swing evenly around 1, from 1 - ripAmt to 1 + ripAmt. In full
      // shade the factor 0.4 caps them at 1 - 0.2 * ripAmt, so there they only darken.
      sand = sand * (1 - ripAmt + ripAmt * 2 * rip * Mix(0.4, 1.0, lit));
      sand = sand * (0.92 + 0.16 * Fbm(X * 200, Y * 260, 2, L.seed + 3));
      // Distant dunes take on the haze of the sky.
      sand = Mix(sand, Hex(0xf0cfa5), 0.45 * (1 - near));
      // A bright rim of light on the crest.
      sand = Screen(sand, Hex(0xffe2b0) * (0.5 * std::exp(-depth / 0.004) * lit));
      c = Over(c, sand, Below(Y, top));
    }
    return Finish(c, X, Y, 0.22);
  });
  return img;
}

// 3. The Milky Way over a mountain ridge and a lone tree.
Image SceneMilkyWay() {
  PineStand trees;
  Rng rng(301);
  for (int i = 0; i < 40; ++i) {
    const double x = rng.Range(0, kAspect);
    const double base = 0.86 + rng.Range(0, 0.05);
    const double h = rng.Range(0.06, 0.2);
    trees.Add({x, base, h, h * 0.22, Hex(0x05080d), 0, static_cast<std::uint32_t>(i)});
  }
  trees.Finish();
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c = Gradient(
        {{0.0, Hex(0x03060f)}, {0.55, Hex(0x0a1530)}, {0.8, Hex(0x1d2547)}, {0.92, Hex(0x4a3350)}},
        Y);
    c = Glow(c, X, Y, 0.25, 0.95, 0.4, Hex(0xd07a3a), 0.6);  // town glow beyond the hills
    // The galactic band from lower left to upper right.
    const double ax = 1.3, ay = 1.05, bx = 0.1, by = -0.15;
    // The axis runs from (1.3, 1.05) at the lower right to (0.1, -0.15) past the upper left, about
    // 1.70 long. The cross product over len gives the signed distance from it, the dot product the
    // position along it.
    const double lx = bx - ax, ly = by - ay, len = std::sqrt(lx * lx + ly * ly);
    const double across = ((X - ax) * ly - (Y - ay) * lx) / len;
    const double along = ((X - ax) * lx + (Y - ay) * ly) / len;
    const double wob = 0.05 * (Fbm1(along * 3, 3, 61) - 0.5);
    const double a = across + wob;
    // band is the wide haze and core the narrow bright spine: at a = 0.2 band is still 0.37 while
    // core is almost 0. The core also fades towards both ends, because the second SmoothStep has
    // its edges reversed and falls from 0.9 to 1.7.
    const double band = std::exp(-a * a / (0.2 * 0.2));
    const double core = std::exp(-a * a / (0.07 * 0.07)) * SmoothStep(0.1, 0.7, along) *
                        SmoothStep(1.7, 0.9, along);
    const double cloud = Fbm(X * 4, Y * 4, 7, 62);
    const double lanes = Ridged(X * 4 + 3, Y * 4, 6, 63);
    const double dust = SmoothStep(0.55, 0.9, lanes) * std::exp(-a * a / (0.05 * 0.05)) * 0.6;
    double glow = band * (0.25 + 0.8 * cloud * cloud) + core * (0.4 + 0.5 * cloud);
    glow *= 1 - 0.75 * dust;
    Col mw = Mix(Hex(0x5d6aa6), Hex(0xf3dcc0), Clamp01(core * 1.3));
    mw = Mix(mw, Hex(0xb07ab0), 0.25 * SmoothStep(0.6, 0.8, Fbm(X * 7, Y * 7, 3, 60)) * band);
    c = Screen(c, mw * (glow * 0.6));
    c = WithStars(c, X, Y, 0.04 + 0.25 * band, 64, 0.9);
    c = WithStars(c, X, Y, 0.25, 65, 0.2);
    // Mountains: a faint blue far ridge and a black near one.
    const double r1 = RidgeLine(X, 0.86, 0.14, 2.0, 66, true);
    if (Y > r1) {
      Col m = Mix(Hex(0x151c33), Hex(0x0c1122), SmoothStep(r1, r1 + 0.1, Y));
      m = m * (0.8 + 0.4 * Ridged(X * 12, Y * 8, 4, 67));
      c = Over(c, m, Below(Y, r1));
    }
    const double r2 = RidgeLine(X, 0.95, 0.07, 3.0, 68, false);
    if (Y > r2) {
      // A meadow faintly lit by the sky.
      const double blades = Fbm(X * 400, Y * 60, 3, 69);
      Col g = Mix(Hex(0x101828), Hex(0x3a4866), SmoothStep(r2 + 0.08, r2, Y) * 0.6 + blades * 0.4);
      c = Over(c, g, Below(Y, r2));
    }
    c = trees.Shade(c, X, Y);
    return Finish(c, X, Y, 0.25);
  });
  return img;
}

namespace {

// A palm frond: a drooping curve with leaflets combed back along it.
struct Frond {
  double x0, y0, angle, length, droop;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;  // bounds of the curve and its leaflets
};

// Walks the curve in 24 steps to find its box. The droop term grows with t * t and adds to y,
// which bends the tip down. Formula and step count match those in FrondCover and have to stay so,
// or the box may cut into the frond.
Frond MakeFrond(double x0, double y0, double angle, double length, double droop) {
  Frond f{x0, y0, angle, length, droop};
  // The bounds start at the base, not at their zero defaults, which would stretch the box to the
  // picture's corner.
  f.minX = f.maxX = x0;
  f.minY = f.maxY = y0;
  for (int i = 1; i <= 24; ++i) {
    const double t = i / 24.0;
    const double x = x0 + std::cos(angle) * length * t,
                 y = y0 + std::sin(angle) * length * t + droop * length * t * t;
    f.minX = std::min(f.minX, x);
    f.maxX = std::max(f.maxX, x);
    f.minY = std::min(f.minY, y);
    f.maxY = std::max(f.maxY, y);
  }
  // The margin exceeds the widest leaflet reach in FrondCover, 0.085 * length, and leaves room for
  // the soft edge: at length 0.24 it is 0.024 against 0.0204.
  const double w = length * 0.1;
  f.minX -= w;
  f.maxX += w;
  f.minY -= w;
  f.maxY += w;
  return f;
}

// Coverage of one frond at (X, Y); `shadeOut` is how far across the frond (0 midrib ... 1 tip).
double FrondCover(const Frond& f, double X, double Y, double* tipShade) {
  const double ca = std::cos(f.angle), sa = std::sin(f.angle);
  if (X < f.minX || X > f.maxX || Y < f.minY || Y > f.maxY) return 0;
  double best = 1e9, bestT = 0, bestSide = 0;
  constexpr int kSteps = 24;
  double px = f.x0, py = f.y0;
  for (int i = 1; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    const double qx = f.x0 + ca * f.length * t;
    const double qy = f.y0 + sa * f.length * t + f.droop * f.length * t * t;
    const double d = SegmentDistance(X, Y, px, py, qx, qy);
    if (d < best) {
      best = d;
      const double sx = qx - px, sy = qy - py;
      const double along = Clamp01(((X - px) * sx + (Y - py) * sy) / (sx * sx + sy * sy + 1e-12));
      // Turns the position within the segment into one along the whole frond: i = 6 with along =
      // 0.5 gives 0.25 - 0.5 / 24 = 0.229.
      bestT = t - (1 - along) / kSteps;
      bestSide = (qx - px) * (Y - py) - (qy - py) * (X - px);
    }
    px = qx;
    py = qy;
  }
  // The half width follows a sine arch. The offset of 0.05 leaves about 0.27 of the full width at
  // the base, while the tip closes to almost nothing, which is why the divisions by w need a
  // floor.
  const double w = f.length * 0.085 * std::pow(std::sin(kPi * Clamp01(bestT * 0.95 + 0.05)), 0.7);
  if (best > w + kPx) return 0;
  // Leaflets slant back from the midrib; their tips make a ragged edge.
  const double rel = best / std::max(w, 1e-6);
  // This makes 34 teeth along the length. The rel term shifts the phase with the distance from the
  // midrib, with opposite signs on the two sides, so the leaflets slant. Within a tooth the edge
  // reaches from 0.35 of w to nearly all of it.
  const double phase = bestT * 34 + rel * 0.8 * (bestSide > 0 ? 1 : -1);
  const double saw = phase - std::floor(phase);
  const double edge = w * (0.35 + 0.65 * std::pow(saw, 0.6));
  double cov = Cover((best - edge) / kPx);
  cov = std::max(cov, Cover((best - kPx * 1.2) / kPx));  // the midrib
  // tipShade is written only with a positive coverage, so callers have to test the result before
  // using it, as SceneLagoon does.
  if (cov <= 0) return 0;
  *tipShade = best / std::max(w, 1e-6);
  return cov;
}

}  // namespace

// 4. A tropical lagoon: turquoise shallows, white sand, a leaning palm.
Image SceneLagoon() {
  const double hz = 0.43;
  std::vector<Frond> fronds;
  const double crownX = 0.34, crownY = 0.2;
  Rng rng(401);
  for (int i = 0; i < 13; ++i) {
    // Thirteen fronds fan from -1.12 pi to 0.12 pi, both a little below level. The middle one, i =
    // 6, starts at -0.5 pi, straight up, before the jitter.
    const double a = -kPi * 1.12 + i * (kPi * 1.24 / 12) + rng.Range(-0.08, 0.08);
    const double up = std::fabs(std::sin(a));  // fronds pointing up arch over more
    const double length = rng.Range(0.24, 0.32);
    // An upright frond gets a droop of about 0.85 to 1, so its tip comes back down to near the
    // height of the crown; a level one would get 0.3 to 0.45.
    fronds.push_back(MakeFrond(crownX, crownY, a, length, 0.3 + 0.55 * up + rng.Range(0, 0.15)));
  }
  CloudLook clouds;
  clouds.seed = 402;
  clouds.cover = 0.36;
  clouds.scale = 2.2;
  clouds.sunX = 1.0;
  clouds.sunY = -0.4;
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c;
    // Without the noise the shore is at 1.06 for X = 0, below the picture, and at 0.5 for X =
    // 1.33. The beach thus fills the lower right and stays under the horizon.
    const double shore = 1.06 - 0.42 * X + 0.03 * Fbm1(X * 5, 4, 403);
    if (Y < hz) {
      c = Gradient({{0.0, Hex(0x0f86cc)}, {0.6, Hex(0x56b6e6)}, {1.0, Hex(0xc8ecf8)}}, Y / hz);
      c = WithClouds(c, X, Y, hz, clouds);
      // A low island on the horizon.
      const double isl = hz - 0.025 * SmoothStep(0.75, 0.85, X) * SmoothStep(1.15, 1.02, X) *
                                  (0.7 + 0.3 * Fbm1(X * 40, 3, 404));
      c = Over(c, Mix(Hex(0x2f5a47), Hex(0x6f8f88), 0.4), Below(Y, isl));
    } else {
      const double z = 1 / (Y - hz);
      const double wx = (X - 0.7) * z;
      const double toShore = Clamp01((shore - Y) / 0.35);
      Col deep = Hex(0x0b4f86), mid = Hex(0x138fb0), shallow = Hex(0x49d6c8);
      Col water = Mix(shallow, mid, SmoothStep(0.05, 0.45, toShore));
      water = Mix(water, deep, SmoothStep(0.4, 1.0, toShore) * 0.8 + 0.2 * Clamp01(z / 25 - 0.2));
      // Caustics in the shallows, waves further out.
      const Cell cell = Voronoi(wx * 3, z * 8, 405, 0.9);
      // f2 - f1 is zero along the cell borders, so the exponential draws a net of bright lines. It
      // fades away from the shore, and the Screen below drops it where z passes 10.4, within about
      // 0.096 of the horizon, where the cells get very small.
      const double caust = std::exp(-(cell.f2 - cell.f1) * 9) * (1 - SmoothStep(0.1, 0.6, toShore));
      water = Screen(water, Hex(0xc9fff4) * (caust * 0.5 * Clamp01(1.3 - z / 8)));
      const double wave = Fbm(wx * 1.5, z * 6, 4, 406);
      water = water * (0.9 + 0.25 * wave);
      water = Mix(water, Hex(0xa9d8ea), 0.35 * Clamp01(1 - (Y - hz) * 9));  // sky in the far water
      c = water;
      // The beach: foam, wet sand, dry sand.
      const double foamLine = shore - 0.004 + 0.006 * Fbm(X * 40, 1, 2, 407);
      const double foam = SmoothStep(0.4, 0.7, Fbm(X * 60, Y * 60, 3, 408)) *
                          std::exp(-std::fabs(Y - foamLine) / 0.005);
      // Foam goes in before the sand, so the sand covers whatever part of it falls below the
      // shore.
      c = Screen(c, Col{1, 1, 1} * (foam * 0.8));
      if (Y > shore - kPx) {
        const double dry = SmoothStep(shore, shore + 0.05, Y);
        Col sand = Mix(Hex(0xc9b58f), Hex(0xf2e6cc), dry);
        sand = sand * (0.9 + 0.14 * Fbm(X * 250, Y * 250, 3, 409));
        sand = sand * (0.92 + 0.1 * std::sin((X * 3 + Y * 9 + Fbm(X * 4, Y * 4, 3, 410)) *
                                             40));  // wind ripples
        c = Over(c, sand, Below(Y, shore));
      }
    }
    // The palm: a curved trunk with rings, then the fronds.
    {
      // t runs from 0 at the crown to 1 at Y = 1.02. The trunk's centre moves left with t * t,
      // from 0.34 to 0.10, and its half width grows from 0.012 to 0.028.
      const double t = Clamp01((Y - crownY) / (1.02 - crownY));
      const double tx =
          crownX - 0.02 + (0.08 - 0.02) * 0 + (1 - t) * (1 - t) * 0.0 - 0.24 * t * t + 0.02;
      const double halfW = 0.012 + 0.016 * t;
      const double dx = X - tx;
      double cov = Cover((std::fabs(dx) - halfW) / kPx) * (Y > crownY - 0.01 ? 1 : 0);
      if (cov > 0) {
        const double ring = 0.5 + 0.5 * std::sin(Y * 420 + Fbm(X * 60, Y * 30, 2, 411) * 3);
        const double light = 0.55 - 0.4 * dx / halfW;
        Col bark = Mix(Hex(0x4a3a2a), Hex(0xa58f6c), Clamp01(light)) * (0.8 + 0.25 * ring);
        c = Over(c, bark, cov);
      }
    }
    for (const Frond& f : fronds) {
      double across = 0;
      const double cov = FrondCover(f, X, Y, &across);
      if (cov <= 0) continue;
      Col leaf = Mix(Hex(0x1f5a1a), Hex(0x8cc443),
                     Clamp01(0.85 - across * 0.55 + 0.3 * (Noise(X * 300, Y * 300, 412) - 0.5)));
      c = Over(c, leaf * (0.75 + 0.3 * Clamp01(1 - (Y - f.y0) * 4)), cov);
    }
    return Finish(c, X, Y, 0.15);
  });
  return img;
}

// 5. A city skyline at dusk across a river: lit windows and their reflections.
Image SceneCityDusk() {
  const double hz = 0.64;
  struct Building {
    double left, right, top;
    Col colour;
    double lit;
    std::uint32_t seed;
    bool spire;
    bool far;
  };
  std::vector<Building> bs;
  Rng rng(501);
  // Layer 0 is the far row and is stored first, so the near row is painted over it. Each step
  // moves x on by at least 0.03 - 0.01 = 0.02, so the loop ends; a far building may overlap its
  // neighbour by up to 0.01.
  for (int layer = 0; layer < 2; ++layer) {
    double x = -0.03;
    while (x < kAspect + 0.03) {
      const bool far = layer == 0;
      const double w = far ? rng.Range(0.03, 0.07) : rng.Range(0.035, 0.085);
      double h = far ? rng.Range(0.08, 0.22) : rng.Range(0.05, 0.2);
      // A cluster of towers in the centre.
      const double centre = std::exp(-std::pow((x - 0.7) / 0.3, 2));
      h += (far ? 0.12 : 0.2) * centre * rng.Unit();
      Col col = far ? Mix(Hex(0x4c4f7a), Hex(0x6a5f88), rng.Unit())
                    : Mix(Hex(0x151b2e), Hex(0x28304a), rng.Unit());
      // The braces matter: a braced list is evaluated from left to right, so the three draws keep
      // their order whatever the compiler. Plain function arguments would not ensure that, and the
      // skyline could change.
      bs.push_back({x, x + w, hz - h, col, rng.Range(0.2, 0.6),
                    static_cast<std::uint32_t>(rng.Next()), rng.Unit() < 0.2, far});
      x += w + (far ? rng.Range(-0.01, 0.01) : rng.Range(0.0, 0.012));
    }
  }
  CloudLook clouds;
  clouds.seed = 502;
  clouds.cover = 0.38;
  clouds.scale = 1.8;
  clouds.stretch = 2.5;
  clouds.lit = Hex(0xffb089);
  clouds.shade = Hex(0x5a3d6e);
  clouds.sunX = 0.3;
  clouds.sunY = 0.7;
  auto above = [&](double X, double Y) {
    Col c = Gradient({{0.0, Hex(0x131f4a)},
                      {0.35, Hex(0x3a3c78)},
                      {0.62, Hex(0x9a5a8a)},
                      {0.85, Hex(0xee8a63)},
                      {1.0, Hex(0xffc27a)}},
                     Y / hz);
    c = WithClouds(c, X, Y, hz, clouds);
    c = WithStars(c, X, Y, 0.05 * Clamp01(1 - Y * 4), 503, 0.6);
    for (const Building& b : bs) {
      if (X < b.left - kPx || X > b.right + kPx) continue;
      double cov = Cover((b.top - Y) / kPx) * Clamp01((X - b.left) / kPx + 0.5) *
                   Clamp01((b.right - X) / kPx + 0.5);
      const double mid = (b.left + b.right) / 2;
      if (b.spire) {
        const double spireTop = b.top - 0.05;
        cov = std::max(
            cov, Cover((std::fabs(X - mid) - kPx * 0.7) / kPx) * Clamp01((Y - spireTop) / kPx));
      }
      if (cov <= 0) continue;
      Col col = b.colour * (0.85 + 0.3 * (X - b.left) / (b.right - b.left));
      // Windows.
      const double ww = b.far ? 0.006 : 0.009, wh = b.far ? 0.009 : 0.013;
      const double gx = (X - b.left - 0.004) / ww, gy = (Y - b.top - 0.006) / wh;
      // Both have to be positive before the casts below. A cast cuts towards zero, which equals
      // the floor only for values that are not negative, so window 0 would otherwise repeat in the
      // margin.
      if (gx > 0 && X < b.right - 0.004 && gy > 0) {
        const double fx = gx - std::floor(gx), fy = gy - std::floor(gy);
        const auto ix = static_cast<std::int32_t>(gx), iy = static_cast<std::int32_t>(gy);
        // The state of a window depends on its indices and the building's seed alone, so samples
        // of one window agree, in the reflection too. seed + 1 and seed + 2 give the tint and the
        // brightness choices of their own.
        const double onOff = HashUnit(ix, iy, b.seed);
        if (onOff < b.lit) {
          // A pane takes 0.64 of its cell's width and 0.6 of its height. Multiplying by ww / kPx
          // turns cell units into pixels for the soft edge: a near cell of 0.009 is about 7 pixels
          // wide, its pane about 4.4.
          const double inside = Clamp01((0.32 - std::fabs(fx - 0.5)) * ww / kPx + 0.5) *
                                Clamp01((0.3 - std::fabs(fy - 0.5)) * wh / kPx + 0.5);
          const double tone = HashUnit(ix, iy, b.seed + 1);
          Col light = tone < 0.7 ? Hex(0xffcf7a) : (tone < 0.9 ? Hex(0xfff0c8) : Hex(0xbfe0ff));
          light = light * (0.65 + 0.35 * HashUnit(ix, iy, b.seed + 2));
          if (b.far) light = Mix(light, col, 0.4);
          col = Mix(col, light, inside);
        }
      }
      if (b.spire && Y < b.top - 0.045 && Y > b.top - 0.056)
        col = Mix(col, Hex(0xff3b2f), Cover((std::fabs(X - mid) - kPx * 1.5) / kPx));
      if (b.far) col = Mix(col, Hex(0x9a6a8c), 0.25);
      c = Over(c, col, cov);
    }
    return c;
  };
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c;
    if (Y < hz) {
      c = above(X, Y);
    } else {
      // Smear the reflection downwards: several samples along the ripple.
      auto smeared = [&](double x, double y) {
        // Each lookup runs above three times, and each run walks the building list, so more
        // samples cost render time directly. The factor 1.0 / 3 has to follow their number, or the
        // reflection changes brightness.
        return (above(x, y) + above(x, y - 0.006) + above(x, y - 0.013)) * (1.0 / 3);
      };
      c = Water(X, Y, hz, smeared, Hex(0x1a2040), 0.3, 504, 0.22);
      // The embankment wall with its lamps at the water line.
      const double wallTop = hz, wallBottom = hz + 0.012;
      if (Y < wallBottom + kPx) {
        Col wall = Hex(0x10131f) * (0.8 + 0.4 * Noise(X * 400, Y * 100, 505));
        c = Over(c, wall, Below(Y, wallTop) * Above(Y, wallBottom));
        const double lamp = X * 40 - std::floor(X * 40);
        c = Screen(c, Hex(0xffd27a) * (0.8 * std::exp(-std::pow((lamp - 0.5) / 0.05, 2)) *
                                       std::exp(-std::pow((Y - hz - 0.003) / 0.003, 2))));
      }
    }
    return Finish(c, X, Y, 0.22);
  });
  return img;
}

// 6. Tulip fields in rows of colour, a windmill on the horizon.
Image SceneTulips() {
  const double hz = 0.48, vpX = 0.5;
  const Col rowColours[] = {Hex(0xd8202a), Hex(0xf4c51e), Hex(0xe85a9a),
                            Hex(0xf07a1e), Hex(0xf2eee6), Hex(0x8a3fb0)};
  CloudLook clouds;
  clouds.seed = 601;
  clouds.cover = 0.6;
  clouds.scale = 2.4;
  clouds.sunX = 0.2;
  clouds.sunY = -0.5;
  // The windmill: tower, cap and four sails.
  const double millX = 1.02, millBase = hz + 0.004, millTop = hz - 0.12;
  const double hubX = millX, hubY = millTop - 0.005, sail = 0.11, sailAngle = 0.35;
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c;
    // The sky goes 0.02 past the horizon because the field's soft edge at hz + 0.003 is blended
    // over it; stopping at hz would leave nothing painted behind that edge.
    if (Y < hz + 0.02) {
      c = Gradient({{0.0, Hex(0x2a6cc4)}, {0.7, Hex(0x79aee0)}, {1.0, Hex(0xd9ecf7)}}, Y / hz);
      c = WithClouds(c, X, Y, hz, clouds);
      // A line of trees and farms far away.
      const double tl =
          hz - 0.012 - 0.014 * Fbm1(X * 30, 4, 602) * SmoothStep(0.1, 0.3, Fbm1(X * 4, 2, 603));
      c = Over(c,
               Mix(Hex(0x365a3c), Hex(0x7b9a86), 0.45) * (0.9 + 0.2 * Noise(X * 300, Y * 300, 604)),
               Below(Y, tl));
      // Windmill.
      const double t = Clamp01((Y - millTop) / (millBase - millTop));
      const double halfW = 0.011 + 0.012 * t;
      double mill = Cover((std::fabs(X - millX) - halfW) / kPx) * Clamp01((Y - millTop) / kPx) *
                    Clamp01((millBase - Y) / kPx);
      Col millCol = Mix(Hex(0x5a3a2a), Hex(0x8a5a3c), Clamp01(0.5 - (X - millX) / halfW * 0.5));
      // The sails stand a quarter turn apart. Their lattices go straight into c, while the stocks
      // only add to the mill coverage, so stocks and tower are painted together afterwards, over
      // the lattices.
      for (int k = 0; k < 4; ++k) {
        const double a = sailAngle + k * kPi / 2;
        const double ex = hubX + std::cos(a) * sail, ey = hubY + std::sin(a) * sail;
        const double d = SegmentDistance(X, Y, hubX, hubY, ex, ey);
        // The lattice of a sail: a frame beside the stock.
        const double nx = -std::sin(a), ny = std::cos(a);
        const double off = (X - hubX) * nx + (Y - hubY) * ny;
        const double along = (X - hubX) * std::cos(a) + (Y - hubY) * std::sin(a);
        const bool inSail = off > 0 && off < 0.012 && along > 0.02 && along < sail;
        double lattice = 0;
        if (inSail) {
          const double g1 = along * 220 - std::floor(along * 220);
          const double g2 = off * 250 - std::floor(off * 250);
          lattice = (g1 < 0.3 || g2 < 0.3 || off > 0.0105) ? 1 : 0.15;
        }
        mill = std::max(mill, Cover((d - kPx * 0.8) / kPx));
        c = Over(c, Hex(0xe8e0d0) * 0.85, lattice * 0.9);
      }
      c = Over(c, millCol, mill);
    }
    if (Y > hz) {
      const double z = 1 / (Y - hz);
      // A fixed wx is the line X = vpX + wx * (Y - hz), so the row borders meet at vpX on the
      // horizon.
      const double wx = (X - vpX) * z;
      const double foot = z / 768;  // world width of one pixel
      const double rowW = 0.32;
      const double r = wx / rowW;
      const auto row = static_cast<std::int32_t>(std::floor(r));
      const double inRow = r - std::floor(r);
      // % keeps the sign of a negative row, so 6 is added and the remainder taken again: row -1
      // gives -1, then 5. The 6 has to match the number of entries in rowColours.
      const Col flower = rowColours[static_cast<std::size_t>(((row % 6) + 6) % 6)];
      const Col leaves = Hex(0x3f7a2a);
      // A flower row is 75 % of the row, the rest a green path.
      const double rowCover = Clamp01((0.37 - std::fabs(inRow - 0.5)) * rowW / foot + 0.5);
      // Far away the rows melt into their average colour.
      const double detail = Clamp01(1.6 - foot / 0.02);
      Col avg = Mix(Mix(leaves, flower, 0.55), Hex(0x6a7a4a), 0.25);
      Col field = avg;
      if (detail > 0) {
        // Heads on a grid along the row.
        const double cz = 0.055, cx = rowW / 4;
        const double gx = wx / cx, gz = z / cz;
        const Cell head = Voronoi(gx, gz, 605, 0.6);
        const double dist = head.f1;
        const double size = 0.42;
        const double ring = Clamp01((size - dist) * cx / foot * 1.2 + 0.5);
        const double highlight = Clamp01(1 - dist / size);
        Col petal = flower * (0.6 + 0.55 * highlight) *
                    (0.9 + 0.2 * HashUnit(static_cast<std::int32_t>(head.id), 1, 606));
        Col leafy = leaves * (0.6 + 0.5 * Fbm(wx * 60, z * 40, 3, 607));
        Col near = Mix(leafy, petal, ring * rowCover);
        near = Mix(Mix(Hex(0x5d7d3a), Hex(0x8a9a5a), Fbm(wx * 30, z * 30, 3, 608)), near,
                   Clamp01(rowCover + 0.0));
        field = Mix(avg, near, detail);
      } else {
        field = Mix(Mix(Hex(0x6a8a4a), avg, rowCover), avg, 0.5);
      }
      // Haze near the horizon.
      field = Mix(field, Hex(0xbcd0c8), 0.55 * Clamp01(1 - (Y - hz) * 12));
      c = Over(c, field, Below(Y, hz + 0.003));
    }
    return Finish(c, X, Y, 0.2);
  });
  return img;
}

// 7. A misty forest with shafts of sunlight between the trunks.
Image SceneForestRays() {
  struct Trunk {
    double x, w, base;
    int layer;
    std::uint32_t seed;
  };
  std::vector<Trunk> trunks;
  Rng rng(701);
  for (int layer = 0; layer < 4; ++layer) {
    // From far to near the trunks get fewer, 34, 27, 20 and 13, and stand lower in the picture.
    // Both factors of the width grow with the layer: before the random part it is 0.004 for layer
    // 0 and 0.013 * 2.35 = 0.031 for layer 3.
    const int n = 34 - layer * 7;
    for (int i = 0; i < n; ++i) {
      const double w = (0.004 + 0.003 * layer) * rng.Range(0.7, 1.4) * (1 + layer * 0.45);
      trunks.push_back({rng.Range(-0.05, kAspect + 0.05), w,
                        0.62 + 0.08 * layer + rng.Range(0, 0.03), layer,
                        static_cast<std::uint32_t>(rng.Next())});
    }
  }
  const double sx = 0.8, sy = -0.15;
  auto rays = [&](double X, double Y) {
    // The noise is read by the angle around a sun above the top edge, so it stays constant along
    // each line from the sun and forms beams. The distance factor is 1 as far as 0.33 and reaches
    // 0 at 1.44.
    const double ang = std::atan2(X - sx, Y - sy);
    const double r = Fbm1(ang * 24, 4, 702);
    const double dist = std::sqrt((X - sx) * (X - sx) + (Y - sy) * (Y - sy));
    return std::pow(SmoothStep(0.35, 0.75, r), 1.5) * Clamp01(1.3 - dist * 0.9);
  };
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    // The bright fog behind the trees.
    Col c = Mix(Hex(0xf4efc8), Hex(0x8fae7a),
                Clamp01(std::sqrt((X - sx) * (X - sx) + (Y - sy - 0.3) * (Y - sy - 0.3)) * 1.1));
    // Forest floor.
    const double ground = 0.6 + 0.02 * Fbm1(X * 3, 3, 703);
    if (Y > ground) {
      // The perspective starts at 0.55, above the ground line near 0.6, so the divisor stays
      // around 0.05 or more and z does not run off to infinity at the ground's edge.
      const double z = 1 / (Y - 0.55);
      const double wx = (X - 0.66) * z;
      const double moss = Fbm(wx * 2, z * 3, 5, 704);
      const double litter = SmoothStep(0.5, 0.7, Fbm(wx * 6, z * 9, 4, 705));
      Col floor = Mix(Hex(0x3d5a23), Hex(0x86a03a), moss);
      floor = Mix(floor, Hex(0x7a5a32), litter * 0.6);
      // Ferns: bright fronds close by.
      const double fern =
          SmoothStep(0.55, 0.8, Fbm(X * 60, Y * 25, 4, 706)) * SmoothStep(0.75, 0.95, Y);
      floor = Mix(floor, Hex(0x6e9a30) * 1.1, fern);
      // A path of light on the ground.
      const double path = std::exp(-std::pow((wx + 0.1 * std::sin(z * 0.6)) / 0.35, 2));
      floor = Mix(floor, Hex(0xb69a64), path * 0.5);
      floor = Mix(floor, Hex(0xd9dcb0), 0.6 * Clamp01(1 - (Y - ground) * 10));  // mist
      c = Over(c, floor, Below(Y, ground));
    }
    const Col fogCol = Hex(0xe6e8c2);
    const double shafts = rays(X, Y);
    // Works from far to near with a wash of shafts after each layer. The farthest trunks thus
    // receive the light four times and the nearest once, which adds depth.
    for (int layer = 0; layer < 4; ++layer) {
      for (const Trunk& t : trunks) {
        if (t.layer != layer || std::fabs(X - t.x) > t.w * 1.6) continue;
        const double lean = 0.01 * (HashUnit(static_cast<std::int32_t>(t.seed), 0, 707) - 0.5);
        const double tx = t.x + lean * (t.base - Y);
        const double half = t.w * (1 + 0.35 * SmoothStep(t.base - 0.06, t.base, Y));
        const double cov =
            Cover((std::fabs(X - tx) - half) / kPx) * Clamp01((t.base - Y) / kPx + 0.5);
        if (cov <= 0) continue;
        const double across = (X - tx) / half;
        const double bark = Fbm(X * 400 / (1 + layer), Y * 40, 3, t.seed);
        Col trunk =
            Mix(Hex(0x2a2018), Hex(0x6a5a44), Clamp01(0.6 - across * 0.45 + (bark - 0.5) * 0.6));
        trunk = Mix(trunk, Hex(0x41602a),
                    SmoothStep(0.55, 0.75, Fbm(X * 200, Y * 60, 3, t.seed + 1)) * 0.6);  // moss
        // 0.75 for the farthest layer, then 0.5, 0.25 and 0 for the nearest.
        const double fog = (3 - layer) / 3.0 * 0.75;
        trunk = Mix(trunk, fogCol, fog);
        c = Over(c, trunk, cov);
      }
      // Light shafts between the layers.
      c = Screen(c, Hex(0xfff2c0) * (shafts * 0.18));
    }
    // The canopy at the top: dark leaves with gaps of sky.
    const double canopy =
        Fbm(X * 7, Y * 7, 7, 708) + (0.16 - Y) * 2.6 + 0.12 * (Fbm(X * 60, Y * 60, 3, 710) - 0.5);
    // The height term in canopy decides where leaves can appear: it adds 0.42 at the top edge,
    // nothing at Y = 0.16, and takes away 0.88 at Y = 0.5. The narrow step from 0.47 to 0.5 cuts
    // the noise into crisp leaf edges instead of a blur.
    const double leaf = SmoothStep(0.47, 0.5, canopy);
    const double sunSide = Clamp01(1 - std::sqrt((X - sx) * (X - sx) + (Y - sy) * (Y - sy)) * 1.2);
    Col leaves =
        Mix(Hex(0x18300f), Hex(0x8db83a),
            Clamp01(Fbm(X * 120, Y * 120, 3, 709) * 0.7 + sunSide * 0.5 - (canopy - 0.5) * 1.5));
    leaves = leaves * (0.7 + 0.6 * Fbm(X * 260, Y * 260, 3, 711));
    c = Over(c, leaves, leaf);
    return Finish(c, X, Y, 0.3);
  });
  return img;
}

// 8. An autumn lake: hills of orange, red and yellow trees and their reflection.
Image SceneAutumnLake() {
  const double hz = 0.53;
  const Col crowns[] = {Hex(0xe07b24), Hex(0xc0391e), Hex(0xf1c232), Hex(0xd9a13a),
                        Hex(0x2f5a2a), Hex(0x8f2a1c), Hex(0xe6892f)};
  CloudLook clouds;
  clouds.seed = 801;
  clouds.cover = 0.4;
  clouds.scale = 2.0;
  clouds.lit = Hex(0xfbfbf7);
  clouds.shade = Hex(0xa9b2bf);
  auto above = [&](double X, double Y) {
    Col c = Gradient({{0.0, Hex(0x3f7fc0)}, {0.6, Hex(0x86b2da)}, {1.0, Hex(0xdde8ef)}}, Y / hz);
    c = WithClouds(c, X, Y, hz, clouds);
    const double top = RidgeLine(X, 0.47, 0.22, 2.2, 802, false) - 0.012 * Fbm1(X * 60, 2, 803);
    if (Y > top - kPx) {
      // Round crowns on a jittered grid; the lower (nearer) crown covers the one behind it.
      const double scale = 34 + 50 * Clamp01((Y - 0.3) / 0.25);
      const double gx = X * scale, gy = Y * scale * 1.2;
      const auto ix = static_cast<std::int32_t>(std::floor(gx)),
                 iy = static_cast<std::int32_t>(std::floor(gy));
      Col tree = Hex(0x3a2a1a);
      double bestY = -1e9;
      // The cell and its eight neighbours are enough: a crown reaches at most about 0.92 * 1.06 =
      // 0.98 cells, while a centre two cells away is at least 1.1 off even with its jitter of 0.4.
      // Larger crowns or more jitter could be cut off at cell borders.
      for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
          const std::int32_t cx = ix + i, cy = iy + j;
          const double ccx = cx + 0.5 + 0.8 * (HashUnit(cx, cy, 804) - 0.5);
          const double ccy = cy + 0.5 + 0.8 * (HashUnit(cx, cy, 805) - 0.5);
          const double rad = 0.62 + 0.3 * HashUnit(cx, cy, 806);
          const double ox = gx - ccx, oy = gy - ccy;
          const double bump = 1 + 0.12 * (Noise(std::atan2(oy, ox) * 2.5 + cx, cy, 807) - 0.5);
          const double d = std::sqrt(ox * ox + oy * oy) / (rad * bump);
          // bestY holds the centre of the crown kept so far. A larger ccy is lower in the picture,
          // so barring an exact tie the result does not depend on the order in which the cells are
          // visited.
          if (d > 1 || ccy < bestY) continue;
          bestY = ccy;
          // The 7 has to match the number of entries in crowns.
          const Col base = crowns[Hash(cx, cy, 808) % 7];
          const double light = Clamp01(0.8 - (ox * 0.5 + oy * 0.7) / rad);
          const double clumps = Fbm(X * 420, Y * 420, 3, 809);
          // The last factor darkens the outer fifth of a crown down to 0.7, which sets it off from
          // its neighbours. Points under no crown keep the dark brown that tree starts with.
          tree = base * (0.45 + 0.65 * light) * (0.75 + 0.5 * clumps) *
                 (0.7 + 0.3 * SmoothStep(1.0, 0.8, d));
        }
      }
      tree = Mix(tree, Hex(0xb9c4cf), 0.3 * SmoothStep(hz, top, Y) * 0.6);  // a little haze high up
      c = Over(c, tree, Below(Y, top));
    }
    // The shore: grass and stones.
    if (Y > hz - 0.012) {
      Col bank = Mix(Hex(0x6a5a3a), Hex(0x9a8a5a), Noise(X * 300, Y * 200, 806));
      c = Over(c, bank, Below(Y, hz - 0.008 + 0.004 * Fbm1(X * 50, 2, 807)));
    }
    return c;
  };
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c;
    if (Y < hz) {
      c = above(X, Y);
    } else {
      c = Water(X, Y, hz, above, Hex(0x1c3a4e), 0.5, 808, 0.2);
      // Fallen leaves floating near the bottom.
      const double z = 1 / (Y - hz);
      const Cell leaf = Voronoi((X - 0.66) * z * 6, z * 22, 809, 0.9);
      // About a quarter of the cells hold a leaf. The limit z < 6 agrees with the fade below,
      // where 1.5 - z / 4 reaches 0 at z = 6, so no hard line shows.
      if (HashUnit(static_cast<std::int32_t>(leaf.id), 3, 810) < 0.25 && z < 6) {
        const double size = 0.16;
        const double cov = Clamp01((size - leaf.f1) / (0.03 * z) + 0.5);
        // % 4 picks from the first four crown colours, which leaves out the green at index 4.
        c = Over(c, crowns[leaf.id % 4] * 0.9, cov * Clamp01(1.5 - z / 4));
      }
    }
    return Finish(c, X, Y, 0.2);
  });
  return img;
}

// 9. Northern lights over snowy mountains and a still lake.
Image SceneAurora() {
  const double hz = 0.66;
  PineStand pines;
  Rng rng(901);
  for (int i = 0; i < 60; ++i) {
    const double x = rng.Range(-0.05, kAspect + 0.05);
    // Thins the middle to about a fifth, which keeps the mountains in view. && stops early, so the
    // extra draw is made only for an x inside that stretch.
    if (x > 0.35 && x < 1.0 && rng.Unit() < 0.8) continue;
    const double h = rng.Range(0.05, 0.15);
    pines.Add({x, hz - 0.003 - rng.Range(0, 0.01), h, h * 0.22, Hex(0x0b1712), 0.5,
               static_cast<std::uint32_t>(i)});
  }
  pines.Finish();
  // Gives the light of one curtain at a point. Its lower border, edge, waves with X. Above it the
  // light decays over the scale height; below it the light ends within a few pixels. Both branches
  // equal rays at the edge itself, so no seam shows.
  auto curtain = [&](double X, double Y, double base, double amp, double freq, double phase,
                     double height, std::uint32_t seed) {
    const double edge =
        base + amp * std::sin(X * freq + phase) + 0.06 * (Fbm1(X * 2.5, 3, seed) - 0.5);
    const double rays = 0.45 + 0.55 * Fbm1(X * 90 + Y * 8, 3, seed + 1);
    double v;
    if (Y < edge)
      v = std::exp(-(edge - Y) / height) * rays;
    else
      v = std::exp(-std::pow((Y - edge) / 0.008, 2)) * rays;
    // The colour runs from green at the border to violet at 2.5 times height above it, where the
    // brightness is down to exp(-2.5), about 0.08.
    const double up = Clamp01((edge - Y) / (height * 2.5));
    Col col = Gradient(
        {{0.0, Hex(0x6dffb0)}, {0.4, Hex(0x28d68a)}, {0.75, Hex(0x2a8fa8)}, {1.0, Hex(0x8a4ab8)}},
        up);
    return col * v;
  };
  auto above = [&](double X, double Y) {
    Col c = Gradient({{0.0, Hex(0x020812)}, {0.7, Hex(0x08203a)}, {1.0, Hex(0x1a3a4a)}}, Y / hz);
    c = WithStars(c, X, Y, 0.18, 902, 0.85);
    // The three curtains get weaker in turn. Screen lets them add up without passing white, and
    // the mountains are painted after them and so hide what lies behind.
    c = Screen(c, curtain(X, Y, 0.36, 0.07, 3.1, 0.4, 0.12, 903) * 0.9);
    c = Screen(c, curtain(X, Y, 0.22, 0.05, 4.3, 2.0, 0.09, 904) * 0.55);
    c = Screen(c, curtain(X, Y, 0.1, 0.04, 2.2, 4.0, 0.3, 911) * 0.35);
    const double r1 = RidgeLine(X, 0.64, 0.26, 1.3, 905, true);
    if (Y > r1 - kPx) {
      MountainLook look;
      look.seed = 906;
      look.snowLine = 0.2;
      look.rockDark = Hex(0x0c141c);
      look.rockLit = Hex(0x2a3a44);
      look.snowShade = Hex(0x1f3a4a);
      look.snowLit = Hex(0x8fc8c0);
      look.lightDir = 1;
      Col m = MountainFace(X, Y, (0.64 - Y) / 0.26, look);
      c = Over(c, m, Below(Y, r1));
    }
    return pines.Shade(c, X, Y);
  };
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c;
    if (Y < hz) {
      c = above(X, Y);
    } else {
      c = Water(X, Y, hz, above, Hex(0x04101a), 0.8, 907, 0.15);
      // Snow on the near shore.
      const double shore = 0.9 + 0.05 * Fbm1(X * 3, 4, 908) - 0.08 * SmoothStep(0.9, 1.33, X);
      if (Y > shore - kPx) {
        const double drift = Fbm(X * 8, Y * 30, 5, 909);
        Col snow =
            Mix(Hex(0x1c3440), Hex(0x6a9aa0), drift) * (0.9 + 0.15 * Noise(X * 500, Y * 500, 910));
        c = Over(c, snow, Below(Y, shore));
      }
    }
    return Finish(c, X, Y, 0.25);
  });
  return img;
}

// 10. The sun setting into the sea, glittering on the waves.
Image SceneOceanSunset() {
  const double hz = 0.56;
  // The disc ends at 0.55, just above the sea at 0.56. Glow, cloud light and glitter column take
  // their place from sunX, so moving the sun here moves them along.
  const double sunX = 0.72, sunY = 0.5, sunR = 0.05;
  CloudLook clouds;
  clouds.seed = 1001;
  clouds.cover = 0.45;
  clouds.scale = 1.6;
  clouds.stretch = 4.5;
  clouds.lit = Hex(0xffc07a);
  clouds.shade = Hex(0x6a2f4f);
  clouds.sunX = sunX;
  clouds.sunY = sunY + 0.1;
  auto above = [&](double X, double Y) {
    Col c = Gradient({{0.0, Hex(0x2a2458)},
                      {0.35, Hex(0x7a356a)},
                      {0.7, Hex(0xe1603f)},
                      {0.95, Hex(0xffb24a)},
                      {1.0, Hex(0xffd27a)}},
                     Y / hz);
    c = Glow(c, X, Y, sunX, sunY, 0.25, Hex(0xffd08a), 0.8);
    const double dx = X - sunX, dy = Y - sunY;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Above cuts the disc off at the horizon, which matters once sunY + sunR passes hz.
    c = Over(c, Mix(Hex(0xfff6d8), Hex(0xffc86a), SmoothStep(0, sunR, d)),
             Cover((d - sunR) / kPx) * Above(Y, hz));
    c = WithClouds(c, X, Y, hz, clouds);
    return c;
  };
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c;
    if (Y < hz) {
      c = above(X, Y);
    } else {
      c = Water(X, Y, hz, above, Hex(0x2a1f3a), 0.2, 1002, 0.35);
      const double z = 1 / (Y - hz);
      const double wx = (X - sunX) * z;
      const double swell = Fbm(wx * 0.7, z * 2.5, 5, 1003);
      c = c * (0.8 + 0.4 * swell);
      // Glitter: a column of sparks under the sun.
      const double spread = 0.03 + 0.45 * (Y - hz);
      // The column widens towards the viewer, its spread growing from 0.03 at the horizon to 0.23
      // at the bottom edge. One spread away from sunX the light is down to 0.37.
      const double column = std::exp(-std::pow((X - sunX) / spread, 2));
      const double spark = SmoothStep(0.62, 0.85, Noise(wx * 6, z * 30, 1004));
      c = Screen(c, Hex(0xffd89a) * (column * (0.25 + 0.9 * spark)));
      // Rocks in the lower left.
      const double rocks =
          0.86 + 0.12 * SmoothStep(0.55, 0.0, X) * -1 + 0.05 * Ridged1(X * 7, 4, 1005);
      // The fade in edge falls from full at X = 0.56 to nothing at 0.58, so the test X < 0.6 only
      // saves work and cuts off nothing visible.
      if (X < 0.6 && Y > rocks - kPx) {
        Col rock = Mix(Hex(0x140c14), Hex(0x5a2f2a),
                       Clamp01(Ridged(X * 20, Y * 20, 4, 1006) * 0.8 - (Y - rocks) * 2));
        const double edge = Below(Y, rocks) * Clamp01((0.58 - X) / 0.02);
        c = Over(c, rock, edge);
      }
    }
    // A sailing boat on the horizon.
    {
      // The boat is painted after both halves and outside above, so the water does not mirror it.
      // Its hull ends at by + 0.002, which is the horizon itself.
      const double bx = 0.35, by = hz - 0.002;
      const double hull = Cover((std::fabs(X - bx) - 0.012 * Clamp01(1 - (Y - by) / 0.006)) / kPx) *
                          Clamp01((Y - by + 0.006) / kPx) * Clamp01((by + 0.002 - Y) / kPx);
      // sailT is 0 at the foot of the sail and 1 at its top, 0.04 higher. Half width and sideways
      // shift both shrink with 1 - sailT, which makes a triangle whose peak lies over the middle
      // of the hull.
      const double sailT = Clamp01((by - 0.006 - Y) / 0.04);
      const double sail =
          (Y < by - 0.006 && Y > by - 0.046)
              ? Cover((std::fabs(X - bx - 0.006 * (1 - sailT)) - 0.009 * (1 - sailT)) / kPx)
              : 0;
      c = Over(c, Hex(0x1a1020), std::max(hull, sail));
    }
    return Finish(c, X, Y, 0.25);
  });
  return img;
}

}  // namespace qm::media
