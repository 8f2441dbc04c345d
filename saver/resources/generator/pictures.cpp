#include "pictures.h"

#include <array>

namespace qm::media {

namespace {

constexpr double kPi = 3.14159265358979323846;

const Col kFlagRed = Hex(0xB22234);
const Col kFlagWhite = Hex(0xFFFFFF);
const Col kFlagBlue = Hex(0x3C3B6E);

// The flag's own colour at (u, v): u along the fly (0 hoist ... 1 end), v down the hoist (0 ... 1).
// `px` is the size of one picture pixel in hoist units, for anti-aliasing the stars.
Col FlagColour(double u, double v, double px) {
  // The fly is 1.9 times the hoist, so u is stretched to hoist units and stars keep their shape.
  // The canton then ends at u = 0.76 / 1.9 = 0.4 and is seven of the thirteen stripes high.
  const double fly = 1.9;
  const double x = u * fly, y = v;  // in hoist units
  const double cantonW = 0.76, cantonH = 7.0 / 13.0;
  if (x < cantonW && y < cantonH) {
    // 50 stars: nine rows alternating six and five.
    double best = 1e9;
    const int row = static_cast<int>(std::lround(y / 0.054));
    // Searching the grid nodes around the nearest one is enough to find the closest star. The
    // clamps keep the search on rows 1 to 9 and columns 1 to 11, also for points near the canton's
    // edge.
    for (int r = std::max(1, row - 1); r <= std::min(9, row + 1); ++r) {
      const int col = static_cast<int>(std::lround(x / 0.063));
      for (int c = std::max(1, col - 1); c <= std::min(11, col + 1); ++c) {
        // Stars sit where row and column are both odd or both even: five odd rows of six and four
        // even rows of five, 30 + 20 = 50.
        if ((r + c) % 2 != 0) continue;
        best = std::min(best, StarDistance(x, y, c * 0.063, r * 0.054, 0.0308));
      }
    }
    // Dividing by px turns the distance into picture pixels, giving a ramp one pixel wide: half
    // white on the star's outline, full white half a pixel inside.
    return Mix(kFlagBlue, kFlagWhite, Clamp01(0.5 - best / px));
  }
  // At v = 1 the product is 13, one past the last stripe, hence the clamp. Even stripes are red,
  // so the top and bottom ones are both red; v = 0.6 gives 7.8, stripe 7, white.
  const int stripe = std::clamp(static_cast<int>(y * 13), 0, 12);
  return stripe % 2 == 0 ? kFlagRed : kFlagWhite;
}

// Capsule-stroke font for the maker's name: each glyph a few segments and arcs in a box one unit
// high (cap height), lower case reaching down from x-height 0.38.
struct Stroke {
  bool arc;
  double ax, ay, bx, by;  // a segment, or for an arc: centre, radius, unused
  // StrokeDistance compares these with an angle folded into 0 to 2 pi, so a0 and a1 must lie in
  // that range with a0 not above a1.
  double a0, a1;          // arc angles (radians, y down), from a0 to a1
};

struct Glyph {
  char ch;
  // How far the pen moves after the glyph, before tracking is added. It includes some space on the
  // right: the bar of the T ends at 0.72 but its advance is 0.78.
  double advance;
  std::vector<Stroke> strokes;
};

Stroke Seg(double ax, double ay, double bx, double by) {
  return {false, ax, ay, bx, by, 0, 0};
}
Stroke Arc(double cx, double cy, double r, double a0, double a1) {
  return {true, cx, cy, r, 0, a0, a1};
}

// The table is built on the first call and the same one is returned afterwards. It holds just the
// letters drawn below; another character needs its own entry, because the text functions skip
// unknown ones without moving the pen. With y pointing down, an arc from pi to 2 pi is the upper
// half of a circle, as in the arch of the n.
const std::vector<Glyph>& Font() {
  static const std::vector<Glyph> font = {
      {'T', 0.78, {Seg(0.02, 0.04, 0.72, 0.04), Seg(0.37, 0.04, 0.37, 1.0)}},
      {'a', 0.72, {Arc(0.32, 0.69, 0.29, 0, 2 * kPi), Seg(0.61, 0.4, 0.61, 1.0)}},
      {'l', 0.32, {Seg(0.12, 0.0, 0.12, 1.0)}},
      {'v', 0.68, {Seg(0.02, 0.4, 0.32, 1.0), Seg(0.32, 1.0, 0.62, 0.4)}},
      {'e', 0.7, {Arc(0.32, 0.69, 0.29, 0.55, 2 * kPi), Seg(0.03, 0.69, 0.61, 0.69)}},
      {'n',
       0.68,
       {Seg(0.06, 0.4, 0.06, 1.0), Arc(0.32, 0.66, 0.26, kPi, 2 * kPi),
        Seg(0.58, 0.66, 0.58, 1.0)}},
      {'c', 0.66, {Arc(0.32, 0.69, 0.29, 0.75, 2 * kPi - 0.75)}},
  };
  return font;
}

// Gives the distance to the centre line of the stroke, never negative. Thickness is not included;
// the caller subtracts half the line width.
double StrokeDistance(const Stroke& s, double x, double y) {
  if (!s.arc) return SegmentDistance(x, y, s.ax, s.ay, s.bx, s.by);
  const double dx = x - s.ax, dy = y - s.ay;
  double ang = std::atan2(dy, dx);
  // atan2 returns -pi to pi, while the arcs are given from 0 upwards, so negative angles are moved
  // up one turn before the comparison.
  if (ang < 0) ang += 2 * kPi;
  const double r = s.bx;
  if (ang >= s.a0 && ang <= s.a1) return std::fabs(std::sqrt(dx * dx + dy * dy) - r);
  // Outside the arc's span the nearest point is one of its two ends, which also gives the open
  // letters round stroke ends.
  const double e0x = s.ax + r * std::cos(s.a0), e0y = s.ay + r * std::sin(s.a0);
  const double e1x = s.ax + r * std::cos(s.a1), e1y = s.ay + r * std::sin(s.a1);
  return std::min(std::hypot(x - e0x, y - e0y), std::hypot(x - e1x, y - e1y));
}

// Distance from (x, y) to the text laid out from (0, 0) with a cap height of 1.
double TextDistance(const char* text, double x, double y, double tracking) {
  // The point is shifted left by the pen position, so each glyph is measured in its own box. The
  // smallest distance wins, which joins overlapping strokes without seams. Text without known
  // glyphs stays at 1e9, far from any ink.
  double best = 1e9, pen = 0;
  for (const char* p = text; *p; ++p) {
    for (const Glyph& g : Font()) {
      if (g.ch != *p) continue;
      for (const Stroke& s : g.strokes) best = std::min(best, StrokeDistance(s, x - pen, y));
      pen += g.advance + tracking;
    }
  }
  return best;
}

// Must advance the pen exactly as TextDistance does, or centred text would drift. The tracking
// after the last glyph is taken off again: the advances of "Talvence" add up to 5.24, and seven
// gaps of 0.08 make 5.80.
double TextWidth(const char* text, double tracking) {
  double pen = 0;
  for (const char* p = text; *p; ++p)
    for (const Glyph& g : Font())
      if (g.ch == *p) pen += g.advance + tracking;
  return pen - tracking;
}

// Rounded rectangle: signed distance in pixels.
double RoundRect(double x, double y, double l, double t, double r, double b, double radius) {
  // The box is shrunk by the radius, measured, and grown again by subtracting the radius, which
  // rounds the corners. For the box 5, 3, 97, 77 with radius 5, the middle of the left side gives
  // 5 - 5 = 0 and the centre gives -32 - 5 = -37, its distance to the top edge.
  const double cx = (l + r) / 2, cy = (t + b) / 2;
  const double hx = (r - l) / 2 - radius, hy = (b - t) / 2 - radius;
  const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

}  // namespace

// The frames lie side by side in one image. Each is the same flag with the wave moved on by an
// equal part of a turn, so the frame after the last would equal the first and the strip can loop.
Image RenderFlagStrip() {
  Image strip(kFlagFrameWidth * kFlagFrames, kFlagFrameHeight);
  const double hoistX = 13, topY = 11, flyLen = 177, hoist = 93;
  const double amp = 6.5, waves = 1.15;
  // The lookup into the fly table further down multiplies by a literal 4, which must stay equal to
  // this value.
  constexpr int kSamples = 4;  // per pixel and axis
  // One full wave over the eight frames.
  auto phase = [&](int frame, double u) {
    return 2 * kPi * (waves * u - static_cast<double>(frame) / kFlagFrames);
  };
  // Every term after hoistX contains u, so the hoist edge stays still in all frames. The slope
  // along u stays well above zero because the cosine term is small beside flyLen; the bisection
  // relies on that, so a much larger sway would break it.
  auto clothX = [&](int frame, double u) {
    return hoistX + u * flyLen * (1 - 0.04 * u) + 2.0 * u * std::cos(phase(frame, u));
  };
  // The position along the fly of every sample column, by bisection (x(u) rises with u).
  std::vector<double> fly(static_cast<std::size_t>(strip.w * kSamples), -1.0);
  // The table has one entry for each sample column of the strip, so the search runs once per
  // column and not again for every sample down the height.
  for (int i = 0; i < strip.w * kSamples; ++i) {
    const int frame = i / (kFlagFrameWidth * kSamples);
    const double x = (i + 0.5) / kSamples - frame * kFlagFrameWidth;
    // Columns left of the hoist or beyond the free edge keep -1 and show sky.
    if (x < clothX(frame, 0) || x > clothX(frame, 1)) continue;
    double lo = 0, hi = 1;
    // Each round halves the interval, so 24 rounds narrow u to about one part in 16 million, far
    // finer than a sample.
    for (int k = 0; k < 24; ++k) {
      const double mid = (lo + hi) / 2;
      (clothX(frame, mid) < x ? lo : hi) = mid;
    }
    fly[static_cast<std::size_t>(i)] = (lo + hi) / 2;
  }
  Render(
      strip,
      [&](double px, double py) {
        // Drawing works in coordinates local to the frame, so the same sky, pole and cloth
        // formulas serve each frame. The min keeps the index on the last frame at the right edge.
        const int frame = std::min(kFlagFrames - 1, static_cast<int>(px / kFlagFrameWidth));
        const double x = px - frame * kFlagFrameWidth, y = py;
        // Sky behind the flag.
        Col c = Mix(Hex(0x7fb2e2), Hex(0xd4e6f4), y / kFlagFrameHeight);
        c = c * (0.97 + 0.06 * Fbm(x / 40 + 3, y / 30, 3, 77));
        // Where the cloth lies: x(u) runs along the fly, foreshortened by the wave; u of a column
        // was found beforehand (-1 where no cloth is).
        const double u = fly[static_cast<std::size_t>(px * 4)];
        if (u >= 0) {
          // The factor u holds the cloth level at the pole and lets it swing further towards the
          // free end, up to 6.5 pixels at u = 1.
          const double dy = amp * u * std::sin(phase(frame, u)) * (0.6 + 0.4 * u);
          // Undoes the vertical shift and the slight narrowing towards the free end, where the
          // cloth is 5 percent lower than at the hoist. Values outside 0 to 1 lie above or below
          // the cloth and leave the sky.
          const double v = (y - topY - dy) / (hoist * (1 - 0.05 * u));
          if (v >= 0 && v <= 1) {
            Col cloth = FlagColour(u, v, 1.0 / hoist);
            // Light and shade of the folds: the slope of the wave.
            const double slope = std::cos(phase(frame, u) + 0.5 * v) * Clamp01(u * 3);
            // The slope runs from -1 to 1, so brightness goes from 0.68 to 1.12. The fourth power
            // limits the added white to the brightest part of a fold, and shaded folds get none.
            cloth =
                cloth * (0.9 + 0.22 * slope) + Col{1, 1, 1} * (0.08 * std::pow(Clamp01(slope), 4));
            c = cloth;
          }
        }
        // The pole and its gilt ball.
        const double poleL = hoistX - 4.5, poleR = hoistX - 0.5;
        // The pole spans x from 8.5 to 12.5, just left of the cloth at 13. The half sine across it
        // is brightest in the middle and makes it look round.
        if (x >= poleL && x < poleR && y > 6) {
          const double s = (x - poleL) / (poleR - poleL);
          c = Mix(Hex(0x8a7a5a), Hex(0xf0e6c8), std::sin(kPi * Clamp01(s * 0.8 + 0.1)));
        }
        const double bx = hoistX - 2.5, by = 5.0;
        const double bd = std::hypot(x - bx, y - by);
        // Painted last, centred on the pole, so that it hides the pole's top end. This is a plain
        // inside test; its edge is softened by the samples within a pixel.
        if (bd < 3.6)
          c = Mix(Hex(0xf6dc7a), Hex(0x9a7a2a), Clamp01((x - bx + 1.5) / 5 + (y - by + 1.5) / 8));
        return c;
      },
      kSamples);
  return strip;
}

// A stripe is only 12 / 13 of a pixel high here, so eight samples per axis are taken to blend
// neighbouring stripes evenly.
Image RenderSmallFlag() {
  Image img(20, 12);
  Render(
      img, [&](double x, double y) { return FlagColour(x / 20, y / 12, 1.0 / 12); }, 8);
  return img;
}

Image RenderMonitor() {
  Image img(100, 100);
  Render(
      img,
      [&](double x, double y) {
        Col c{1, 1, 1};
        // Soft shadow on the ground under the stand.
        const double shadow = std::exp(-std::pow((x - 50) / 30, 2) - std::pow((y - 94) / 3, 2));
        c = c * (1 - 0.18 * shadow);
        // The stand: a neck and a base.
        const double neck = RoundRect(x, y, 43, 72, 57, 87, 1.5);
        c = Mix(c, Mix(Hex(0x8e9298), Hex(0xc8ccd2), Clamp01((x - 43) / 14)), Cover(neck));
        // This measure is 0 on the ellipse but counts in radii, not pixels. The factor 8 brings it
        // roughly to pixels, between the radii 4.5 and 24, so that the edge is about as sharp as
        // the others.
        const double base = std::hypot((x - 50) / 24, (y - 89) / 4.5) - 1;
        c = Mix(c, Mix(Hex(0xd8dbe0), Hex(0x9a9ea6), Clamp01((y - 85) / 8)), Cover(base * 8));
        // The bezel: light grey plastic with a bevel.
        const double bezel = RoundRect(x, y, 5, 3, 97, 77, 5);
        Col plastic = Mix(Hex(0xeceef1), Hex(0xb9bdc4), Clamp01((y - 3) / 74));
        // The weight is greatest on the outline and falls to nothing 1.5 pixels inside, which
        // reads as a bevel.
        plastic = Mix(plastic, Hex(0xffffff), 0.5 * Clamp01(1 + bezel / 1.5));  // bright rim
        c = Mix(c, plastic, Cover(bezel));
        // Peaks half a pixel inside the edge and fades out one pixel to either side of that,
        // giving a thin line.
        c = Mix(c, Hex(0x6a6e76), 0.5 * Clamp01(1 - std::fabs(bezel + 0.5)));  // outline
        // A recess around the screen.
        const double recess = RoundRect(x, y, 10, 8, 92, 71, 1.5);
        c = Mix(c, Hex(0xa4a8b0), Cover(recess) * 0.8);
        // Power light and a badge.
        c = Mix(c, Hex(0x3adc5a), Cover(std::hypot(x - 88, y - 74) - 1.3));
        c = Mix(c, Hex(0x9094a0), Cover(RoundRect(x, y, 44, 72.5, 56, 75, 1)) * 0.8);
        return c;
      },
      4);
  // The screen is filled exactly, without smoothing, so that its edge is the given rectangle.
  for (int y = kMonitorScreenTop; y < kMonitorScreenBottom; ++y) {
    // Runs after Render and overwrites its pixels, so no blended colour of the recess is left
    // inside the rectangle. Right and bottom bounds are exclusive.
    for (int x = kMonitorScreenLeft; x < kMonitorScreenRight; ++x) {
      const double t = (y - kMonitorScreenTop) / 58.0, s = (x - kMonitorScreenLeft) / 77.0;
      Col glass = Mix(Hex(0x141c2c), Hex(0x05070c), t * 0.7 + s * 0.3);
      // A faint reflection across the upper left.
      if (s + t * 1.3 < 0.55) glass = glass + Col{0.025, 0.03, 0.04};
      img.At(x, y) = glass;
    }
  }
  return img;
}

Image RenderServiceStock(const Image& photoA, const Image& photoB) {
  Image img(65, 65);
  Render(
      img,
      [&](double x, double y) {
        Col c{1, 1, 1};
        struct Print {
          double cx, cy, angle;
          const Image* photo;
        };
        // Drawn in this order, so photoA lies on top of photoB and casts its shadow on it.
        const Print prints[] = {{28, 28, -0.22, &photoB}, {36, 37, 0.12, &photoA}};
        for (const Print& p : prints) {
          // Turns the sample point back by the print's angle about its centre. In u and v the
          // print is upright, so plain rectangles can describe its shadow, paper and picture.
          const double ca = std::cos(-p.angle), sa = std::sin(-p.angle);
          const double dx = x - p.cx, dy = y - p.cy;
          const double u = dx * ca - dy * sa, v = dx * sa + dy * ca;
          // Shadow, white border, picture.
          const double sh = RoundRect(u - 1.2, v - 1.6, -25, -19, 25, 19, 1);
          c = c * (1 - 0.25 * Clamp01(0.5 - sh / 2.5));
          const double paper = RoundRect(u, v, -25, -19, 25, 19, 0.6);
          c = Mix(c, Hex(0xfbfbf8), Cover(paper));
          c = Mix(c, Hex(0x9a9a9a), 0.6 * Clamp01(1 - std::fabs(paper + 0.4)));
          // The picture leaves a margin of 3 at the top and sides and 7 at the bottom, like an
          // instant print. The photograph is stretched to fill the 44 by 28 area: u = -22 reads
          // its left edge, u = 22 its right.
          const double pic = RoundRect(u, v, -22, -16, 22, 12, 0.2);
          if (pic < 0.5) {
            const Col photo =
                p.photo->Sample((u + 22) / 44 * p.photo->w, (v + 16) / 28 * p.photo->h);
            c = Mix(c, photo, Cover(pic));
          }
        }
        return c;
      },
      4);
  return img;
}

Image RenderServiceCamera() {
  Image img(65, 65);
  Render(
      img,
      [&](double x, double y) {
        Col c{1, 1, 1};
        const double shadow = std::exp(-std::pow((x - 33) / 24, 2) - std::pow((y - 55) / 3, 2));
        c = c * (1 - 0.2 * shadow);
        // Body with the viewfinder hump.
        const double hump = RoundRect(x, y, 21, 12, 44, 24, 3);
        // The smaller of two signed distances is the union of the shapes, so rim and fill run
        // around body and hump as one outline.
        const double body = std::min(RoundRect(x, y, 6, 19, 59, 52, 5), hump);
        Col bodyCol = Mix(Hex(0x4a4e56), Hex(0x1c1e22), Clamp01((y - 12) / 40));
        bodyCol = Mix(bodyCol, Hex(0x8a8e96), 0.6 * Clamp01(1 + body / 1.2));  // highlight rim
        c = Mix(c, bodyCol, Cover(body));
        // Leather band.
        if (y > 28 && y < 46)
          c = Mix(c, c * 0.7,
                  Cover(body + 2) *
                      (0.6 + 0.4 * HashUnit(static_cast<int>(x * 2), static_cast<int>(y * 2), 9)));
        // Shutter button, flash window, lens.
        c = Mix(c, Hex(0xc03030), Cover(RoundRect(x, y, 47, 15, 54, 20, 1.5)));
        c = Mix(c, Mix(Hex(0xe8eef4), Hex(0x9aa8b8), Clamp01((x - 9) / 9)),
                Cover(RoundRect(x, y, 9, 22, 18, 27, 1)));
        // The lens is built from discs of radius 15, 13.5, 11 and 9 about one centre. They must go
        // from large to small, since each leaves just a ring of the one before it.
        const double r = std::hypot(x - 33, y - 36);
        c = Mix(c, Hex(0x2a2c30), Cover(r - 15));
        c = Mix(c, Mix(Hex(0xc8ccd4), Hex(0x5a5e66), Clamp01((y - 22) / 28)), Cover(r - 13.5));
        c = Mix(c, Hex(0x101216), Cover(r - 11));
        Col glass = Mix(Hex(0x3a5a8a), Hex(0x0a0e1a), Clamp01(r / 9));
        glass =
            glass + Hex(0x8a4aa0) * (0.35 * std::exp(-std::pow(std::hypot(x - 36, y - 39) / 3, 2)));
        c = Mix(c, glass, Cover(r - 9));
        c = Mix(c, Col{1, 1, 1}, 0.85 * Cover(std::hypot(x - 29.5, y - 32.5) - 2.2));
        return c;
      },
      4);
  return img;
}

Image RenderServiceScreensaver(const Image& photo) {
  Image img(65, 65);
  // Drawn once before the sampling starts and then read for each sample in the corner.
  const Image flag = RenderSmallFlag();
  Render(
      img,
      [&](double x, double y) {
        Col c{1, 1, 1};
        const double neck = RoundRect(x, y, 28, 46, 37, 56, 1);
        c = Mix(c, Mix(Hex(0x8e9298), Hex(0xc8ccd2), Clamp01((x - 28) / 9)), Cover(neck));
        const double base = std::hypot((x - 32.5) / 16, (y - 57) / 3) - 1;
        c = Mix(c, Hex(0xb8bcc4), Cover(base * 6));
        const double bezel = RoundRect(x, y, 3, 6, 62, 50, 3);
        c = Mix(c, Mix(Hex(0xe8eaee), Hex(0xa8acb4), Clamp01((y - 6) / 44)), Cover(bezel));
        c = Mix(c, Hex(0x5a5e66), 0.5 * Clamp01(1 - std::fabs(bezel + 0.5)));
        // The screen shows a photograph with a little waving flag in its corner.
        const double screen = RoundRect(x, y, 7, 10, 58, 45, 0.3);
        if (screen < 0.5) {
          // Maps the 51 by 35 screen onto the whole photograph, whatever its size.
          Col pic = photo.Sample((x - 7) / 51 * photo.w, (y - 10) / 35 * photo.h);
          // Replaces the photograph in a 10 by 6 box, reading the 20 by 12 flag at two flag pixels
          // per picture pixel; (50, 40) reads its centre (10, 6).
          if (x > 45 && x < 55 && y > 37 && y < 43)
            pic = flag.Sample((x - 45) / 10 * 20, (y - 37) / 6 * 12);
          c = Mix(c, pic, Cover(screen));
        }
        return c;
      },
      4);
  return img;
}

namespace {

// The icon's picture at (x, y) of its 32 x 32 design, drawn `scale` pixels to a unit of it: the
// rounded frame and the scene inside it, each with the share of the point it covers. Every edge
// is anti-aliased over one pixel of the size it is drawn at.
struct IconPoint {
  Col frame;
  double frameCover = 0;
  Col scene;
  double sceneCover = 0;
  Col Colour() const { return Mix(frame, scene, sceneCover); }  // where the frame covers
};

IconPoint IconAt(double x, double y, double scale) {
  IconPoint p;
  p.frame = Mix(Hex(0xe8c060), Hex(0x9a6a1a), Clamp01((x + y) / 64));
  p.frameCover = Cover(RoundRect(x, y, 1, 1, 31, 31, 4) * scale);
  const double inner = RoundRect(x, y, 4, 4, 28, 28, 1.5) * scale;
  if (inner < 0.5) {
    // Sunset sky, a sun, two mountains and a lake.
    Col s = Mix(Hex(0x3a5ab0), Hex(0xf0a060), Clamp01((y - 4) / 14));
    s = Mix(s, Hex(0xfff0c0), Cover((std::hypot(x - 20, y - 12) - 3.2) * scale));
    const double m1 = 19 - 9 * Clamp01(1 - std::fabs(x - 11) / 8);
    const double m2 = 19 - 6 * Clamp01(1 - std::fabs(x - 21) / 7);
    const double ridge = std::min(m1, m2);
    const double below = Clamp01((y - ridge) * scale + 0.5);
    s = Mix(s, Mix(Hex(0x2a3a5a), Hex(0x5a6a8a), Clamp01((x - 4) / 24)), below);
    s = Mix(s, Hex(0xf6f8fc), below * Clamp01((12.5 - y) * scale) * (x < 15 ? 1 : 0));  // snow
    if (y > 19)
      s = Mix(Hex(0x3a6ab0), Hex(0x1a2a5a), Clamp01((y - 19) / 9)) +
          Col{0.25, 0.15, 0.0} * (std::fabs(x - 20) < 1.5 ? 1.0 : 0.0);
    p.scene = s;
    p.sceneCover = Cover(inner);
  }
  return p;
}

}  // namespace

Image RenderAboutIcon() {
  Image img(32, 32);
  Render(
      img,
      [&](double x, double y) {
        const IconPoint p = IconAt(x, y, 1);
        Col c{1, 1, 1};
        c = Mix(c, p.frame, p.frameCover);
        return p.sceneCover > 0 ? Mix(c, p.scene, p.sceneCover) : c;
      },
      6);
  return img;
}

AlphaImage RenderProgramIcon(int size) {
  const double scale = size / 32.0;
  Image premultiplied(size, size), cover(size, size);
  Render(
      premultiplied,
      [&](double x, double y) {
        const IconPoint p = IconAt(x / scale, y / scale, scale);
        return p.Colour() * p.frameCover;
      },
      6);
  Render(
      cover,
      [&](double x, double y) {
        return Col{IconAt(x / scale, y / scale, scale).frameCover, 0, 0};
      },
      6);
  AlphaImage icon{Image(size, size), std::vector<double>(premultiplied.px.size())};
  for (std::size_t i = 0; i < premultiplied.px.size(); ++i) {
    const double a = Clamp01(cover.px[i].r);
    icon.alpha[i] = a;
    icon.colour.px[i] = a > 0 ? premultiplied.px[i] * (1 / a) : Col{};
  }
  return icon;
}

Image RenderSignUpArt() {
  Image img(161, 313);
  const double horizon = 212;
  Render(
      img,
      [&](double x, double y) {
        // Dawn sky.
        Col c = Gradient({{0.0, Hex(0x0f1e4a)},
                          {0.45, Hex(0x2c3f7a)},
                          {0.75, Hex(0x9a6a8a)},
                          {0.92, Hex(0xee9a6a)},
                          {1.0, Hex(0xf8c88a)}},
                         y / horizon);
        const double sunX = 112, sunY = 200;
        // The glow is added to the sky and the disc then mixed over it. The disc reaches y = 213,
        // just past the horizon, where the water cuts it off.
        c = c +
            Hex(0xffc880) * (0.45 * std::exp(-std::pow(std::hypot(x - sunX, y - sunY) / 40, 2)));
        c = Mix(c, Hex(0xfff2d0), Cover(std::hypot(x - sunX, y - sunY) - 13));
        // A few streaks of cloud.
        const double streak = Fbm(x / 60, y / 6, 4, 31);
        // The noise is stretched ten times more across than down, which gives long flat streaks.
        // They fade in between y = 60 and 120, leaving the upper sky clear.
        c = Mix(c, Mix(Hex(0xd08a8a), Hex(0x6a5a8a), Clamp01((horizon - y) / 120)),
                0.5 * SmoothStep(0.58, 0.72, streak) * Clamp01((y - 60) / 60));
        // Distant hills.
        const double hill = horizon - 10 - 14 * Fbm1(x / 45, 4, 32);
        if (y > hill) c = Mix(c, Mix(Hex(0x3a2f5a), Hex(0x5a4a72), 0.3), Clamp01(y - hill + 0.5));
        // The shore water below, with the sun's path.
        if (y >= horizon) {
          Col water = Mix(Hex(0x6a5a8a), Hex(0x1a2448), Clamp01((y - horizon) / 60));
          // The path starts with a spread of 6 pixels at the horizon and widens by half a pixel
          // per row, so 40 rows down it is 26.
          const double path = std::exp(-std::pow((x - sunX) / (6 + (y - horizon) * 0.5), 2));
          const double ripple = Noise(x / 6, y / 1.5, 33);
          water = water + Hex(0xffc880) * (path * (0.25 + 0.45 * SmoothStep(0.45, 0.8, ripple)));
          c = water;
        }
        // A strip of sand in the front.
        const double sand = 255 + 6 * Fbm1(x / 30, 3, 34);
        if (y > sand)
          c = Mix(c, Mix(Hex(0xb8906a), Hex(0x4a3a3a), Clamp01((y - sand) / 55)),
                  Clamp01(y - sand + 0.5));
        // The plover in flight: body, head, beak, two swept wings, dark on the sky.
        if (x > 20 && x < 110 && y > 40 && y < 125) {
          const double bx = 70, by = 104;
          auto ellipse = [&](double cx, double cy, double rx, double ry, double ang) {
            const double ca = std::cos(ang), sa = std::sin(ang);
            const double dx = x - cx, dy = y - cy;
            const double u = (dx * ca + dy * sa) / rx, v = (-dx * sa + dy * ca) / ry;
            // Scaling by the smaller radius turns the relative measure into approximate pixels, so
            // it can be combined with the segment distances by min.
            return (std::sqrt(u * u + v * v) - 1) * std::min(rx, ry);
          };
          double d = ellipse(bx, by, 17, 7, -0.12);
          d = std::min(d, ellipse(bx + 16, by - 4, 6.5, 6, 0));
          d = std::min(d, SegmentDistance(x, y, bx + 21, by - 4, bx + 29, by - 3) - 1.2);
          d = std::min(d, SegmentDistance(x, y, bx - 15, by + 2, bx - 27, by + 5) - 2.5);  // tail
          // Wings: long tapering curves, one raised, one lowered behind.
          auto wing = [&](double tipX, double tipY, double width) {
            const double ax = bx + 2, ay = by - 2;
            double best = 1e9;
            double px = ax, py = ay;
            for (int i = 1; i <= 16; ++i) {
              const double t = i / 16.0;
              // The sine is 0 at both ends, so shoulder and tip stay put while the middle bends
              // 8.4 pixels to the left and 6 upwards.
              const double qx = Mix(ax, tipX, t) - 14 * std::sin(kPi * t) * 0.6;
              const double qy = Mix(ay, tipY, t) - 6 * std::sin(kPi * t);
              // The half width shrinks along the wing to 15 percent at the tip, from 7.5 towards
              // about 1.1 for the larger wing.
              best = std::min(best, SegmentDistance(x, y, px, py, qx, qy) - width * (1 - t * 0.85));
              px = qx;
              py = qy;
            }
            return best;
          };
          d = std::min(d, wing(bx - 38, by - 52, 7.5));
          d = std::min(d, wing(bx - 18, by - 40, 5.5));
          // Coverage is taken once from the combined distance, so no pale seams appear where the
          // parts overlap.
          const double cov = Cover(d);
          Col bird = Mix(Hex(0x1a1a2e), Hex(0x3a3656), Clamp01((y - 60) / 60));
          // A white band on the neck, as plovers have.
          if (std::fabs(x - (bx + 10)) < 1.6 && d < 0) bird = Hex(0xe8e4e0);
          c = Mix(c, bird, cov);
          c = Mix(c, Hex(0xfff4e0), Cover(std::hypot(x - (bx + 18), y - (by - 6)) - 1.2));  // eye
        }
        // The maker's name.
        const char* name = "Talvence";
        const double capH = 22, tracking = 0.08;
        // Text functions work in cap heights, so widths are multiplied by capH: 5.80 * 22 is about
        // 128 pixels, leaving nearly 17 on either side.
        const double w = TextWidth(name, tracking) * capH;
        const double tx = (161 - w) / 2, ty = 272;
        // Limits the text search to the rows near the name, with extra room below for the shadow.
        if (y > ty - 4 && y < ty + capH + 6) {
          const double d =
              TextDistance(name, (x - tx) / capH, (y - ty) / capH, tracking) * capH - 1.7;
          // The same text, moved right and down and slightly thicker, darkens the sand first so
          // that the bright letters mixed in next stand out. Both distances are scaled back to
          // pixels before half the stroke width is subtracted.
          c = Mix(c, c * 0.45,
                  Cover(TextDistance(name, (x - tx - 1.2) / capH, (y - ty - 1.5) / capH, tracking) *
                            capH -
                        1.9) *
                      0.7);
          c = Mix(c, Hex(0xfbecd2), Cover(d));
        }
        return c;
      },
      4);
  return img;
}

}  // namespace qm::media
