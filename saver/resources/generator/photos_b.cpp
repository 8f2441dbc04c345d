// Photographs 11 to 20: lavender, mesas, winter forest, Tuscany, sunflower, blossom, lighthouse,
// misty ridges, moonlit sea, balloons.
#include "photos_scenes.h"

namespace qm::media {

using namespace kit;

// 11. Lavender rows running to a lone tree under a sunset sky.
Image SceneLavender() {
  // Y grows downwards and hz is the horizon height. Ground detail is computed relative to vpX, so
  // the rows converge on the point (0.42, 0.52).
  const double hz = 0.52, vpX = 0.42;
  const double sunX = 1.08, sunY = 0.47;
  CloudLook clouds;
  clouds.seed = 1101;
  clouds.cover = 0.35;
  clouds.scale = 1.8;
  clouds.stretch = 2.5;
  clouds.lit = Hex(0xffd2a8);
  clouds.shade = Hex(0x9a6a8a);
  clouds.sunX = sunX;
  clouds.sunY = sunY;
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    // Both axes are multiplied by the same factor, so circles stay round, and kPx is the size of
    // one pixel in scene units. Dividing a scene distance by kPx gives pixels, which is how the
    // edge tests below get a soft edge about one pixel wide at any image size.
    const double X = px * kPx, Y = py * kPx;
    Col c;
    // The sky is drawn 0.01 past the horizon, because the field is later laid over it with a soft
    // edge at hz + 0.002. Without the overlap that edge would blend with a pixel that had no sky
    // colour.
    if (Y < hz + 0.01) {
      c = Gradient(
          {{0.0, Hex(0x4a5c9c)}, {0.45, Hex(0xa77aa8)}, {0.8, Hex(0xf2a489)}, {1.0, Hex(0xffd39a)}},
          Y / hz);
      c = Glow(c, X, Y, sunX, sunY, 0.2, Hex(0xffe0a0), 0.9);
      const double dx = X - sunX, dy = Y - sunY;
      c = Over(c, Hex(0xfff3d6), Cover((std::sqrt(dx * dx + dy * dy) - 0.035) / kPx));
      c = WithClouds(c, X, Y, hz, clouds);
      // Low hills, a farmhouse and a lone tree on the horizon.
      const double hills = hz - 0.02 - 0.03 * Fbm1(X * 2.5, 4, 1102);
      c = Over(c, Mix(Hex(0x5a4a70), Hex(0x9a7a98), 0.4), Below(Y, hills));
      const double treeX = 0.95, treeBase = hz - 0.01;
      // This is a distance scaled so that 1 is the outline of an ellipse 0.07 wide and 0.055 high
      // on each side of its centre. The noise term shifts that outline to make it leafy. The cover
      // below multiplies by 0.07 and divides by kPx to get back from this scaled distance to
      // pixels.
      const double crown = std::sqrt(std::pow((X - treeX) / 0.07, 2) +
                                     std::pow((Y - (treeBase - 0.11)) / 0.055, 2)) -
                           0.12 * (Fbm(X * 60, Y * 60, 3, 1103) - 0.5);
      const double trunk =
          (std::fabs(X - treeX) < 0.006 && Y > treeBase - 0.08 && Y < treeBase + 0.01) ? 1.0 : 0.0;
      c = Over(c, Hex(0x2a1f30), std::max(Clamp01((1 - crown) * 0.07 / kPx), trunk));
      // The roof line climbs from both sides to the middle. At X = 0.275 it is 0.025 * 0.4 = 0.01
      // above the eaves, which stand 0.018 above the hills. No lower limit is tested, since the
      // field drawn later covers the foot of the house.
      const bool house =
          X > 0.25 && X < 0.3 && Y > hills - 0.018 - (X < 0.275 ? (X - 0.25) : (0.3 - X)) * 0.4;
      if (house) c = Mix(c, Hex(0x3a2a3a), 0.9);
    }
    if (Y > hz) {
      // Perspective by division: z is the distance of the ground seen at this height, 2 at Y =
      // 1.02 and 10 at Y = 0.62. The test above must stay strict, or Y = hz would divide by zero.
      // Multiplying X - vpX by z gives the sideways ground position, so a line of constant wx runs
      // to the vanishing point.
      const double z = 1 / (Y - hz);
      const double wx = (X - vpX) * z;
      const double foot = z / 768;
      const double rowW = 0.28;
      const double r = wx / rowW;
      const double inRow = r - std::floor(r);
      const double across = (inRow - 0.5) * 2;  // -1 ... 1 over the row
      // The cross-section of a row is half an ellipse that reaches zero at across = 0.8, as 0.64
      // is 0.8 squared. At across = 0.48 it gives sqrt(1 - 0.36) = 0.8.
      const double mound = std::sqrt(Clamp01(1 - across * across / 0.64));
      // Detail is full while foot is at most 0.01 (z up to 7.68, about 0.13 below the horizon) and
      // gone at 0.03 (z of 23.04, about 0.043 below). Beyond that the rows are finer than the
      // samples can show and would turn into moire.
      const double detail = Clamp01(1.5 - foot / 0.02);
      // Flower spikes: fine streaks along the row close by.
      const double spikes = Fbm(wx * 90, z * 14, 3, 1104);
      const double light = Clamp01(0.35 + 0.5 * mound + 0.35 * across);  // the sun is on the right
      // The brightness factor is 1 when detail is 0, and also when detail is 1 and spikes is 0.5.
      // The mean brightness therefore holds steady as the streaks fade with distance.
      Col lav =
          Mix(Hex(0x3e2a6e), Hex(0xb08ad8), light) * (1 - 0.35 * detail + 0.7 * detail * spikes);
      lav = Mix(lav, Hex(0xf0a0a0), 0.15 * light);
      Col soil = Mix(Hex(0x5a4a3a), Hex(0x8a7a4a), Fbm(wx * 20, z * 20, 3, 1105));
      // The distance to the row's edge is turned into ground units with rowW * 0.5, because across
      // covers 2 units per row, and then divided by foot for a soft edge. Far off, the next line
      // replaces this with a fixed 0.8, the share of each row that is planted, so near and far
      // fields match in tone.
      const double rowCover = Clamp01((0.8 - std::fabs(across)) * rowW * 0.5 / foot + 0.5);
      Col field = Mix(soil, lav, Mix(0.8, rowCover, detail));
      field = Mix(field, Hex(0xd0a0b0), 0.6 * Clamp01(1 - (Y - hz) * 10));
      c = Over(c, field, Below(Y, hz + 0.002));
    }
    return Finish(c, X, Y, 0.25);
  });
  return img;
}

