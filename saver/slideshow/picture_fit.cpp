// Fitting and resampling. The resampler works in the file's stored orientation, so it reads the
// decoded pixels row by row as they lie in memory, and writes each result straight to its
// upright place on the frame: no turned copy of the picture is ever made.
#include "saver/slideshow/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace qm::saver {

namespace {

using platform::Orientation;
using platform::Picture;
using platform::Pixel;
using platform::Surface;

// The largest size of `picture`'s proportions inside `box`, at least one pixel each way.
PictureSize FitInside(PictureSize picture, PictureSize box) {
  const long long pw = picture.width, ph = picture.height, bw = box.width, bh = box.height;
  if (pw * bh >= ph * bw) {
    const long long h = (ph * bw * 2 + pw) / (2 * pw);
    return {box.width, static_cast<int>(std::clamp(h, 1ll, bh))};
  }
  const long long w = (pw * bh * 2 + ph) / (2 * ph);
  return {static_cast<int>(std::clamp(w, 1ll, bw)), box.height};
}

// One output pixel's share of the source along one axis: `count` taps from `first`.
struct AxisTaps {
  std::vector<int> first, count, index;
  std::vector<float> weight;
  int lowest = 0, highest = 0;  // the source range the taps read, highest included
};

// Taps that resample the source interval [start, start + length) of an axis of `size` pixels
// onto `n` pixels: box filter where it shrinks, linear interpolation where it grows.
AxisTaps MakeTaps(double start, double length, int size, int n) {
  AxisTaps t;
  t.first.reserve(static_cast<std::size_t>(n));
  t.count.reserve(static_cast<std::size_t>(n));
  t.lowest = size - 1;
  t.highest = 0;
  const double scale = length / n;
  const auto add = [&](int p, double w) {
    p = std::clamp(p, 0, size - 1);
    t.index.push_back(p);
    t.weight.push_back(static_cast<float>(w));
    t.lowest = std::min(t.lowest, p);
    t.highest = std::max(t.highest, p);
  };
  for (int k = 0; k < n; ++k) {
    const std::size_t before = t.index.size();
    t.first.push_back(static_cast<int>(before));
    if (scale > 1.0) {
      const double lo = start + k * scale, hi = lo + scale;
      for (int p = static_cast<int>(std::floor(lo)); p < hi; ++p) {
        const double overlap = std::min(hi, p + 1.0) - std::max(lo, static_cast<double>(p));
        if (overlap > 1e-9) add(p, overlap / scale);
      }
    } else {
      const double c = start + (k + 0.5) * scale - 0.5;
      const double p0 = std::floor(c);
      const double f = c - p0;
      add(static_cast<int>(p0), 1.0 - f);
      if (f > 1e-9) add(static_cast<int>(p0) + 1, f);
    }
    if (t.index.size() == before) add(static_cast<int>(start), 1.0);
    t.count.push_back(static_cast<int>(t.index.size() - before));
  }
  return t;
}

// Where output pixel (i, j) of the stored-orientation grid lands on the frame: origin plus i and
// j steps (in pixels, a row being `stride`), for a dest of dw x dh upright pixels.
struct Walk {
  std::ptrdiff_t origin, stepI, stepJ;
};

Walk WalkFor(Orientation o, int dw, int dh, std::ptrdiff_t stride) {
  const std::ptrdiff_t right = dw - 1, bottom = (dh - 1) * stride;
  switch (o) {
    case Orientation::Upright:
      return {0, 1, stride};
    case Orientation::MirrorHorizontal:
      return {right, -1, stride};
    case Orientation::Rotate180:
      return {right + bottom, -1, -stride};
    case Orientation::MirrorVertical:
      return {bottom, 1, -stride};
    case Orientation::Transpose:
      return {0, stride, 1};
    case Orientation::Rotate90:
      return {right, stride, -1};
    case Orientation::Transverse:
      return {right + bottom, -stride, -1};
    case Orientation::Rotate270:
      return {bottom, -stride, 1};
  }
  return {0, 1, stride};
}

Pixel ToByte(float v) {
  const long r = std::lround(v);
  return static_cast<Pixel>(std::clamp(r, 0l, 255l));
}

}  // namespace

