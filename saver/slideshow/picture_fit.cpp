// Fitting and resampling. The resampler works in the file's stored orientation, so it reads the
// decoded pixels row by row as they lie in memory, and writes each result straight to its
// upright place on the frame: no turned copy of the picture is ever made.
#include "saver/slideshow/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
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

// Weights are fixed point: the weights of one output pixel add up to exactly kOne. With 13 bits
// a weighted sum of one channel stays below 2^21, so the three channels of a pixel are summed at
// once in one 64-bit word, 21 bits apart ("spread"): one multiply-add per source pixel.
constexpr int kWeightBits = 13;
constexpr std::int32_t kOne = 1 << kWeightBits;
constexpr int kLane = 21;
constexpr std::uint64_t kLaneMask = 0xFFull | (0xFFull << kLane) | (0xFFull << (2 * kLane));
constexpr std::uint64_t kRounding = (kOne / 2) * (1ull | (1ull << kLane) | (1ull << (2 * kLane)));

inline std::uint64_t Spread(Pixel p) {
  return (p & 0xFFull) | (static_cast<std::uint64_t>(p & 0xFF00u) << (kLane - 8)) |
         (static_cast<std::uint64_t>(p & 0xFF0000u) << (2 * kLane - 16));
}

// A sum of weighted spread pixels back to spread 8-bit channels, rounded.
inline std::uint64_t Reduce(std::uint64_t sum) {
  return ((sum + kRounding) >> kWeightBits) & kLaneMask;
}

inline Pixel Pack(std::uint64_t spread) {
  return static_cast<Pixel>((spread & 0xFF) | ((spread >> (kLane - 8)) & 0xFF00u) |
                            ((spread >> (2 * kLane - 16)) & 0xFF0000u));
}

// Each output pixel k of one axis reads a run of `width` consecutive source pixels from
// `first[k]`, with the weights weight[k * width ...]. Every run has the same width, the widest
// any pixel needs (zero weights fill the others), so the inner loops run a fixed count.
struct AxisTaps {
  int width = 0;
  std::vector<int> first;
  std::vector<std::int32_t> weight;
  int lowest = 0, highest = 0;  // the source pixels the runs read, highest included
};

// Taps that resample the source interval [start, start + length) of an axis of `size` pixels
// onto `n` pixels: box filter where it shrinks, linear interpolation where it grows. Source
// positions beyond the axis read its end pixels.
AxisTaps MakeTaps(double start, double length, int size, int n) {
  // The weights of each output pixel as a run from source pixel runFirst[k].
  std::vector<int> runFirst(static_cast<std::size_t>(n));
  std::vector<std::vector<double>> runs(static_cast<std::size_t>(n));
  const double scale = length / n;
  for (int k = 0; k < n; ++k) {
    std::vector<double>& run = runs[static_cast<std::size_t>(k)];
    int& lo = runFirst[static_cast<std::size_t>(k)];
    const auto add = [&](int p, double w) {
      p = std::clamp(p, 0, size - 1);
      if (run.empty()) lo = p;
      if (p < lo) {
        run.insert(run.begin(), static_cast<std::size_t>(lo - p), 0.0);
        lo = p;
      }
      if (static_cast<std::size_t>(p - lo) >= run.size())
        run.resize(static_cast<std::size_t>(p - lo) + 1, 0.0);
      run[static_cast<std::size_t>(p - lo)] += w;
    };
    if (scale > 1.0) {
      const double from = start + k * scale, to = from + scale;
      for (int p = static_cast<int>(std::floor(from)); p < to; ++p) {
        const double overlap = std::min(to, p + 1.0) - std::max(from, static_cast<double>(p));
        if (overlap > 1e-9) add(p, overlap / scale);
      }
    } else {
      const double c = start + (k + 0.5) * scale - 0.5;
      const double p0 = std::floor(c);
      const double f = c - p0;
      add(static_cast<int>(p0), 1.0 - f);
      if (f > 1e-9) add(static_cast<int>(p0) + 1, f);
    }
    if (run.empty()) add(static_cast<int>(start), 1.0);
  }

  AxisTaps t;
  for (const auto& run : runs) t.width = std::max(t.width, static_cast<int>(run.size()));
  t.width = std::min(t.width, size);
  t.first.resize(static_cast<std::size_t>(n));
  t.weight.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(t.width), 0);
  t.lowest = size - 1;
  t.highest = 0;
  for (int k = 0; k < n; ++k) {
    const auto& run = runs[static_cast<std::size_t>(k)];
    // A run that would read past the axis starts earlier, zeros in front.
    const int first = std::min(runFirst[static_cast<std::size_t>(k)], size - t.width);
    const int skip = runFirst[static_cast<std::size_t>(k)] - first;
    // To fixed point, the rounding error given to the heaviest weight so the sum is exact.
    double total = 0;
    for (double w : run) total += w;
    std::int32_t* out =
        t.weight.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(t.width);
    std::int32_t sum = 0;
    int heaviest = skip;
    for (std::size_t r = 0; r < run.size(); ++r) {
      const int at = skip + static_cast<int>(r);
      out[at] = static_cast<std::int32_t>(std::lround(run[r] / total * kOne));
      sum += out[at];
      if (out[at] > out[heaviest]) heaviest = at;
    }
    out[heaviest] += kOne - sum;
    t.first[static_cast<std::size_t>(k)] = first;
    t.lowest = std::min(t.lowest, first);
    t.highest = std::max(t.highest, first + t.width - 1);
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

}  // namespace