// 12. Red rock buttes in a desert valley, a road running towards them.
Image SceneMesas() {
  const double hz = 0.6, vpX = 0.72;
  // A butte has its flat top at height top, is halfTop wide on each side of cx there, and widens
  // downwards by slope. Haze fades it towards the air colour. The drawing uses seed to seed + 4
  // for its separate noises.
  struct Butte {
    double cx, halfTop, top, slope;
    double haze;
    std::uint32_t seed;
  };
  const Butte buttes[] = {{0.32, 0.14, 0.36, 0.35, 0.35, 1201},
                          {1.12, 0.1, 0.3, 0.3, 0.3, 1202},
                          {0.78, 0.05, 0.44, 0.5, 0.55, 1203},
                          {0.05, 0.05, 0.47, 0.6, 0.6, 1204}};
  CloudLook clouds;
  clouds.seed = 1205;
  clouds.cover = 0.7;
  clouds.scale = 1.7;
  clouds.stretch = 1.6;
  clouds.sunX = -0.3;
  clouds.sunY = 0.2;
  clouds.lit = Hex(0xfff0d8);
  clouds.shade = Hex(0x46506c);
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c = Gradient({{0.0, Hex(0x34486e)}, {0.6, Hex(0x7a8cae)}, {1.0, Hex(0xe0d2bc)}}, Y / hz);
    c = WithClouds(c, X, Y, hz, clouds);
    // Farthest first.
    const int order[] = {3, 2, 0, 1};
    // The indices run from the haziest butte (0.6) to the clearest (0.3). Each is painted over the
    // ones before it, so a new entry in buttes must also be placed in this list or it will not be
    // drawn.
    for (int k : order) {
      const Butte& b = buttes[k];
      const double top = b.top + 0.004 * (Fbm1(X * 40, 3, b.seed) - 0.5);
      // The margin of kPx above the top keeps the row of pixels that the soft edge covers in part.
      // The limit just under the horizon leaves an overlap for the sand to cover.
      if (Y < top - kPx || Y > hz + 0.01) continue;
      const double depth = Y - top;
      // Cliffs, then a talus slope widening to the foot.
      const double talus = SmoothStep(0.55, 1.0, depth / (hz - b.top)) * 0.18;
      // Half the width at this depth. Leaving out noise, the first butte has 0.14 at its top; at
      // its foot, 0.24 lower, the slope adds 0.24 * 0.35 * 0.3 = 0.025 and the talus 0.18, giving
      // about 0.345.
      const double half = b.halfTop + depth * b.slope * 0.3 + talus +
                          0.01 * (Fbm(X * 30, Y * 30, 3, b.seed + 1) - 0.5);
      const double dx = X - b.cx;
      const double cov = Cover((std::fabs(dx) - half) / kPx) * Below(Y, top);
      if (cov <= 0) continue;
      // Strata: bands of colour with a little wave; grooves from erosion.
      const double band = Y * 95 + 2.0 * Fbm(X * 6, Y * 6, 3, b.seed + 2);
      // Dropping the whole part of band repeats the five colours about 95 times per unit of
      // height. The last and first colours differ, so each repeat starts with a hard line, as
      // layered rock does.
      Col rock = Gradient({{0.0, Hex(0xb8532a)},
                           {0.3, Hex(0xd9793e)},
                           {0.5, Hex(0xe8a36a)},
                           {0.7, Hex(0xc4612e)},
                           {1.0, Hex(0x9a3f22)}},
                          band - std::floor(band));
      // The noise varies far faster across (260) than down (18), which draws it out into upright
      // grooves.
      const double grooves = Fbm(X * 260, Y * 18, 3, b.seed + 3);
      const double lit = dx < 0 ? 1.0 : 0.55;  // sun from the left
      const double edgeLight = SmoothStep(0.0, 0.02, half - std::fabs(dx));
      rock = rock * (lit * (0.75 + 0.35 * grooves) * (0.85 + 0.15 * edgeLight));
      if (talus > 0.001)
        rock = Mix(rock, Hex(0xb06a40) * (0.8 + 0.3 * Noise(X * 400, Y * 400, b.seed + 4)),
                   SmoothStep(0.0, 0.05, talus));
      rock = Mix(rock, Hex(0xc8b8c0), b.haze * 0.6);
      c = Over(c, rock, cov);
    }
    if (Y > hz) {
      const double z = 1 / (Y - hz);
      const double wx = (X - vpX) * z;
      Col sand = Mix(Hex(0xa8532e), Hex(0xd8905a), Fbm(wx * 1.2, z * 2.5, 5, 1206));
      sand = sand * (0.9 + 0.15 * Noise(X * 500, Y * 500, 1207));
      // Scrub: small dark bushes that shrink with distance.
      const Cell bush = Voronoi(wx * 5, z * 9, 1208, 0.9);
      // The choice hangs on the cell's id, so all pixels of a cell agree on whether it holds a
      // bush, whatever order they are rendered in. About four cells in ten pass. A different hash
      // seed sets the size, so size does not follow from the first draw.
      if (HashUnit(static_cast<std::int32_t>(bush.id), 0, 1209) < 0.4) {
        const double size = 0.18 + 0.12 * HashUnit(static_cast<std::int32_t>(bush.id), 1, 1210);
        // The edge softens in step with z because a pixel spans more ground farther away. The
        // second factor holds at 1 up to z = 12 and reaches 0 at z = 24, so distant bushes fade
        // out before they become speckle.
        const double cov = Clamp01((size - bush.f1) / (0.02 * z) + 0.5) * Clamp01(2 - z / 12);
        sand = Mix(sand, Mix(Hex(0x3a4a22), Hex(0x6a7a3a), Noise(X * 300, Y * 300, 1211)), cov);
      }
      // The road, with its centre line.
      const double road = Cover((std::fabs(wx) - 0.32) / (z * kPx));
      Col asphalt = Mix(Hex(0x3a3434), Hex(0x5a5250), Noise(X * 600, Y * 600, 1212));
      // Dashes are spaced evenly in depth, one every 1 / 0.9 units of z with half of it painted.
      // The perspective then shortens them towards the horizon.
      const bool dash = std::fmod(z * 0.9, 1.0) < 0.5;
      // The edge width is z * kPx, the ground covered by one pixel at this distance. Dividing by
      // kPx alone would leave the far part of the line jagged.
      const double line = dash ? Cover((std::fabs(wx) - 0.012) / (z * kPx)) : 0;
      asphalt = Mix(asphalt, Hex(0xe8c04a), line);
      sand = Mix(sand, asphalt, road);
      sand = Mix(sand, Hex(0xd8b8a8), 0.5 * Clamp01(1 - (Y - hz) * 12));
      c = Over(c, sand, Below(Y, hz));
    }
    return Finish(c, X, Y, 0.2);
  });
  return img;
}

// 13. A snowy forest at sunrise: frosted pines, long blue shadows.
Image SceneWinterForest() {
  const double hz = 0.56;
  const double sunX = 0.3, sunY = 0.5;
  PineStand far, near;
  // One generator feeds both loops in turn, so adding a draw or changing a count moves the trees
  // placed after it. Changing the far loop also changes the near trees.
  Rng rng(1301);
  for (int i = 0; i < 120; ++i) {
    const double x = rng.Range(-0.05, kAspect + 0.05);
    const double h = rng.Range(0.05, 0.11);
    far.Add({x, hz + rng.Range(-0.01, 0.02), h, h * 0.25, Hex(0x7a7a98), 0.7,
             static_cast<std::uint32_t>(i)});
  }
  for (int i = 0; i < 14; ++i) {
    double x = rng.Range(-0.05, kAspect + 0.05);
    // This keeps a gap open in the foreground. A tree between 0.37 and 0.73 moves right by 0.4, so
    // 0.5 becomes 0.9, and the moved trees land between 0.77 and 1.13, clear of the gap.
    if (std::fabs(x - 0.55) < 0.18) x += 0.4;
    const double base = rng.Range(0.66, 1.02);
    // The height grows with the distance of the foot below 0.5, which makes nearer trees taller. A
    // foot at 0.66 gives 0.16 to 0.256, a foot at 1.02 gives 0.52 to 0.832.
    const double h = (base - 0.5) * rng.Range(1.0, 1.6);
    near.Add({x, base, h, h * 0.23, Hex(0x1f3a2a), 1.0, static_cast<std::uint32_t>(1000 + i)});
  }
  // Both stands are completed after their last tree is added and before any pixel is shaded. Far
  // trees are shaded before the snow, which hides their feet, and near ones after it, so they
  // stand in front.
  far.Finish();
  near.Finish();
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c = Gradient(
        {{0.0, Hex(0x5a72b0)}, {0.5, Hex(0xc99ab0)}, {0.85, Hex(0xf6c09a)}, {1.0, Hex(0xffe0b0)}},
        Y / hz);
    c = Glow(c, X, Y, sunX, sunY, 0.22, Hex(0xffe2b0), 1.0);
    CloudLook wisps;
    wisps.seed = 1302;
    wisps.cover = 0.28;
    wisps.stretch = 3;
    wisps.lit = Hex(0xffd8c0);
    wisps.shade = Hex(0xa890b0);
    wisps.sunX = sunX;
    wisps.sunY = sunY;
    c = WithClouds(c, X, Y, hz, wisps);
    {
      const double dx = X - sunX, dy = Y - sunY;
      c = Over(c, Hex(0xfff8e8), Cover((std::sqrt(dx * dx + dy * dy) - 0.028) / kPx));
    }
    c = far.Shade(c, X, Y);
    if (Y > hz) {
      // The added 0.02 caps z at 50, so the drift pattern does not shrink without limit at the
      // horizon.
      const double z = 1 / (Y - hz + 0.02);
      const double wx = (X - 0.66) * z;
      const double drift = Fbm(wx * 0.8, z * 1.6, 5, 1303);
      // The slope of the drift, from a second sample 0.05 to the side. It serves as lighting:
      // ground rising one way turns warm and bright, the other way blue. Both samples need the
      // same seed, octaves and scales, or the difference is mere noise.
      const double dd = Fbm(wx * 0.8 + 0.05, z * 1.6, 5, 1303) - drift;
      Col snow = Mix(Hex(0xb8c4e8), Hex(0xfff4ec), Clamp01(0.6 + dd * 14 + (drift - 0.5) * 0.6));
      // Long shadows of the trees, radiating from the low sun.
      const double ang = std::atan2(X - sunX, Y - sunY);
      // The angle around the sun is the same all along a ray from it, so noise taken from the
      // angle alone gives straight streaks fanning out from the sun. The second factor fades them
      // in over the first 0.06 below the horizon.
      const double shadow =
          SmoothStep(0.5, 0.62, Fbm1(ang * 14, 4, 1304)) * SmoothStep(hz, hz + 0.06, Y);
      snow = Mix(snow, Hex(0x7f8fd0) * 0.95, shadow * 0.6);
      // Glints.
      const double glint =
          HashUnit(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), 1305);
      // If the hash is evenly spread, about one pixel in 250 sparkles. It is taken from the whole
      // pixel coordinates, so the glints stay the same from one rendering to the next.
      if (glint > 0.996) snow = Screen(snow, Col{1, 1, 1} * 0.8);
      c = Over(c, snow, Below(Y, hz + 0.005 + 0.01 * Fbm1(X * 6, 3, 1306)));
    }
    c = near.Shade(c, X, Y);
    return Finish(c, X, Y, 0.2);
  });
  return img;
}

