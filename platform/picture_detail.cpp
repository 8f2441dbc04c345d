// The picture decoders' shared helpers of picture_detail.h, for every platform.
#include "platform/picture_detail.h"

#include <algorithm>
#include <new>

namespace qm::platform::picture_detail {

PictureError Failure(const std::string& path, const std::string& what) {
  return PictureError("cannot decode the picture file \"" + path + "\": " + what);
}

void CheckBudget(PictureSize decoded, const std::string& path) {
  if (decoded.width <= 0 || decoded.height <= 0) throw Failure(path, "the picture is empty");
  if (static_cast<long long>(decoded.width) * decoded.height > kMaxPicturePixels)
    throw Failure(path, "the picture is too large");
}

void CheckStreamedBudget(PictureSize read, const std::string& path) {
  if (read.width <= 0 || read.height <= 0) throw Failure(path, "the picture is empty");
  if (static_cast<long long>(read.width) * read.height > kMaxStreamedPicturePixels)
    throw Failure(path, "the picture is too large");
}

Picture ReadWhole(PictureReader& reader, const std::string& path) {
  const PictureShape& shape = reader.Shape();
  CheckBudget(shape.pixels, path);
  Picture picture;
  picture.orientation = shape.orientation;
  picture.stored = shape.stored;
  picture.taken = shape.taken;
  try {
    picture.pixels.Resize(shape.pixels.width, shape.pixels.height);
  } catch (const std::bad_alloc&) {
    throw Failure(path, "out of memory");
  }
  for (int y = 0; y < shape.pixels.height; ++y) reader.ReadRow(picture.pixels.Row(y));
  return picture;
}

void ThrowIfStopped(const std::stop_token& stop, const std::string& path) {
  if (stop.stop_requested()) throw Failure(path, "stopped");
}

PictureSize NeededStoredSize(const ShownSize& shown, Orientation orientation, PictureSize stored) {
  const bool swap = SwapsAxes(orientation);
  const PictureSize upright = swap ? PictureSize{stored.height, stored.width} : stored;
  PictureSize want = shown ? shown(upright) : upright;
  if (swap) want = {want.height, want.width};
  const auto clamp = [](int v, int full) { return v < 1 ? 1 : (v > full ? full : v); };
  return {clamp(want.width, stored.width), clamp(want.height, stored.height)};
}

unsigned ReductionEighths(PictureSize full, PictureSize need) {
  // In tenths: 18 / 10 of what is shown, at most the whole axis.
  const auto wanted = [](int fullSide, int shown) {
    return std::min(static_cast<long long>(fullSide) * 10, static_cast<long long>(shown) * 18);
  };
  const long long wantW = wanted(full.width, need.width), wantH = wanted(full.height, need.height);
  for (unsigned m = 1; m < 8; ++m) {
    const PictureSize r = ReducedSize(full, m);
    if (static_cast<long long>(r.width) * 10 >= wantW &&
        static_cast<long long>(r.height) * 10 >= wantH)
      return m;
  }
  return 8;
}

PictureSize ReducedSize(PictureSize full, unsigned eighths) {
  const auto side = [&](int v) {
    return static_cast<int>((static_cast<long long>(v) * eighths + 7) / 8);
  };
  return {side(full.width), side(full.height)};
}

}  // namespace qm::platform::picture_detail