FitMode FitModeFor(bool stretchImagesToFit, bool randomImagePosition) {
  if (randomImagePosition) return FitMode::RandomPosition;
  return stretchImagesToFit ? FitMode::Fit : FitMode::OwnSize;
}

FitPlan PlanFit(PictureSize picture, PictureSize screen, FitMode mode, PictureSize region) {
  FitPlan plan;
  if (picture.width <= 0 || picture.height <= 0 || screen.width <= 0 || screen.height <= 0)
    return plan;
  plan.source = {0, 0, static_cast<double>(picture.width), static_cast<double>(picture.height)};
  const auto centred = [&](PictureSize s) {
    const int x = (screen.width - s.width) / 2, y = (screen.height - s.height) / 2;
    return Rect{x, y, x + s.width, y + s.height};
  };
  switch (mode) {
    case FitMode::Fit:
      plan.dest = centred(FitInside(picture, screen));
      break;
    case FitMode::OwnSize: {
      const bool fits = picture.width <= screen.width && picture.height <= screen.height;
      plan.dest = centred(fits ? picture : FitInside(picture, screen));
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

namespace {

// Draws `source` of a picture of `shape` onto `dest`. `rows(y)` gives stored row y of its pixels;
// once told by rows.Keep(n) how many rows one output row reads at most, it is asked for rows in
// increasing order, never for one more than n rows above the lowest it was last asked for, so a
// reader that keeps the last n rows can serve it (RowWindow).
template <typename Rows>
void DrawRows(Surface& frame, const Rect& dest, const platform::PictureShape& shape,
              const PictureWindow& source, Rows& rows) {
  if (dest.Empty() || shape.pixels.width <= 0 || shape.pixels.height <= 0 || source.width <= 0 ||
      source.height <= 0)
    return;

  // Cut dest to the frame, and the source with it.
  const Rect cut{std::max(dest.Left, 0), std::max(dest.Top, 0), std::min(dest.Right, frame.Width()),
                 std::min(dest.Bottom, frame.Height())};
  if (cut.Empty()) return;
  const double perX = source.width / dest.Width(), perY = source.height / dest.Height();
  const double a0 = source.left + (cut.Left - dest.Left) * perX;
  const double b0 = source.top + (cut.Top - dest.Top) * perY;
  const double aw = cut.Width() * perX, bh = cut.Height() * perY;

  // From the upright full-size picture to the stored, possibly reduced pixels.
  const Orientation o = shape.orientation;
  const bool swap = platform::SwapsAxes(o);
  const int sw = shape.pixels.width, sh = shape.pixels.height;
  const double fullUw = swap ? shape.stored.height : shape.stored.width;
  const double fullUh = swap ? shape.stored.width : shape.stored.height;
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
  rows.Keep(yt.width);
  const std::ptrdiff_t stride = frame.Stride();
  const Walk walk = WalkFor(o, cut.Width(), cut.Height(), stride);
  Pixel* base = frame.Data() + cut.Top * stride + cut.Left + walk.origin;

  // One row of the output grid: first the source rows averaged into a row of spread columns,
  // then the columns averaged.
  const int x0 = xt.lowest, span = xt.highest - xt.lowest + 1;
  const auto spanSize = static_cast<std::size_t>(span);
  std::vector<std::uint64_t> column(spanSize);
  for (int j = 0; j < outH; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    const std::int32_t* wy = yt.weight.data() + jj * static_cast<std::size_t>(yt.width);
    std::fill(column.begin(), column.end(), 0u);
    for (int t = 0; t < yt.width; ++t) {
      const auto weight = static_cast<std::uint64_t>(wy[t]);
      if (weight == 0) continue;
      const Pixel* row = rows(yt.first[jj] + t) + x0;
      for (std::size_t x = 0; x < spanSize; ++x) column[x] += weight * Spread(row[x]);
    }
    for (std::uint64_t& c : column) c = Reduce(c);

    Pixel* out = base + j * walk.stepJ;
    const std::uint64_t* col = column.data() - x0;
    const int* first = xt.first.data();
    const std::int32_t* wx = xt.weight.data();
    const int width = xt.width;
    for (int i = 0; i < outW; ++i, out += walk.stepI, wx += width) {
      const std::uint64_t* c = col + first[i];
      std::uint64_t sum = 0;
      for (int t = 0; t < width; ++t) sum += static_cast<std::uint64_t>(wx[t]) * c[t];
      *out = Pack(Reduce(sum));
    }
  }
}

// The rows of a whole picture.
class WholeRows {
 public:
  explicit WholeRows(const Surface& pixels) : pixels_(pixels) {}
  void Keep(int) {}
  const Pixel* operator()(int y) const { return pixels_.Row(y); }

 private:
  const Surface& pixels_;
};

// The rows of a reader as DrawRows asks for them: the last rows read are kept, every earlier one
// is gone, so a photograph never needs more memory than a few of its rows.
class RowWindow {
 public:
  explicit RowWindow(platform::PictureReader& reader)
      : reader_(reader), width_(reader.Shape().pixels.width) {}

  void Keep(int rows) {
    keep_ = std::max(rows, 1);
    rows_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(keep_), 0);
  }

  const Pixel* operator()(int y) {
    if (y < next_ - keep_) throw std::logic_error("a row of the picture is asked for again");
    while (next_ <= y) reader_.ReadRow(Slot(next_++));
    return Slot(y);
  }

 private:
  Pixel* Slot(int y) {
    return rows_.data() + static_cast<std::size_t>(y % keep_) * static_cast<std::size_t>(width_);
  }
  platform::PictureReader& reader_;
  int width_;
  int keep_ = 0;
  std::vector<Pixel> rows_;
  int next_ = 0;
};

}  // namespace

void DrawPicture(Surface& frame, const Rect& dest, const Picture& picture,
                 const PictureWindow& source) {
  const platform::PictureShape shape{
      picture.orientation, picture.stored, {picture.pixels.Width(), picture.pixels.Height()}};
  WholeRows rows(picture.pixels);
  DrawRows(frame, dest, shape, source, rows);
}

PictureSize DecodeSizeFor(PictureSize upright, const FrameRequest& request) {
  const FitPlan plan = PlanFit(upright, request.screen, request.mode, request.placementRegion);
  if (plan.dest.Empty()) return PictureSize{1, 1};
  const auto whole = [](double full, int shownPixels, double window) {
    return static_cast<int>(std::ceil(full * shownPixels / window - 1e-6));
  };
  return PictureSize{whole(upright.width, plan.dest.Width(), plan.source.width),
                     whole(upright.height, plan.dest.Height(), plan.source.height)};
}

Rect PrepareFrame(const std::string& path, const FrameRequest& request, platform::Random& random,
                  Surface& frame, std::stop_token stop) {
  FitPlan plan;
  const auto shown = [&](PictureSize upright) {
    plan = PlanFit(upright, request.screen, request.mode, request.placementRegion);
    return DecodeSizeFor(upright, request);
  };
  const std::unique_ptr<platform::PictureReader> picture =
      platform::OpenPictureFile(path, shown, stop);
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
  RowWindow rows(*picture);
  DrawRows(frame, d, picture->Shape(), plan.source, rows);
  return d;
}

}  // namespace qm::saver
