// Fitting and resampling. The resampler works in the file's stored orientation, so it reads the
// decoded pixels row by row as they lie in memory, and writes each result straight to its
// upright place on the frame: no turned copy of the picture is ever made.
#include "saver/pictures/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <utility>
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

// The kernel: Lanczos-3, widened by the ratio where the picture shrinks, so that it takes out
// what the frame's pixels cannot hold (a box filter lets fine patterns through as moiré), and
// as it is where the picture grows.
constexpr double kLobes = 3.0;

double Lanczos3Exact(double x) {
  if (x < 1e-9) return 1.0;
  const double px = std::numbers::pi * x;
  return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// From a table, interpolated: a picture's taps take tens of thousands of values, and two sines
// each cost more than the rest of making them. The table's steps (1/1024) keep the error below a
// millionth, far under the weights' own steps (1/16384).
double Lanczos3(double x) {
  constexpr int kSteps = 1024;
  constexpr int kSize = static_cast<int>(kLobes) * kSteps + 2;
  static const std::vector<double> table = [] {
    std::vector<double> t(kSize);
    for (int i = 0; i < kSize; ++i)
      t[static_cast<std::size_t>(i)] =
          i < kSize - 2 ? Lanczos3Exact(static_cast<double>(i) / kSteps) : 0.0;
    return t;
  }();
  x = std::abs(x) * kSteps;
  if (x >= kLobes * kSteps) return 0.0;
  const auto i = static_cast<std::size_t>(x);
  const double f = x - static_cast<double>(i);
  return table[i] + (table[i + 1] - table[i]) * f;
}

// Fixed point, in 16-bit lanes, so that each multiply takes the high half of a 16 x 16-bit
// product (one vector instruction for eight values), weights in units of 2^-14 (a weight may
// pass 1 where the kernel meets an edge). A source channel v is held as v * 2^7; the pass down
// gives it in units of 2^-5, doubled to 2^-6 for the pass across, which gives it in units of
// 2^-4. Each product is rounded down; the bias that this adds (half a unit per weight) is given
// back in the sum's starting value.
constexpr int kWeightBits = 14;
constexpr int kSourceShift = 7;
constexpr int kOutBits = 4;

inline std::int16_t MulHigh(std::int16_t value, std::int16_t weight) {
  return static_cast<std::int16_t>((static_cast<std::int32_t>(value) * weight) >> 16);
}

// Each output pixel k of one axis reads a run of `width` consecutive source pixels from
// `first[k]`, with the weights weight[k * width ...]. Every run has the same width, the widest
// any pixel needs (zero weights fill the others), so that a ring of `width` rows holds what an
// output row reads.
struct AxisTaps {
  int width = 0;
  std::vector<int> first;
  std::vector<std::int16_t> weight;
  std::vector<std::int16_t> start;  // each sum's starting value: the rounding given back
  // The weights of each run that are not zero lie at [from, to) of it: the others are skipped.
  std::vector<int> from, to;
  int lowest = 0, highest = 0;  // the source pixels the runs read, highest included
};

// Taps that resample the source interval [start, start + length) of an axis of `size` pixels
// onto `n` pixels. Where the kernel reaches beyond the axis, the weights of the pixels on it are
// made whole again.
AxisTaps MakeTaps(double start, double length, int size, int n) {
  constexpr int one = 1 << kWeightBits;
  // The positive weights of an output pixel may add up to 1.9 (above 1 by the negative lobes)
  // before the sums could leave 16 bits: 255 * 2^6 * 1.9 < 2^15.
  constexpr int maxPositive = one * 19 / 10;
  const double scale = length / n, widen = std::max(scale, 1.0), support = kLobes * widen;
  std::vector<int> runFirst(static_cast<std::size_t>(n));
  std::vector<std::vector<double>> runs(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const double centre = start + (k + 0.5) * scale - 0.5;
    const int lo = std::max(0, static_cast<int>(std::floor(centre - support)) + 1);
    const int hi = std::min(size - 1, static_cast<int>(std::ceil(centre + support)) - 1);
    std::vector<double>& run = runs[static_cast<std::size_t>(k)];
    double total = 0;
    for (int p = lo; p <= hi; ++p) {
      run.push_back(Lanczos3((p - centre) / widen));
      total += run.back();
    }
    if (run.empty() || total < 1e-6) {  // nothing of the kernel on the axis: the nearest pixel
      run.assign(1, 1.0);
      runFirst[static_cast<std::size_t>(k)] =
          std::clamp(static_cast<int>(std::lround(centre)), 0, size - 1);
      continue;
    }
    for (double& w : run) w /= total;
    runFirst[static_cast<std::size_t>(k)] = lo;
  }

  AxisTaps t;
  for (const auto& run : runs) t.width = std::max(t.width, static_cast<int>(run.size()));
  t.width = std::min(t.width, size);
  t.first.resize(static_cast<std::size_t>(n));
  t.weight.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(t.width), 0);
  t.start.resize(static_cast<std::size_t>(n));
  t.from.resize(static_cast<std::size_t>(n));
  t.to.resize(static_cast<std::size_t>(n));
  t.lowest = size - 1;
  t.highest = 0;
  std::vector<int> fixed;
  for (int k = 0; k < n; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const std::vector<double>& run = runs[kk];
    // A run that would read past the axis starts earlier, zeros in front.
    const int first = std::min(runFirst[kk], size - t.width);
    const int skip = runFirst[kk] - first;
    // To fixed point, the rounding error given to the heaviest weight so the sum is exact.
    fixed.assign(run.size(), 0);
    int sum = 0, positive = 0;
    std::size_t heaviest = 0;
    for (std::size_t r = 0; r < run.size(); ++r) {
      fixed[r] = static_cast<int>(std::lround(run[r] * one));
      sum += fixed[r];
      if (fixed[r] > fixed[heaviest]) heaviest = r;
    }
    fixed[heaviest] += one - sum;
    for (int w : fixed) positive += std::max(w, 0);
    if (positive > maxPositive) {
      // Never for this kernel; were it so, the negative lobes go rather than the sums overflow.
      sum = 0;
      for (int& w : fixed) {
        w = static_cast<int>(static_cast<long long>(std::max(w, 0)) * one / positive);
        sum += w;
      }
      fixed[heaviest] += one - sum;
    }
    std::int16_t* out = t.weight.data() + kk * static_cast<std::size_t>(t.width);
    int used = 0, from = t.width, to = 0;
    for (std::size_t r = 0; r < run.size(); ++r) {
      const int at = skip + static_cast<int>(r);
      out[at] = static_cast<std::int16_t>(fixed[r]);
      if (fixed[r] == 0) continue;
      ++used;
      from = std::min(from, at);
      to = at + 1;
    }
    t.start[kk] = static_cast<std::int16_t>(used / 2);
    t.from[kk] = std::min(from, to);
    t.to[kk] = to;
    t.first[kk] = first;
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

// Every row of the ring and of a block holds the four bytes of each pixel (the fourth, always
// zero, is carried along rather than taken out, which costs more). A block is the pass down's
// result for kBlockRows output rows, laid out so that the pass across reads each source column of
// all of them as one run of kLanes values.
constexpr int kChannels = 4;
constexpr int kBlockRows = 16;
constexpr int kLanes = kBlockRows * kChannels;
// The pass down's rows go into a block kGroup at a time, so that each of its cache lines is
// fetched once for them, not once for each.
constexpr std::size_t kGroup = 4;
// The pass down goes over a row in pieces of this many values, so that the piece of the sum
// stays in the first-level cache while the ring's rows add to it.
constexpr std::size_t kPiece = 4096;

// A stored row's bytes, each v * 2^7.
void Widen(const Pixel* from, int count, std::int16_t* to) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(from);
  const std::size_t n = static_cast<std::size_t>(count) * kChannels;
  for (std::size_t e = 0; e < n; ++e) to[e] = static_cast<std::int16_t>(bytes[e] << kSourceShift);
}

// The pass down over [from, to) of a row: the sum of `count` ring rows, each times its weight,
// added to what `sum` holds, then doubled.
QM_VECTOR_CLONES void Down(std::int16_t* sum, const std::int16_t* const* rows,
                           const std::int16_t* weight, std::size_t count, std::size_t from,
                           std::size_t to) {
  std::size_t t = 0;
  for (; t + 4 <= count; t += 4) {
    const std::int16_t *r0 = rows[t], *r1 = rows[t + 1], *r2 = rows[t + 2], *r3 = rows[t + 3];
    const std::int16_t w0 = weight[t], w1 = weight[t + 1], w2 = weight[t + 2], w3 = weight[t + 3];
    for (std::size_t e = from; e < to; ++e)
      sum[e] = static_cast<std::int16_t>(sum[e] + MulHigh(r0[e], w0) + MulHigh(r1[e], w1) +
                                         MulHigh(r2[e], w2) + MulHigh(r3[e], w3));
  }
  for (; t < count; ++t) {
    const std::int16_t* r0 = rows[t];
    const std::int16_t w0 = weight[t];
    for (std::size_t e = from; e < to; ++e)
      sum[e] = static_cast<std::int16_t>(sum[e] + MulHigh(r0[e], w0));
  }
  for (std::size_t e = from; e < to; ++e) sum[e] = static_cast<std::int16_t>(sum[e] * 2);
}

// The pass across a block: for each output column in [begin, end) its kLanes sums, as bytes.
QM_VECTOR_CLONES void Across(const std::int16_t* block, const AxisTaps& xt, std::size_t begin,
                             std::size_t end, unsigned char* bytes) {
  const auto width = static_cast<std::size_t>(xt.width);
  std::int16_t sum[kLanes];
  for (std::size_t i = begin; i < end; ++i, bytes += kLanes) {
    const auto from = static_cast<std::size_t>(xt.from[i]);
    const std::int16_t* column =
        block + (static_cast<std::size_t>(xt.first[i] - xt.lowest) + from) * kLanes;
    const std::int16_t* weight = xt.weight.data() + i * width;
    std::fill(sum, sum + kLanes, xt.start[i]);
    for (std::size_t t = from, to = static_cast<std::size_t>(xt.to[i]); t < to;
         ++t, column += kLanes) {
      const std::int16_t wt = weight[t];
      for (int k = 0; k < kLanes; ++k)
        sum[k] = static_cast<std::int16_t>(sum[k] + MulHigh(column[k], wt));
    }
    for (int k = 0; k < kLanes; ++k)
      bytes[k] = static_cast<unsigned char>(
          std::clamp((sum[k] + (1 << (kOutBits - 1))) >> kOutBits, 0, 255));
  }
}

// The rows of a picture averaged over blocks of fx x fy pixels (the last block of a row or a
// column over the pixels left), asked for as DrawRows asks for rows; with blocks of one pixel,
// the rows themselves.
template <typename Rows>
class BlockAverage {
 public:
  BlockAverage(Rows& rows, int width, int height, int fx, int fy)
      : rows_(rows), width_(width), height_(height), fx_(fx), fy_(fy) {
    if (fx == 1 && fy == 1) return;
    const auto reduced = static_cast<std::size_t>((width + fx - 1) / fx);
    sums_.resize(reduced * kChannels);
    row_.resize(reduced);
  }

  const Pixel* operator()(int y) {
    if (fx_ == 1 && fy_ == 1) return rows_(y);
    std::fill(sums_.begin(), sums_.end(), 0);
    const int from = y * fy_, to = std::min(height_, from + fy_);
    for (int sy = from; sy < to; ++sy) {
      const Pixel* source = rows_(sy);
      std::uint64_t* sum = sums_.data();
      for (int x = 0; x < width_; x += fx_, sum += kChannels) {
        const int end = std::min(width_, x + fx_);
        std::uint64_t b = 0, g = 0, r = 0;
        for (int sx = x; sx < end; ++sx) {
          const Pixel p = source[sx];
          b += p & 0xFF;
          g += (p >> 8) & 0xFF;
          r += (p >> 16) & 0xFF;
        }
        sum[0] += b;
        sum[1] += g;
        sum[2] += r;
      }
    }
    const auto rowsIn = static_cast<std::uint64_t>(to - from);
    for (std::size_t i = 0; i < row_.size(); ++i) {
      const int x = static_cast<int>(i) * fx_;
      const std::uint64_t count =
          rowsIn * static_cast<std::uint64_t>(std::min(width_, x + fx_) - x);
      const std::uint64_t* sum = sums_.data() + i * kChannels;
      const auto mean = [&](int c) { return static_cast<Pixel>((sum[c] + count / 2) / count); };
      row_[i] = mean(2) << 16 | mean(1) << 8 | mean(0);
    }
    return row_.data();
  }

 private:
  Rows& rows_;
  int width_, height_, fx_, fy_;
  std::vector<std::uint64_t> sums_;  // blue, green, red (and a fourth, unused) of each block
  std::vector<Pixel> row_;
};

// Draws `source` of a picture of `shape` onto `dest`. `rows(y)` gives stored row y of its pixels;
// it is asked for rows in increasing order, each once at most (rows skipped are never asked
// for), and the row it gave may be overwritten by the next.
template <typename Rows>
void DrawRows(Surface& frame, const Rect& dest, const platform::PictureShape& shape,
              const PictureWindow& source, Rows& rows) {
  if (dest.Empty() || shape.pixels.width <= 0 || shape.pixels.height <= 0 || source.width <= 0 ||
      source.height <= 0)
    return;

  // Cut dest to the frame, and the source with it.
  const Rect cut = platform::Intersection(dest, {0, 0, frame.Width(), frame.Height()});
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

  // Shrunk by more than four, each output row would read six times the ratio of source rows,
  // each of the picture's full width, and the taps as many weights: for a panorama 65535 pixels
  // wide in a preview window, gigabytes. There the source is first averaged over blocks of
  // fx x fy pixels (the last ones of a row or column over what is left), which leaves the kernel a
  // ratio between 2 and 4, where it does what it does at every other size.
  const auto prefilter = [](double ratio) {
    return ratio >= 4 ? static_cast<int>(std::min(ratio / 2, 1e9)) : 1;
  };
  const int fx = std::min(prefilter(xLength / outW), sw),
            fy = std::min(prefilter(yLength / outH), sh);
  const int rw = (sw + fx - 1) / fx, rh = (sh + fy - 1) / fy;
  BlockAverage<Rows> averaged(rows, sw, sh, fx, fy);
  const AxisTaps xt = MakeTaps(xStart / fx, xLength / fx, rw, outW);
  const AxisTaps yt = MakeTaps(yStart / fy, yLength / fy, rh, outH);
  const std::ptrdiff_t stride = frame.Stride();
  const Walk walk = WalkFor(o, cut.Width(), cut.Height(), stride);
  Pixel* base = frame.Data() + cut.Top * stride + cut.Left + walk.origin;

  // The ring: the source rows that output row j reads (yt.width of them), each held from column
  // x0 on, widened. Row y lives in slot y % yt.width.
  const int x0 = xt.lowest, span = xt.highest - xt.lowest + 1;
  const auto values = static_cast<std::size_t>(span) * kChannels;
  const auto ringRows = static_cast<std::size_t>(yt.width);
  std::vector<std::int16_t> ring(ringRows * values), down(kGroup * values);
  std::vector<std::int16_t> block(static_cast<std::size_t>(span) * kLanes, 0);
  const auto slot = [&](int y) {
    return ring.data() + static_cast<std::size_t>(y) % ringRows * values;
  };
  int next = yt.first.empty() ? 0 : yt.first[0];

  // The pass across for the block's first `count` rows, output rows j0 on, kColumns output
  // columns at a time.
  constexpr std::size_t kColumns = 256;
  std::vector<unsigned char> sums(kColumns * kLanes);
  const auto across = [&](int j0, int count) {
    for (std::size_t begin = 0; begin < static_cast<std::size_t>(outW); begin += kColumns) {
      const std::size_t end = std::min(static_cast<std::size_t>(outW), begin + kColumns);
      Across(block.data(), xt, begin, end, sums.data());
      const unsigned char* bytes = sums.data();
      for (std::size_t i = begin; i < end; ++i, bytes += kLanes) {
        Pixel* out = base + static_cast<std::ptrdiff_t>(i) * walk.stepI + j0 * walk.stepJ;
        for (int r = 0; r < count; ++r, out += walk.stepJ) {
          Pixel p;
          std::memcpy(&p, bytes + r * kChannels, sizeof p);
          *out = p & 0x00FFFFFFu;
        }
      }
    }
  };

  std::vector<const std::int16_t*> taps(ringRows);
  for (int j = 0; j < outH; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    const int first = yt.first[jj];
    for (; next < first + yt.width; ++next) Widen(averaged(next) + x0, span, slot(next));

    // The pass down, into the group's row of `down`.
    const int lane = j % kBlockRows;
    const std::size_t member = static_cast<std::size_t>(lane) % kGroup;
    std::int16_t* sum = down.data() + member * values;
    const auto from = static_cast<std::size_t>(yt.from[jj]),
               to = static_cast<std::size_t>(yt.to[jj]);
    for (std::size_t t = from; t < to; ++t) taps[t - from] = slot(first + static_cast<int>(t));
    std::fill(sum, sum + values, yt.start[jj]);
    for (std::size_t piece = 0; piece < values; piece += kPiece)
      Down(sum, taps.data(), yt.weight.data() + jj * ringRows + from, to - from, piece,
           std::min(values, piece + kPiece));
    // A full group into the block's lanes, its rows side by side in each column.
    const bool last = j == outH - 1;
    if (member == kGroup - 1 || last) {
      const std::size_t rowsDown = member + 1;
      std::int16_t* into =
          block.data() + static_cast<std::size_t>(lane - static_cast<int>(member)) * kChannels;
      for (std::size_t x = 0; x < static_cast<std::size_t>(span); ++x, into += kLanes)
        for (std::size_t g = 0; g < rowsDown; ++g)
          std::memcpy(into + g * kChannels, down.data() + g * values + x * kChannels,
                      kChannels * sizeof(std::int16_t));
    }
    if (lane == kBlockRows - 1 || last) across(j - lane, lane + 1);
  }
}

// The rows of a whole picture.
class WholeRows {
 public:
  explicit WholeRows(const Surface& pixels) : pixels_(pixels) {}
  const Pixel* operator()(int y) const { return pixels_.Row(y); }

 private:
  const Surface& pixels_;
};

// The rows of a reader as DrawRows asks for them, through one row of memory: a photograph is
// never held whole, only the rows being drawn (in DrawRows' ring).
class RowReader {
 public:
  explicit RowReader(platform::PictureReader& reader)
      : reader_(reader), row_(static_cast<std::size_t>(reader.Shape().pixels.width)) {}

  const Pixel* operator()(int y) {
    if (y < next_) throw std::logic_error("a row of the picture is asked for again");
    while (next_ <= y) {
      reader_.ReadRow(row_.data());
      ++next_;
    }
    return row_.data();
  }

 private:
  platform::PictureReader& reader_;
  std::vector<Pixel> row_;
  int next_ = 0;
};

}  // namespace