// 14. Rolling hills of fields in Tuscany, cypresses along a lane, a farmhouse.
Image SceneTuscany() {
  // The hills are listed from far to near and drawn in that order, each over the last, with haze
  // falling to 0. Base, amp, freq and seed go straight to RidgeLine, and the farmhouse below
  // repeats the third row's values.
  struct Hill {
    double base, amp, freq;
    std::uint32_t seed;
    double haze;
  };
  const Hill hills[] = {{0.47, 0.06, 1.6, 1401, 0.7},
                        {0.55, 0.08, 1.3, 1402, 0.5},
                        {0.66, 0.1, 1.1, 1403, 0.3},
                        {0.8, 0.12, 0.9, 1404, 0.12},
                        {1.0, 0.16, 0.7, 1405, 0.0}};
  const Col fields[] = {Hex(0xd9b65a), Hex(0x7a9a3a), Hex(0x9a9a4a), Hex(0xa87a4a),
                        Hex(0xa8c060), Hex(0xc8a050), Hex(0x5a8a3a)};
  struct Cypress {
    double x, base, h;
  };
  std::vector<Cypress> cypresses;
  for (int i = 0; i < 9; ++i) {
    const double t = i / 8.0;
    // From the first tree to the ninth the foot drops from 0.74 to 0.84 and the height grows from
    // 0.1 to 0.19, so the lane seems to approach. The sine keeps the trees off a straight line.
    // Later trees are nearer and are painted over earlier ones.
    cypresses.push_back({0.55 + 0.45 * t + 0.02 * std::sin(t * 9), 0.74 + 0.1 * t, 0.1 + 0.09 * t});
  }
  CloudLook clouds;
  clouds.seed = 1406;
  clouds.cover = 0.58;
  clouds.scale = 1.6;
  clouds.lit = Hex(0xfffaf0);
  clouds.shade = Hex(0xb4b6c4);
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c = Gradient({{0.0, Hex(0x7aa6d6)}, {0.7, Hex(0xd4e2ea)}, {1.0, Hex(0xf6ead2)}}, Y / 0.47);
    c = WithClouds(c, X, Y, 0.47, clouds);
    int idx = 0;
    for (const Hill& h : hills) {
      const double top = RidgeLine(X, h.base, h.amp, h.freq, h.seed, false, 4);
      // This must come before the skip, so that idx stays the hill's number from 1 to 5 even when
      // a hill is not visible at this pixel.
      ++idx;
      if (Y < top - kPx) continue;
      const double depth = Y - top;
      const double scale = 2.5 + idx * 1.2;
      // Depth is measured from the ridge, so the fields follow the shape of the hill. The factor
      // 3.5 squeezes the cells in height, giving wide flat fields as seen at a low angle.
      const Cell cell = Voronoi(X * scale, (depth + h.base) * scale * 3.5, h.seed + 7, 0.95);
      // The hill number shifts the choice, and the 7 must match the number of colours in fields.
      Col f = fields[(cell.id + static_cast<std::uint32_t>(idx)) % 7];
      // Furrows in each field, their direction set by the field.
      const double dir = HashUnit(static_cast<std::int32_t>(cell.id), 0, 1407) * kPi;
      const double furrow =
          std::sin((X * std::cos(dir) + depth * 3.5 * std::sin(dir)) * (120 + idx * 60));
      // Furrows change the brightness by up to 8 percent on the nearest hill and, with haze at
      // 0.7, by 2.4 percent on the farthest, where they would be too fine to see.
      f = f * (0.9 + 0.08 * furrow * (1 - h.haze));
      f = f * (0.85 + 0.25 * Fbm(X * 200, Y * 200, 2, h.seed + 8));
      f = Mix(f * 0.75, f, SmoothStep(0.0, 0.05, cell.f2 - cell.f1));  // hedges between fields
      // Shading of the hill: brighter on its upper part.
      const double slope =
          (RidgeLine(X + 0.01, h.base, h.amp, h.freq, h.seed, false, 4) - top) / 0.01;
      // Slope comes from two points of the ridge 0.01 apart. Y grows downwards, so a negative
      // slope means the ground rises to the right. That side gains up to 35 percent and the other
      // loses up to 20.
      f = f * (1.12 - 0.4 * SmoothStep(0, 0.16, depth)) *
          (1 + 0.35 * Clamp01(-slope) - 0.2 * Clamp01(slope));
      f = Mix(f, Hex(0xd8dce0), h.haze);
      c = Over(c, f, Below(Y, top));
      // Mist in the valley behind the next hill.
      c = Mix(c, Hex(0xf0ece4), 0.35 * SmoothStep(0.04, 0.12, depth) * (1 - idx / 5.0));
    }
    // Farmhouse on the third hill.
    {
      // The constants repeat the third row of hills, so a change there must be made here too or
      // the house will float or sink. The added 0.01 sets its foot a little into the ground.
      const double hx = 0.3, hy = RidgeLine(0.3, 0.66, 0.1, 1.1, 1403, false, 4) + 0.01;
      const bool wall = X > hx - 0.035 && X < hx + 0.035 && Y > hy - 0.035 && Y < hy;
      const double roofY = hy - 0.035 - (0.035 - std::fabs(X - hx)) * 0.3;
      const bool roof = X > hx - 0.04 && X < hx + 0.04 && Y > roofY - 0.006 && Y <= hy - 0.035;
      if (wall)
        c = Mix(Hex(0xe0c8a0), Hex(0xb89870), X > hx ? 0.6 : 0.0) *
            (0.9 + 0.1 * Noise(X * 500, Y * 500, 1408));
      // The offset is scaled so that windows have their centres 0.02 apart, the first 0.01 in from
      // the left wall, and are 0.006 wide. Being inside the wall also keeps the argument of fmod
      // from going negative.
      if (wall && std::fabs(std::fmod((X - hx + 0.035) * 100, 2.0) - 1) < 0.3 && Y > hy - 0.028 &&
          Y < hy - 0.015)
        c = Hex(0x4a3a2a);
      if (roof) c = Hex(0xa84a2a) * (0.85 + 0.2 * Noise(X * 400, Y * 100, 1409));
    }
    // The lane and its cypresses.
    for (const Cypress& cy : cypresses) {
      const double raw = (cy.base - Y) / cy.h;
      if (raw <= 0 || raw >= 1) continue;
      const double t = raw;
      // A spindle outline: the sine is fed 0.08 at the foot and 0.98 at the tip, so the foot keeps
      // some width while the top is nearly a point. The last factor scales it by height, and is 1
      // for the tallest tree at 0.19.
      const double half =
          0.014 * std::pow(std::sin(kPi * Clamp01(t * 0.9 + 0.08)), 0.8) * (cy.h / 0.19);
      const double edge = half * (0.9 + 0.2 * Noise(Y * 300, cy.x * 10, 1410));
      const double cov = Cover((std::fabs(X - cy.x) - edge) / kPx) * (t > 0 ? 1 : 0);
      if (cov <= 0) continue;
      const double across = (X - cy.x) / std::max(half, 1e-6);
      Col col = Mix(Hex(0x1a2a14), Hex(0x4a6a2a), Clamp01(0.6 - across * 0.5)) *
                (0.8 + 0.3 * Fbm(X * 300, Y * 200, 2, 1411));
      c = Over(c, col, cov);
    }
    return Finish(c, X, Y, 0.2);
  });
  return img;
}

