// The portable halves of the shadowed text of text_drawing.h (text_drawing_detail.h).
#include "platform/text_drawing_detail.h"

#include <algorithm>

namespace qm::platform::text_drawing_detail {

ShadowGeometry ShadowFor(int pixelHeight) {
  const int outline = std::max(1, (pixelHeight + 8) / 16);
  return {outline, 2 * outline};
}

Rect WriteBackChanged(Surface& surface, const Rect& r, const Pixel* drawing, std::size_t stride) {
  Rect changed{r.Right, r.Bottom, r.Left, r.Top};
  for (int y = 0; y < r.Height(); ++y) {
    Pixel* to = surface.Row(r.Top + y) + r.Left;
    const Pixel* from = drawing + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < r.Width(); ++x) {
      const Pixel p = from[x] & 0x00FFFFFFu;
      if (p == to[x]) continue;
      to[x] = p;
      changed = {std::min(changed.Left, r.Left + x), std::min(changed.Top, r.Top + y),
                 std::max(changed.Right, r.Left + x + 1), std::max(changed.Bottom, r.Top + y + 1)};
    }
  }
  return changed.Empty() ? Rect{} : changed;
}

}  // namespace qm::platform::text_drawing_detail