void DrawPicture(Surface& frame, const Rect& dest, const Picture& picture,
                 const PictureWindow& source) {
  const platform::PictureShape shape{picture.orientation,
                                     picture.stored,
                                     {picture.pixels.Width(), picture.pixels.Height()},
                                     picture.taken};
  WholeRows rows(picture.pixels);
  DrawRows(frame, dest, shape, source, rows);
}

namespace {

// DecodeSizeFor, of the plan made for the picture.
PictureSize DecodeSizeOf(PictureSize upright, const FitPlan& plan) {
  if (plan.dest.Empty()) return PictureSize{1, 1};
  const auto whole = [](double full, int shownPixels, double window) {
    return static_cast<int>(std::ceil(full * shownPixels / window - 1e-6));
  };
  return PictureSize{whole(upright.width, plan.dest.Width(), plan.source.width),
                     whole(upright.height, plan.dest.Height(), plan.source.height)};
}

}  // namespace

PictureSize DecodeSizeFor(PictureSize upright, const FrameRequest& request) {
  return DecodeSizeOf(upright,
                      PlanFit(upright, request.screen, request.mode, request.placementRegion));
}

Rect PrepareFrame(const std::string& path, const FrameRequest& request, platform::Random& random,
                  Surface& frame, std::stop_token stop) {
  platform::PictureShape shape;
  return PrepareFrameWithShape(path, request, random, frame, std::move(stop), shape);
}

Rect PrepareFrameWithShape(const std::string& path, const FrameRequest& request,
                           platform::Random& random, Surface& frame, std::stop_token stop,
                           platform::PictureShape& shape) {
  FitPlan plan;
  const auto shown = [&](PictureSize upright) {
    plan = PlanFit(upright, request.screen, request.mode, request.placementRegion);
    return DecodeSizeOf(upright, plan);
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
  RowReader rows(*picture);
  DrawRows(frame, d, picture->Shape(), plan.source, rows);
  shape = picture->Shape();
  return d;
}

}  // namespace qm::saver