// 15. A sunflower close up against the summer sky and a blur of leaves.
Image SceneSunflower() {
  // Disk is the radius of the seed head and petal the basic length of the petals beyond it. Blur
  // widens the soft edges, and 0 falls back to one pixel. Spin turns the petals. The blurred
  // flower comes first, so that the sharp one is painted over it.
  struct Flower {
    double cx, cy, disk, petal;
    double blur;
    double spin;
  };
  const Flower flowers[] = {{0.22, 0.2, 0.06, 0.13, 0.012, 0.3}, {0.8, 0.5, 0.14, 0.31, 0.0, 0.0}};
  struct Bokeh {
    double x, y, r;
    Col c;
  };
  std::vector<Bokeh> bokeh;
  Rng rng(1501);
  for (int i = 0; i < 40; ++i) {
    // The height is drawn on its own first because the colour depends on it: greens below 0.6,
    // pale sky tones above. The values in the braces are then evaluated from left to right, which
    // keeps the order of the draws, and so the picture, fixed.
    const double y = rng.Range(0.3, 1.05);
    bokeh.push_back({rng.Range(0, kAspect), y, rng.Range(0.02, 0.07),
                     y > 0.6 ? Mix(Hex(0x9ad04a), Hex(0xe8f0a0), rng.Unit())
                             : Mix(Hex(0xd8ecff), Hex(0xfff2b0), rng.Unit())});
  }
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c = Gradient(
        {{0.0, Hex(0x1a4aa6)}, {0.45, Hex(0x6aa8e4)}, {0.62, Hex(0x8ab858)}, {1.0, Hex(0x2f5a1f)}},
        Y);
    c = c * (0.85 + 0.3 * Fbm(X * 3, Y * 3, 4, 1502));
    for (const Bokeh& b : bokeh) {
      const double d = std::sqrt((X - b.x) * (X - b.x) + (Y - b.y) * (Y - b.y));
      // With the larger edge given first, the step falls as d grows: full inside 85 percent of the
      // radius and 0 at the rim. Screening at low strength lets overlapping discs add up softly.
      c = Screen(c, b.c * (0.18 * SmoothStep(b.r, b.r * 0.85, d)));
    }
    // Big leaves, a little out of focus.
    {
      const double lx = X - 0.2, ly = Y - 0.95;
      const double ang = 0.5;
      // Turns the point into the leaf's own axes, u along it and v across, tilted by 0.5 radians.
      // The outline is then a plain ellipse, 0.42 by 0.14 from its centre.
      const double u = lx * std::cos(ang) + ly * std::sin(ang),
                   v = -lx * std::sin(ang) + ly * std::cos(ang);
      const double leafHalf = 0.14 * std::sqrt(Clamp01(1 - std::pow(u / 0.42, 2)));
      const double cov = SmoothStep(0.01, -0.01, std::fabs(v) - leafHalf);
      // The first term is the midrib along v = 0. The second gives side veins 1/12 apart in u at
      // half strength; using the absolute value of v slants them alike on both sides, so they meet
      // at the midrib.
      const double vein =
          std::exp(-std::pow(v / 0.004, 2)) +
          0.5 * std::exp(-std::pow(std::fmod(std::fabs(u * 12 - std::fabs(v) * 10), 1.0) * 0.3, 2) *
                         400);
      Col leaf = Mix(Hex(0x2a5a1a), Hex(0x6a9a2a), Clamp01(0.5 - v * 3)) * (1 + 0.12 * vein);
      c = Over(c, leaf, cov);
    }
    // The stem of the big flower.
    {
      // At Y = 0.5 the stem is at 0.8, the centre of the big flower, and it leans to 0.84 at Y =
      // 1. It has to follow that flower if it moves. Being drawn earlier, its upper end vanishes
      // under the seed head.
      const double sx = 0.8 + (Y - 0.5) * 0.08;
      const double cov = Cover((std::fabs(X - sx) - 0.018) / kPx) * (Y > 0.5 ? 1 : 0);
      c = Over(c, Mix(Hex(0x3a6a1a), Hex(0x7aa03a), Clamp01(0.5 - (X - sx) * 25)), cov);
    }
    for (const Flower& f : flowers) {
      const double dx = X - f.cx, dy = Y - f.cy;
      const double r = std::sqrt(dx * dx + dy * dy);
      // Skips pixels no petal can reach. For the big flower the longest petal ends at 0.112 + 0.31
      // * 1.1 = 0.453 and the limit is 0.47. Longer petals would need a wider limit, or their tips
      // would be cut off.
      if (r > f.disk + f.petal + 0.02) continue;
      const double theta = std::atan2(dy, dx);
      const double soft = std::max(f.blur, kPx);
      // Two rings of petals.
      for (int ring = 1; ring >= 0; --ring) {
        const int n = 21;
        // Ring 1 is drawn first and turned by half a petal, so its petals show in the gaps of ring
        // 0, which lies over it.
        const double off = ring * kPi / n + f.spin;
        // Finds the petal whose axis is nearest, so one petal per ring is worked out instead of
        // 21. The step is about 0.299 radians: an angle of 0.5 gives floor(1.67 + 0.5) = 2, and
        // dth is 0.5 - 0.598 = -0.098 from that axis.
        const double k = std::floor((theta - off) / (2 * kPi / n) + 0.5);
        const double dth = theta - off - k * (2 * kPi / n);
        const double len = f.petal *
                           (0.85 + 0.25 * HashUnit(static_cast<std::int32_t>(k), ring, 1503)) *
                           (ring ? 0.92 : 1.0);
        // Petals start at 80 percent of the disk's radius, which hides their narrow roots under
        // the seed head.
        const double t = (r - f.disk * 0.8) / len;
        if (t < 0 || t > 1.05) continue;
        const double halfW = f.petal * 0.14 * std::pow(std::sin(kPi * Clamp01(t)), 0.6) + 0.002;
        // Angle times radius is a length along the arc, which can be compared with the half width
        // in scene units. Using the angle alone would make petals spread like wedges.
        const double across = dth * r;
        const double cov = SmoothStep(soft, -soft, std::fabs(across) - halfW);
        if (cov <= 0) continue;
        const double streak =
            Fbm(across * 300 / (f.petal / 0.3), t * 6, 3, 1504 + static_cast<std::uint32_t>(ring));
        Col petal = Mix(Hex(0xe88a0a), Hex(0xffd21a),
                        Clamp01(0.35 + 0.6 * (1 - std::fabs(across) / halfW) * (1 - t * 0.3) +
                                (streak - 0.5) * 0.5));
        if (ring == 1) petal = petal * 0.85;
        c = Over(c, petal, cov);
      }
      // The disk: spirals of seeds.
      const double diskCov = SmoothStep(soft, -soft, r - f.disk);
      if (diskCov > 0) {
        // The log of the radius makes the two sine patterns into spirals that wind in opposite
        // directions, 21 one way and 34 the other. Both counts are whole, so the pattern closes
        // without a seam where theta jumps from pi to -pi. The lower limit on r avoids the log of
        // 0 at the centre.
        const double lr = std::log(std::max(r, 1e-4) / f.disk);
        const double s1 = std::sin(theta * 21 + lr * 21 / 0.42);
        const double s2 = std::sin(theta * 34 - lr * 34 / 0.62);
        // A seed is bright where both sines have the same sign and dark where they differ:
        // products of 1, 0 and -1 give 1, 0.5 and 0. This makes a lattice of small diamonds.
        const double seeds = Clamp01((s1 * s2 + 1) * 0.5);
        const double rr = r / f.disk;
        Col disk = Gradient({{0.0, Hex(0x5a6a1a)},
                             {0.25, Hex(0x3a2a0a)},
                             {0.85, Hex(0x2a1806)},
                             {1.0, Hex(0x6a3a0a)}},
                            rr);
        disk = disk * (0.6 + 0.8 * seeds) * (1.05 - 0.2 * rr * (dx + dy > 0 ? 1 : 0));
        if (f.blur > 0) disk = Mix(disk, Hex(0x3a2a0a), 0.5);
        c = Over(c, disk, diskCov);
      }
    }
    return Finish(c, X, Y, 0.28);
  });
  return img;
}

namespace {

// A straight piece from a to b that tapers from w0 to w1. These are full widths, which the drawing
// halves before comparing them with the distance from the axis.
struct Branch {
  double ax, ay, bx, by, w0, w1;
  int depth;
};

void GrowBranch(std::vector<Branch>& out, Rng& rng, double x, double y, double ang, double len,
                double w, int depth) {
  if (depth > 5 || len < 0.02) return;
  const double bx = x + std::cos(ang) * len, by = y + std::sin(ang) * len;
  out.push_back({x, y, bx, by, w, w * 0.7, depth});
  const int kids = depth < 2 ? 2 : 3;
  for (int i = 0; i < kids; ++i) {
    const double a = ang + rng.Range(-0.6, 0.6) + (depth == 0 ? (i == 0 ? -0.3 : 0.3) : 0);
    GrowBranch(out, rng, bx, by, a, len * rng.Range(0.6, 0.8), w * 0.68, depth + 1);
  }
}

}  // namespace