FitMode FitModeFor(bool stretchImagesToFit, bool randomImagePosition) {
  if (randomImagePosition) return FitMode::RandomPosition;
  return stretchImagesToFit ? FitMode::Fill : FitMode::Fit;
}

FitPlan PlanFit(PictureSize picture, PictureSize screen, FitMode mode, PictureSize region) {
  FitPlan plan;
  if (picture.width <= 0 || picture.height <= 0 || screen.width <= 0 || screen.height <= 0)
    return plan;
  const double pw = picture.width, ph = picture.height;
  plan.source = {0, 0, pw, ph};
  switch (mode) {
    case FitMode::Fit: {
      const PictureSize s = FitInside(picture, screen);
      const int x = (screen.width - s.width) / 2, y = (screen.height - s.height) / 2;
      plan.dest = {x, y, x + s.width, y + s.height};
      break;
    }
    case FitMode::Fill: {
      plan.dest = {0, 0, screen.width, screen.height};
      const double sw = screen.width, sh = screen.height;
      if (pw * sh >= ph * sw) {
        const double w = ph * sw / sh;
        plan.source = {(pw - w) / 2, 0, w, ph};
      } else {
        const double h = pw * sh / sw;
        plan.source = {0, (ph - h) / 2, pw, h};
      }
      break;
    }
    case FitMode::RandomPosition: {
      PictureSize box = region;
      if (box.width <= 0 || box.width > screen.width) box.width = screen.width;
      if (box.height <= 0 || box.height > screen.height) box.height = screen.height;
      const PictureSize s = FitInside(picture, box);
      plan.dest = {0, 0, s.width, s.height};
      plan.room = {screen.width - s.width + 1, screen.height - s.height + 1};
      break;
    }
  }
  return plan;
}

FitPlan MovedTo(FitPlan plan, int x, int y) {
  const int w = plan.dest.Width(), h = plan.dest.Height();
  plan.dest = {x, y, x + w, y + h};
  return plan;
}

