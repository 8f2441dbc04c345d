// The picture decoders' shared helpers of picture_detail.h, for every platform.
#include "platform/picture_detail.h"

namespace qm::platform::picture_detail {

PictureError Failure(const std::string& path, const std::string& what) {
  return PictureError("cannot decode the picture file \"" + path + "\": " + what);
}

void CheckBudget(PictureSize decoded, const std::string& path) {
  if (decoded.width <= 0 || decoded.height <= 0) throw Failure(path, "the picture is empty");
  if (static_cast<long long>(decoded.width) * decoded.height > kMaxPicturePixels)
    throw Failure(path, "the picture is too large");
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

}  // namespace qm::platform::picture_detail