// 16. Cherry blossom branches against a spring sky.
Image SceneBlossom() {
  std::vector<Branch> branches;
  struct Blossom {
    double x, y, r, rot;
    Col colour;
  };
  std::vector<Blossom> blossoms;
  Rng rng(1601);
  auto addBlossoms = [&](double x, double y, int n, double spread) {
    for (int i = 0; i < n; ++i) {
      // The distance is drawn evenly, not by area, so blossoms crowd towards the middle of a
      // cluster and thin out at its rim.
      const double ang = rng.Range(0, 2 * kPi), dist = rng.Range(0, spread);
      blossoms.push_back({x + std::cos(ang) * dist, y + std::sin(ang) * dist,
                          rng.Range(0.012, 0.02), rng.Range(0, 2 * kPi),
                          Mix(Hex(0xfbe0ea), Hex(0xf29abf), rng.Unit())});
    }
  };
  // A main bough with twigs on both sides; blossoms along the twigs and in clusters at their tips.
  auto bough = [&](double x0, double y0, double x1, double y1, double w0, double w1, double bend,
                   int twigs) {
    constexpr int kSeg = 14;
    double px = x0, py = y0;
    for (int i = 1; i <= kSeg; ++i) {
      const double t = static_cast<double>(i) / kSeg;
      // The sine bends the bough and is 0 at both ends, so those stay put. The shift is along
      // (-(y1 - y0), x1 - x0), the chord turned by a right angle. For the first bough it moves the
      // middle from (0.665, 0.49) to about (0.711, 0.604) before the jitter.
      const double nx = Mix(x0, x1, t) + bend * std::sin(kPi * t) * -(y1 - y0);
      const double ny =
          Mix(y0, y1, t) + bend * std::sin(kPi * t) * (x1 - x0) + 0.015 * (rng.Unit() - 0.5);
      // Each piece starts where the last one ended and takes its width from the same line of
      // taper, so the bough has no gaps or steps.
      branches.push_back({px, py, nx, ny, Mix(w0, w1, t - 1.0 / kSeg), Mix(w0, w1, t), 0});
      px = nx;
      py = ny;
    }
    for (int k = 0; k < twigs; ++k) {
      const double t = rng.Range(0.15, 1.0);
      const Branch& seg =
          branches[branches.size() - kSeg +
                   static_cast<std::size_t>(std::min(kSeg - 1, static_cast<int>(t * kSeg)))];
      const double dir =
          std::atan2(seg.by - seg.ay, seg.bx - seg.ax) + (k % 2 ? 1 : -1) * rng.Range(0.5, 1.1);
      const double len = rng.Range(0.07, 0.17) * (1.2 - 0.5 * t);
      const double tx = seg.ax + std::cos(dir) * len, ty = seg.ay + std::sin(dir) * len;
      branches.push_back({seg.ax, seg.ay, tx, ty, seg.w1 * 0.45, 0.003, 1});
      for (int j = 0; j < 4; ++j) {
        const double u = rng.Range(0.3, 1.0);
        addBlossoms(Mix(seg.ax, tx, u), Mix(seg.ay, ty, u), 2, 0.012);
      }
      addBlossoms(tx, ty, 5, 0.025);
      if (rng.Unit() < 0.6) {
        const double d2 = dir + rng.Range(-0.7, 0.7);
        const double mx = Mix(seg.ax, tx, 0.55), my = Mix(seg.ay, ty, 0.55);
        const double ex = mx + std::cos(d2) * len * 0.5, ey = my + std::sin(d2) * len * 0.5;
        branches.push_back({mx, my, ex, ey, 0.004, 0.002, 2});
        addBlossoms(ex, ey, 4, 0.018);
      }
    }
  };
  // The three boughs draw from one generator and are painted in the order they are stored.
  // Changing or reordering a call alters the later boughs as well as what lies in front.
  bough(-0.05, 0.78, 1.38, 0.2, 0.045, 0.012, 0.08, 34);
  bough(0.9, -0.03, 0.45, 0.3, 0.022, 0.006, -0.1, 10);
  bough(1.38, 0.85, 0.95, 0.62, 0.02, 0.006, 0.1, 8);
  // Buckets for the blossoms so that each pixel looks at only a few.
  constexpr int kGrid = 40;
  std::vector<std::vector<int>> grid(kGrid * kGrid);
  for (int i = 0; i < static_cast<int>(blossoms.size()); ++i) {
    const Blossom& b = blossoms[static_cast<std::size_t>(i)];
    // A blossom is listed in each cell that its bounding square touches, so one that crosses a
    // border is not cut off there. Indices go in rising order, which keeps the same blossom on top
    // in neighbouring cells.
    for (int gy = static_cast<int>((b.y - b.r) * kGrid);
         gy <= static_cast<int>((b.y + b.r) * kGrid); ++gy)
      for (int gx = static_cast<int>((b.x - b.r) / kAspect * kGrid);
           gx <= static_cast<int>((b.x + b.r) / kAspect * kGrid); ++gx)
        if (gx >= 0 && gy >= 0 && gx < kGrid && gy < kGrid)
          grid[static_cast<std::size_t>(gy * kGrid + gx)].push_back(i);
  }
  CloudLook clouds;
  clouds.seed = 1602;
  clouds.cover = 0.35;
  clouds.scale = 2.4;
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c = Gradient({{0.0, Hex(0x3c7fd0)}, {0.7, Hex(0x9cc8ef)}, {1.0, Hex(0xd9ecf8)}}, Y);
    c = WithClouds(c, X, Y, 1.15, clouds);
    // Blurred blossom trees far behind.
    const double far = Fbm(X * 6, Y * 6, 5, 1603) + (Y - 0.8) * 1.5;
    // The noise is raised by 1.5 per unit of height, so the trees gather at the bottom. At Y = 1
    // it gains 0.3; at Y = 0.4 it loses 0.6 and would have to exceed 1.05 to show.
    c = Mix(c, Mix(Hex(0xf2c4d8), Hex(0xe8a0c0), Fbm(X * 20, Y * 20, 2, 1604)),
            SmoothStep(0.45, 0.6, far) * 0.85);
    for (const Branch& b : branches) {
      // A cheap box test before the costlier distance. The margin is the full width, twice what
      // the branch needs, which leaves room for the soft edge.
      const double reach = std::max(b.w0, b.w1);
      if (X < std::min(b.ax, b.bx) - reach || X > std::max(b.ax, b.bx) + reach ||
          Y < std::min(b.ay, b.by) - reach || Y > std::max(b.ay, b.by) + reach)
        continue;
      const double d = SegmentDistance(X, Y, b.ax, b.ay, b.bx, b.by);
      const double len2 = (b.bx - b.ax) * (b.bx - b.ax) + (b.by - b.ay) * (b.by - b.ay);
      // The position along the piece, 0 at a and 1 at b, found by projection and used to look up
      // the width there. The two ends must differ, or len2 is 0.
      const double t = Clamp01(((X - b.ax) * (b.bx - b.ax) + (Y - b.ay) * (b.by - b.ay)) / len2);
      const double w = Mix(b.w0, b.w1, t) * 0.5;
      const double cov = Cover((d - w) / kPx);
      if (cov <= 0) continue;
      const double bark = Fbm(X * 300, Y * 120, 3, 1605);
      // The cross product over the length is the signed distance from the axis. Divided by the
      // half width it runs from about -1 to 1 across the branch and darkens one flank, which makes
      // it look round.
      const double side = ((X - b.ax) * (b.by - b.ay) - (Y - b.ay) * (b.bx - b.ax)) /
                          std::sqrt(len2) / std::max(w, 1e-6);
      c = Over(c, Mix(Hex(0x2a1a16), Hex(0x7a5a48), Clamp01(bark * 0.6 + 0.45 - side * 0.35)), cov);
    }
    // This must be the same mapping from scene to cell as the one that filled the grid, or
    // blossoms would be looked up in the wrong cell.
    const int gx = static_cast<int>(X / kAspect * kGrid), gy = static_cast<int>(Y * kGrid);
    if (gx >= 0 && gy >= 0 && gx < kGrid && gy < kGrid) {
      for (int i : grid[static_cast<std::size_t>(gy * kGrid + gx)]) {
        const Blossom& b = blossoms[static_cast<std::size_t>(i)];
        const double dx = X - b.x, dy = Y - b.y;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r > b.r + kPx) continue;
        const double th = std::atan2(dy, dx) + b.rot;
        // The absolute cosine of 2.5 times the angle has five peaks per turn, one for each petal,
        // and meets itself without a seam at pi. A blossom of radius 0.02 has its notches at
        // 0.0144 and its petal tips at 0.02.
        const double petal = b.r * (0.72 + 0.28 * std::fabs(std::cos(th * 2.5)));
        const double cov = Cover((r - petal) / kPx);
        Col col = b.colour * (0.9 + 0.15 * (1 - r / b.r));
        col = Mix(Hex(0xc2407a), col, SmoothStep(0.15, 0.4, r / b.r));  // the centre
        // Stamens: a few dots around the centre.
        const double st = std::fabs(std::sin(th * 6)) * SmoothStep(0.25, 0.35, r / b.r) *
                          SmoothStep(0.45, 0.35, r / b.r);
        // The stamens are 12 spots from the sine, held to a thin ring that starts at 0.25 of the
        // radius, is strongest at 0.35 and ends at 0.45.
        col = Mix(col, Hex(0xf5d76a), st * 0.7);
        c = Over(c, col, cov);
      }
    }
    // Falling petals.
    const Cell fall = Voronoi(X * 22, Y * 22, 1606, 0.9);
    // About one cell in eight holds a petal. The distance f1 is in cell units, so it is multiplied
    // by 1/22, the cell size, before it is turned into pixels.
    if (HashUnit(static_cast<std::int32_t>(fall.id), 0, 1607) < 0.12)
      c = Over(c, Hex(0xfbd8e6), Cover((fall.f1 - 0.08) * (1.0 / 22) / kPx));
    return Finish(c, X, Y, 0.18);
  });
  return img;
}