void DrawPicture(Surface& frame, const Rect& dest, const Picture& picture,
                 const PictureWindow& source) {
  const Surface& pixels = picture.pixels;
  if (dest.Empty() || pixels.IsEmpty() || source.width <= 0 || source.height <= 0) return;

  // Cut dest to the frame, and the source with it.
  const Rect cut{std::max(dest.Left, 0), std::max(dest.Top, 0), std::min(dest.Right, frame.Width()),
                 std::min(dest.Bottom, frame.Height())};
  if (cut.Empty()) return;
  const double perX = source.width / dest.Width(), perY = source.height / dest.Height();
  const double a0 = source.left + (cut.Left - dest.Left) * perX;
  const double b0 = source.top + (cut.Top - dest.Top) * perY;
  const double aw = cut.Width() * perX, bh = cut.Height() * perY;

  // From the upright full-size picture to the stored, possibly reduced pixels.
  const Orientation o = picture.orientation;
  const bool swap = platform::SwapsAxes(o);
  const int sw = pixels.Width(), sh = pixels.Height();
  const double fullUw = swap ? picture.stored.height : picture.stored.width;
  const double fullUh = swap ? picture.stored.width : picture.stored.height;
  const double uw = swap ? sh : sw, uh = swap ? sw : sh;
  const double kx = fullUw > 0 ? uw / fullUw : 1.0, ky = fullUh > 0 ? uh / fullUh : 1.0;
  const double a = a0 * kx, w = aw * kx;  // along the upright horizontal axis
  const double b = b0 * ky, h = bh * ky;  // along the upright vertical axis
  const bool flipU = o == Orientation::MirrorHorizontal || o == Orientation::Rotate180 ||
                     o == Orientation::Rotate90 || o == Orientation::Transverse;
  const bool flipV = o == Orientation::Rotate180 || o == Orientation::MirrorVertical ||
                     o == Orientation::Transverse || o == Orientation::Rotate270;
  // The upright axes' intervals in stored terms (u runs along stored y when the axes swap).
  const double uStart = flipU ? (swap ? sh : sw) - a - w : a;
  const double vStart = flipV ? (swap ? sw : sh) - b - h : b;
  const double xStart = swap ? vStart : uStart, xLength = swap ? h : w;
  const double yStart = swap ? uStart : vStart, yLength = swap ? w : h;
  const int outW = swap ? cut.Height() : cut.Width();
  const int outH = swap ? cut.Width() : cut.Height();

  const AxisTaps xt = MakeTaps(xStart, xLength, sw, outW);
  const AxisTaps yt = MakeTaps(yStart, yLength, sh, outH);
  const std::ptrdiff_t stride = frame.Stride();
  const Walk walk = WalkFor(o, cut.Width(), cut.Height(), stride);
  Pixel* base = frame.Data() + cut.Top * stride + cut.Left + walk.origin;

  // One row of the output grid: first the source rows averaged into `column` sums (three
  // channels each, over the source columns the taps read), then the columns averaged.
  const int x0 = xt.lowest, span = xt.highest - xt.lowest + 1;
  std::vector<float> column(static_cast<std::size_t>(span) * 3);
  for (int j = 0; j < outH; ++j) {
    std::fill(column.begin(), column.end(), 0.0f);
    const auto yFirst = static_cast<std::size_t>(yt.first[static_cast<std::size_t>(j)]);
    const auto yCount = static_cast<std::size_t>(yt.count[static_cast<std::size_t>(j)]);
    for (std::size_t t = yFirst; t < yFirst + yCount; ++t) {
      const float wy = yt.weight[t];
      const Pixel* row = pixels.Row(yt.index[t]) + x0;
      float* c = column.data();
      for (int x = 0; x < span; ++x, c += 3) {
        const Pixel p = row[x];
        c[0] += wy * static_cast<float>((p >> 16) & 0xFF);
        c[1] += wy * static_cast<float>((p >> 8) & 0xFF);
        c[2] += wy * static_cast<float>(p & 0xFF);
      }
    }
    Pixel* out = base + j * walk.stepJ;
    for (int i = 0; i < outW; ++i, out += walk.stepI) {
      const auto xFirst = static_cast<std::size_t>(xt.first[static_cast<std::size_t>(i)]);
      const auto xCount = static_cast<std::size_t>(xt.count[static_cast<std::size_t>(i)]);
      float r = 0, g = 0, bl = 0;
      for (std::size_t t = xFirst; t < xFirst + xCount; ++t) {
        const float wx = xt.weight[t];
        const float* c = column.data() + static_cast<std::size_t>(xt.index[t] - x0) * 3;
        r += wx * c[0];
        g += wx * c[1];
        bl += wx * c[2];
      }
      *out = (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(bl);
    }
  }
}

Rect PrepareFrame(const std::string& path, const FrameRequest& request, platform::Random& random,
                  Surface& frame, std::stop_token stop) {
  FitPlan plan;
  const auto shown = [&](PictureSize upright) {
    plan = PlanFit(upright, request.screen, request.mode, request.placementRegion);
    if (plan.dest.Empty()) return PictureSize{1, 1};
    // The whole picture's size at the scale of dest, rounded up so that a reduced decode still
    // covers every pixel of dest.
    const auto whole = [](double full, int shownPixels, double window) {
      return static_cast<int>(std::ceil(full * shownPixels / window - 1e-6));
    };
    return PictureSize{whole(upright.width, plan.dest.Width(), plan.source.width),
                       whole(upright.height, plan.dest.Height(), plan.source.height)};
  };
  const Picture picture = platform::DecodePictureFile(path, shown, stop);
  if (plan.dest.Empty()) throw platform::PictureError("nothing of \"" + path + "\" can be shown");
  if (request.mode == FitMode::RandomPosition) {
    const int x = random.R(plan.room.width);
    const int y = random.R(plan.room.height);
    plan = MovedTo(plan, x, y);
  }

  const int W = request.screen.width, H = request.screen.height;
  if (frame.Width() != W || frame.Height() != H) frame.Resize(W, H);
  const Rect& d = plan.dest;
  frame.Fill({0, 0, W, d.Top}, platform::kBlack);
  frame.Fill({0, d.Bottom, W, H}, platform::kBlack);
  frame.Fill({0, d.Top, d.Left, d.Bottom}, platform::kBlack);
  frame.Fill({d.Right, d.Top, W, d.Bottom}, platform::kBlack);
  DrawPicture(frame, d, picture, plan.source);
  return d;
}

}  // namespace qm::saver