// 17. A lighthouse on a green cliff above a rough blue sea.
Image SceneLighthouse() {
  const double hz = 0.47;
  // The foot has the larger number because Y grows downwards. At X = 1 the cliff top lies between
  // 0.36 and 0.37, so the tower stands on it; moving lhX or the cliff means matching lhBase again.
  const double lhX = 1.0, lhBase = 0.37, lhTop = 0.12;
  CloudLook clouds;
  clouds.seed = 1701;
  clouds.cover = 0.6;
  clouds.lit = Hex(0xffe6c4);
  clouds.shade = Hex(0x5a6a88);
  clouds.scale = 2.4;
  clouds.sunX = -0.2;
  clouds.sunY = -0.2;
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c;
    if (Y < hz) {
      c = Gradient({{0.0, Hex(0x2a5a9a)}, {0.7, Hex(0x6a9acc)}, {1.0, Hex(0xc0d8ea)}}, Y / hz);
      c = WithClouds(c, X, Y, hz, clouds);
    } else {
      const double z = 1 / (Y - hz);
      const double wx = (X - 0.4) * z;
      const double waves = Fbm(wx * 0.9, z * 3.2, 5, 1702);
      Col sea = Mix(Hex(0x0a3a6a), Hex(0x1f6a9a), waves);
      sea = Mix(sea, Hex(0x8ab8d8), 0.5 * Clamp01(1 - (Y - hz) * 8));
      // The threshold leaves just the peaks of the noise as foam. The last factor is full up to z
      // = 20, which is 0.05 below the horizon, and 0 from z = 60, so far water is free of white
      // specks.
      const double caps =
          SmoothStep(0.66, 0.75, Fbm(wx * 2.2, z * 7, 4, 1703)) * Clamp01(1.5 - z / 40);
      sea = Mix(sea, Hex(0xeef6fa), caps * 0.85);
      c = sea;
    }
    // The cliff on the right, grass on top, surf at its foot.
    const double cliffEdge = 0.72 + 0.1 * (Y - 0.35) + 0.03 * Fbm1(Y * 12, 4, 1704);
    const double cliffTop = 0.36 + 0.05 * SmoothStep(1.33, 0.75, X) * 0 +
                            0.01 * Fbm1(X * 10, 3, 1705) + 0.05 * SmoothStep(0.95, 0.72, X);
    const double cliffFoot = 0.8 + 0.04 * Fbm1(X * 8, 3, 1706);
    if (X > cliffEdge - kPx && Y > cliffTop - kPx && Y < cliffFoot + 0.02) {
      const double strata = Fbm(X * 8, Y * 60, 4, 1707);
      const double crack = Ridged(X * 30, Y * 12, 4, 1708);
      Col rock = Mix(Hex(0x4a4038), Hex(0xa89a84), Clamp01(strata * 0.7 + crack * 0.4 - 0.1));
      rock = rock * (0.75 + 0.4 * SmoothStep(cliffEdge, cliffEdge + 0.15, X) * 0 +
                     0.3 * (1 - SmoothStep(cliffEdge, cliffEdge + 0.2, X)));
      const double grassDepth = 0.03 + 0.015 * Fbm1(X * 30, 3, 1709);
      const double grass = SmoothStep(cliffTop + grassDepth, cliffTop + grassDepth - 0.006, Y);
      Col green = Mix(Hex(0x3f7a2a), Hex(0x8ab84a), Fbm(X * 120, Y * 200, 3, 1710));
      rock = Mix(rock, green, grass);
      // Three soft edges multiplied together: the left side, the grassy top and the foot. A pixel
      // is covered in full where all three are.
      const double cov =
          Clamp01((X - cliffEdge) / kPx + 0.5) * Below(Y, cliffTop) * Above(Y, cliffFoot);
      c = Over(c, rock, cov);
      // Surf where the sea meets the rock.
      const double surf =
          std::exp(-std::pow((X - cliffEdge) / 0.03, 2)) * SmoothStep(0.55, 0.8, Y) +
          std::exp(-std::pow((Y - cliffFoot) / 0.015, 2)) *
              SmoothStep(cliffEdge, cliffEdge + 0.05, X);
      // Surf is strongest along the cliff's left edge, growing with depth from 0.55 to 0.8, and
      // along its foot. The noise breaks it into patches, and screening lightens the rock and
      // water instead of replacing them.
      c = Screen(c,
                 Col{1, 1, 1} * (surf * SmoothStep(0.4, 0.7, Fbm(X * 50, Y * 50, 4, 1711)) * 0.9));
    }
    // The lighthouse: a tapering white tower with red bands, gallery and lantern.
    if (std::fabs(X - lhX) < 0.06 && Y < lhBase + 0.01 && Y > lhTop - 0.08) {
      // The height up the tower, 0 at the foot and 1 under the gallery. The taper and the red
      // bands are both taken from it, so they follow if the tower is made taller.
      const double t = Clamp01((lhBase - Y) / (lhBase - lhTop));
      const double half = Mix(0.028, 0.018, t);
      const double cov = Cover((std::fabs(X - lhX) - half) / kPx) * Clamp01((Y - lhTop) / kPx) *
                         Clamp01((lhBase + 0.005 - Y) / kPx);
      const double across = (X - lhX) / half;
      // Brightest at across = -0.3, a little left of the middle, where it is 0.9. It falls to
      // about 0.68 at the left edge and 0.14 at the right, which rounds the tower.
      const double shade = Clamp01(0.9 - 0.45 * (across + 0.3) * (across + 0.3));
      // Four bands, each red in its upper 30 percent. At t = 1 the remainder is 0, so the very top
      // is white.
      const bool red = std::fmod(t * 4, 1.0) > 0.7;
      Col tower = (red ? Hex(0xc0302a) : Hex(0xf4f2ec)) * (0.5 + 0.55 * shade);
      c = Over(c, tower, cov);
      // Gallery, lantern room and dome.
      const double gallery =
          Cover((std::fabs(X - lhX) - 0.024) / kPx) * (Y > lhTop - 0.006 && Y < lhTop ? 1 : 0);
      c = Over(c, Hex(0x2a2a2a), gallery);
      const double lantern = Cover((std::fabs(X - lhX) - 0.013) / kPx) *
                             (Y > lhTop - 0.035 && Y <= lhTop - 0.006 ? 1 : 0);
      // Adding 100 keeps the argument of fmod positive: the tower is tested within 0.06 of its
      // axis, so the first term stays between -18 and 18.
      const double bars = std::fabs(std::fmod((X - lhX) * 300 + 100, 1.0) - 0.5) < 0.12 ? 0.5 : 1.0;
      c = Over(c, Mix(Hex(0x2a3a4a), Hex(0xffe9a0), 0.8 * bars), lantern);
      const double domeD =
          std::sqrt(std::pow((X - lhX) / 0.016, 2) + std::pow((Y - (lhTop - 0.035)) / 0.02, 2));
      // The dome is an ellipse whose outline is at domeD = 1, and 0.016 turns that scaled distance
      // back into scene units. The height test keeps the upper half, so the dome rests on the
      // lantern.
      c = Over(c, Hex(0xa02a22) * (0.7 + 0.4 * Clamp01(0.5 - (X - lhX) * 30)),
               Cover((domeD - 1) * 0.016 / kPx) * (Y < lhTop - 0.035 ? 1 : 0));
    }
    // Rocks in the sea at the lower left, washed by foam.
    const double rockTop = 0.86 + 0.08 * SmoothStep(0.0, 0.45, X) - 0.05 * Ridged1(X * 9, 4, 1712);
    if (X < 0.5 && Y > rockTop - kPx) {
      Col rock = Mix(Hex(0x2a2420), Hex(0x7a6a5a),
                     Clamp01(Ridged(X * 25, Y * 25, 4, 1713) - (Y - rockTop) * 3));
      // The rocks fade out between X = 0.45 and 0.48. The test above stops at 0.5, past the end of
      // the fade, so it leaves no visible cut.
      c = Over(c, rock, Below(Y, rockTop) * Clamp01((0.48 - X) / 0.03));
      c = Screen(c, Col{1, 1, 1} * (0.7 * std::exp(-std::pow((Y - rockTop) / 0.01, 2)) *
                                    SmoothStep(0.4, 0.65, Fbm(X * 60, Y * 60, 3, 1714))));
    }
    return Finish(c, X, Y, 0.18);
  });
  return img;
}

// 18. Layer upon layer of misty mountain ridges at dawn, a few birds.
Image SceneMistyRidges() {
  const double sunX = 0.45, sunY = 0.3;
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c = Gradient({{0.0, Hex(0xb8a8c8)}, {0.4, Hex(0xf2cfc0)}, {0.6, Hex(0xfbe4d0)}}, Y);
    c = Glow(c, X, Y, sunX, sunY, 0.2, Hex(0xfff0d8), 0.9);
    {
      const double dx = X - sunX, dy = Y - sunY;
      c = Over(c, Hex(0xfff6e6), Cover((std::sqrt(dx * dx + dy * dy) - 0.06) / kPx) * 0.9);
    }
    constexpr int kLayers = 7;
    for (int i = 0; i < kLayers; ++i) {
      const double t = i / (kLayers - 1.0);
      const double base = 0.46 + 0.5 * t;
      const double amp = 0.08 + 0.14 * t;
      // Each ridge uses seed to seed + 4, and the step of 7 keeps those sets apart. A step under 5
      // would let ridges share a noise and repeat each other's shapes.
      const auto seed = static_cast<std::uint32_t>(1801 + i * 7);
      double top = base - amp * (0.6 * Ridged1(X * (1.3 + 0.4 * i), 5, seed) +
                                 0.4 * Fbm1(X * 2.5, 4, seed + 1));
      // Tree tops on the nearer ridges.
      top -= (0.002 + 0.01 * t) * Fbm1(X * (200 - 100 * t), 2, seed + 2) * t;
      // Ridges run from far to near and cover those behind. This test has to come after the tree
      // tops have raised the outline, or the tips would be cut off.
      if (Y < top - kPx) continue;
      Col layer = Mix(Hex(0xb9b8d4), Hex(0x1f2f4a), std::pow(t, 0.9));
      layer = layer * (0.93 + 0.12 * Fbm(X * 80, Y * 40, 3, seed + 3) * t);
      // Mist rising from the valley in front of each ridge.
      const double mist = SmoothStep(0.02, 0.16, Y - top) * (0.75 - 0.3 * t);
      // Mist thickens from 0.02 to 0.16 below the crest and is at most 0.75 on the farthest ridge
      // and 0.45 on the nearest. Crests therefore stay sharp against the pale foot of the ridge
      // behind.
      layer = Mix(layer, Hex(0xf4e8e4), mist * (0.7 + 0.3 * Fbm(X * 4, Y * 12, 4, seed + 4)));
      c = Over(c, layer, Below(Y, top));
    }
    // Birds: small shallow Vs.
    const double birds[][3] = {{0.6, 0.2, 0.012},
                               {0.64, 0.22, 0.01},
                               {0.69, 0.19, 0.011},
                               {0.57, 0.25, 0.008},
                               {0.72, 0.24, 0.007}};
    for (const auto& b : birds) {
      const double dx = X - b[0], dy = Y - b[1];
      if (std::fabs(dx) > b[2]) continue;
      // The line of the wings at this distance from the body. For the first bird it is at 0.194 in
      // the middle, rises to 0.1922 halfway out and drops to 0.2 at the tips. The skip above keeps
      // the sine within half a turn.
      const double wing = b[1] - b[2] * 0.5 + std::fabs(dx) * 0.5 -
                          0.4 * b[2] * std::sin(std::fabs(dx) / b[2] * kPi);
      (void)dy;
      c = Over(c, Hex(0x2a2430), Cover((std::fabs(Y - wing) - kPx * 0.6) / kPx));
    }
    return Finish(c, X, Y, 0.15);
  });
  return img;
}

// 19. The moon over a calm night sea, silver edges on the clouds.
Image SceneMoonlitSea() {
  const double hz = 0.63;
  const double moonX = 0.95, moonY = 0.22, moonR = 0.055;
  CloudLook clouds;
  clouds.seed = 1901;
  clouds.cover = 0.36;
  clouds.scale = 2.0;
  clouds.stretch = 1.8;
  clouds.opacity = 0.9;
  clouds.lit = Hex(0xc8d2e6);
  clouds.shade = Hex(0x141c34);
  clouds.sunX = moonX;
  clouds.sunY = moonY;
  // Colours a point above the horizon. It is used directly for the sky and also handed to Water,
  // so sky and sea draw on the same scene and a change made here reaches both.
  auto above = [&](double X, double Y) {
    Col c = Gradient({{0.0, Hex(0x040a1c)}, {0.7, Hex(0x0e1e44)}, {1.0, Hex(0x24406a)}}, Y / hz);
    c = WithStars(c, X, Y, 0.12, 1902, 0.8);
    c = Glow(c, X, Y, moonX, moonY, 0.22, Hex(0x8aa0c8), 0.8);
    const double dx = X - moonX, dy = Y - moonY;
    const double d = std::sqrt(dx * dx + dy * dy);
    Col moon = Mix(Hex(0xfaf6e6), Hex(0xb8b4a8),
                   SmoothStep(0.45, 0.7, Fbm(dx * 40, dy * 40, 5, 1903)) * 0.7);
    moon = moon * (1 - 0.25 * SmoothStep(0.6, 1.0, d / moonR));
    c = Over(c, moon, Cover((d - moonR) / kPx));
    // The clouds are complete above Y = 0.48 and fade out by 0.61, which keeps the strip over the
    // horizon clear. They come after the moon so that they can pass in front of it.
    c = Mix(c, WithClouds(c, X, Y, hz, clouds), SmoothStep(hz - 0.02, hz - 0.15, Y));
    // A dark island far away.
    const double isl = hz - 0.035 * SmoothStep(0.05, 0.2, X) * SmoothStep(0.55, 0.35, X) *
                                (0.6 + 0.4 * Fbm1(X * 20, 4, 1904));
    // The two steps in X give the island full height between 0.2 and 0.35 and bring it down to the
    // water at 0.05 and 0.55. Noise varies the top between 0.021 and 0.035 above the horizon.
    c = Over(c, Hex(0x060a14), Below(Y, isl));
    // One lit window on the island.
    c = Screen(c, Hex(0xffc870) * (std::exp(-(std::pow((X - 0.3) / 0.002, 2) +
                                              std::pow((Y - hz + 0.006) / 0.002, 2))) *
                                   0.9));
    return c;
  };
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c;
    if (Y < hz) {
      c = above(X, Y);
    } else {
      c = Water(X, Y, hz, above, Hex(0x06102a), 0.35, 1905, 0.3);
      const double z = 1 / (Y - hz);
      const double wx = (X - moonX) * z;
      // Half the width of the moon's path on the water, 0.02 at the horizon and about 0.15 at Y =
      // 1, so it opens towards the viewer.
      const double spread = 0.02 + 0.35 * (Y - hz);
      const double column = std::exp(-std::pow((X - moonX) / spread, 2));
      const double spark = SmoothStep(0.6, 0.85, Noise(wx * 5, z * 26, 1906));
      c = Screen(c, Hex(0xdfe6f6) * (column * (0.12 + 0.8 * spark)));
      c = c * (0.85 + 0.3 * Fbm(wx * 0.8, z * 3, 4, 1907));
      // Rocks on the near shore, their tops rimmed by the moonlight.
      const double rockTop =
          0.84 + 0.16 * SmoothStep(0.05, 0.5, X) - 0.06 * Ridged1(X * 8, 4, 1908);
      if (X < 0.55 && Y > rockTop - kPx) {
        // Strongest at the rock's upper outline and down to about 37 percent 0.012 below it, which
        // leaves a thin bright rim and dark stone under it.
        const double rim = std::exp(-(Y - rockTop) / 0.012);
        Col rock = Mix(Hex(0x0c1220), Hex(0x3a4460), Ridged(X * 22, Y * 22, 4, 1909) * 0.6);
        rock = Screen(rock, Hex(0xa8b8d8) * (rim * 0.7));
        c = Over(c, rock, Below(Y, rockTop) * Clamp01((0.53 - X) / 0.02));
      }
    }
    return Finish(c, X, Y, 0.3);
  });
  return img;
}

// 20. Hot-air balloons drifting over a misty valley at sunrise.
Image SceneBalloons() {
  struct Balloon {
    double x, y, r;
    Col a, b, c;
    int gores;
    double haze;
  };
  // The drawing loop runs from index 6 down to 0, so the first row ends up in front. Its start has
  // to change with the number of rows. Positions are centres of the round part, and r scales the
  // whole balloon, ropes and basket included.
  const Balloon balloons[] = {
      {0.3, 0.3, 0.085, Hex(0xd8282a), Hex(0xf4c21a), Hex(0x1f5ab0), 12, 0.0},
      {0.86, 0.22, 0.065, Hex(0x2a9a4a), Hex(0xf4f0e0), Hex(0xd8282a), 10, 0.1},
      {1.16, 0.42, 0.05, Hex(0x8a3ab0), Hex(0xf4a01a), Hex(0x8a3ab0), 12, 0.2},
      {0.62, 0.5, 0.035, Hex(0xf46a1a), Hex(0xf4e01a), Hex(0xf46a1a), 10, 0.35},
      {0.1, 0.58, 0.028, Hex(0x1f8ad0), Hex(0xf4f0e0), Hex(0x1f8ad0), 10, 0.45},
      {1.0, 0.6, 0.022, Hex(0xd82a7a), Hex(0x2ad0c0), Hex(0xf4e01a), 10, 0.5},
      {0.45, 0.12, 0.03, Hex(0xf4c21a), Hex(0xd8282a), Hex(0xf4c21a), 10, 0.3}};
  Image img(kPhotoWidth, kPhotoHeight);
  Render(img, [&](double px, double py) {
    const double X = px * kPx, Y = py * kPx;
    Col c = Gradient({{0.0, Hex(0x8a94cc)}, {0.4, Hex(0xc0c4e0)}, {0.66, Hex(0xf6d2a8)}}, Y);
    c = Glow(c, X, Y, 0.7, 0.66, 0.3, Hex(0xffe0b0), 0.7);
    // Hills and the valley with a river.
    const double ridges[][3] = {{0.66, 0.06, 1.5}, {0.74, 0.08, 1.2}, {0.86, 0.1, 1.0}};
    int i = 0;
    for (const auto& r : ridges) {
      const auto seed = static_cast<std::uint32_t>(2001 + i * 5);
      const double top = RidgeLine(X, r[0], r[1], r[2], seed, false, 5);
      const double t = i / 2.0;
      // Counted up here, after seed and t have used the value from 0 and before the skip. Below
      // this line i is 1 to 3, so the test for 3 means the last and nearest hill.
      ++i;
      if (Y < top - kPx) continue;
      Col hill = Mix(Hex(0x9aa8c0), Hex(0x3a5a2a), t);
      hill = hill * (0.9 + 0.2 * Fbm(X * 60 * (1 + t), Y * 60 * (1 + t), 4, seed + 1));
      // Fields and copses on the nearest hill.
      if (i == 3) {
        // Perspective measured from 0.6, above the hill itself, so the fields shrink towards its
        // crest. The lower limit of 0.01 holds z to 100 and prevents division by zero.
        const double z = 1 / std::max(Y - 0.6, 0.01);
        const Cell f = Voronoi((X - 0.7) * z * 1.2, z * 4, seed + 2, 0.9);
        const Col crops[] = {Hex(0x6a8a3a), Hex(0xc8b060), Hex(0x4a7a2a), Hex(0x9aa84a),
                             Hex(0xa88a5a)};
        hill = Mix(hill, crops[f.id % 5] * (0.9 + 0.2 * Fbm(X * 300, Y * 300, 2, 2010)), 0.75);
        hill = Mix(hill * 0.7, hill, SmoothStep(0, 0.05, f.f2 - f.f1));
      }
      hill =
          Mix(hill, Hex(0xf6e2c8), 0.45 * SmoothStep(0.03, 0.12, Y - top) * (1 - t * 0.5));  // mist
      c = Over(c, hill, Below(Y, top));
    }
    // The river winding through the valley floor.
    {
      // The sine makes the bends, and the factor (Y - 0.72) * 3 widens them towards the viewer:
      // the swing is up to 0.036 at Y = 0.8 and 0.126 at Y = 1. The half width grows from about
      // 0.008 to 0.044 over the same stretch.
      const double rx = 0.7 + 0.15 * std::sin(Y * 18) * (Y - 0.72) * 3;
      const double rw = 0.004 + 0.04 * Clamp01((Y - 0.78) / 0.22);
      if (Y > 0.8)
        c = Over(c, Mix(Hex(0xf8e0c0), Hex(0x9ab8d8), Clamp01((Y - 0.8) * 4)),
                 Cover((std::fabs(X - rx) - rw) / kPx));
    }
    // The balloons, far ones first.
    for (int k = 6; k >= 0; --k) {
      const Balloon& b = balloons[k];
      // Position in units of the balloon's radius, with v pointing down, so one set of proportions
      // fits all sizes. The limits on the next line leave room for the basket, whose bottom is at
      // v = 1.95.
      const double u = (X - b.x) / b.r, v = (Y - b.y) / b.r;
      if (std::fabs(u) > 1.2 || v < -1.2 || v > 2.2) continue;
      // Envelope: a sphere above, a taper to the mouth below.
      double half;
      // The circle gives way to a straight taper at v = 0.35. The taper starts from sqrt(1 - 0.35
      // * 0.35), about 0.937, the circle's own half width there, so the outline has no step. It
      // reaches 0.22 at the mouth, v = 1.45.
      if (v < 0.35)
        half = std::sqrt(Clamp01(1 - v * v));
      else
        half = Mix(std::sqrt(1 - 0.35 * 0.35), 0.22, Clamp01((v - 0.35) / 1.1));
      const double env = Cover((std::fabs(u) - half) * b.r / kPx) *
                         Clamp01((1.45 - v) * b.r / kPx) * Clamp01((v + 1) * b.r / kPx + 0.5);
      if (env > 0) {
        const double s = Clamp01(u / std::max(half, 1e-6) * 0.5 + 0.5);
        // The arcsine turns the flat position into an angle around the envelope, so the gores
        // narrow towards the sides as on a real sphere. With 12 gores the middle is at 6, and
        // halfway to the edge is at 8, not 9. The clamp is needed because soft-edge pixels lie
        // slightly outside, where asin is undefined.
        const double gore = std::asin(std::clamp(u / std::max(half, 1e-6), -1.0, 1.0)) / kPi + 0.5;
        const int g = static_cast<int>(gore * b.gores);
        Col col = g % 3 == 0 ? b.a : (g % 3 == 1 ? b.b : b.c);
        if (v > 0.9) col = b.a * 0.8;  // the skirt
        const double light = Clamp01(0.95 - std::pow(s - 0.3, 2) * 1.8 - 0.2 * Clamp01(v));
        col = col * (0.35 + 0.75 * light);
        // Seams between the gores.
        const double seam = std::fabs(gore * b.gores - std::floor(gore * b.gores) - 0.5);
        // Seam is the distance from the middle of a gore, at most 0.5, so the outer 4 percent on
        // each side is darkened.
        col = col * (seam > 0.46 ? 0.8 : 1.0);
        col = Mix(col, Hex(0xe8dcd0), b.haze);
        c = Over(c, col, env);
      }
      // Ropes and the basket.
      const double by0 = b.y + 1.7 * b.r, by1 = b.y + 1.95 * b.r;
      // The basket hangs from 1.7 to 1.95 radii below the centre. The ropes start at the mouth,
      // 1.45 radii down, and end at by0, the basket's upper edge, so these figures have to change
      // together.
      const double basket = Cover((std::fabs(X - b.x) - 0.14 * b.r) / kPx) *
                            Clamp01((Y - by0) / kPx) * Clamp01((by1 - Y) / kPx);
      const double ropeL =
          SegmentDistance(X, Y, b.x - 0.2 * b.r, b.y + 1.45 * b.r, b.x - 0.13 * b.r, by0);
      const double ropeR =
          SegmentDistance(X, Y, b.x + 0.2 * b.r, b.y + 1.45 * b.r, b.x + 0.13 * b.r, by0);
      // Taking the larger of the two covers joins ropes and basket into one shape, so they are not
      // blended twice where they meet.
      c = Over(c, Mix(Hex(0x4a3420), Hex(0xa8a0a0), b.haze),
               std::max(basket, Cover((std::min(ropeL, ropeR) - kPx * 0.3) / kPx) * 0.8));
    }
    return Finish(c, X, Y, 0.15);
  });
  return img;
}

}  // namespace qm::media
