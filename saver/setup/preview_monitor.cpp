#include "saver/setup/preview_monitor.h"

namespace qm::saver {

using platform::CopyRect;
using platform::Rect;

namespace {
constexpr platform::Pixel kWhite = 0xFFFFFF;
}

// The strip right of and below the 100 x 100 monitor picture belongs to the white ground the
// monitor stands on; it is painted once and never drawn over.
TPreviewMonitor::TPreviewMonitor()
    : imgMonitorBitBlt(kSide, kSide, kWhite), imgMonitor(kSide, kSide, kWhite) {}

void TPreviewMonitor::Redraw(const Options& options, platform::Random& random) {
  const int W = imgFullScreen.Width();
  const int H = imgFullScreen.Height();
  const int w = W / 2;
  const int h = H / 2;  // the small sample's last row is never shown
  const bool fullScreen =
      options.StretchImagesToFit || IsLowResolution(options.ScreenWidth, options.ScreenHeight);

  CopyRect(imgMonitorBitBlt, Rect{0, 0, 100, 100}, imgMonitorBackup, Rect{0, 0, 100, 100});

  if (fullScreen) {
    // The sample's last column and row are left out and the rest stretched over the screen area.
    CopyRect(imgMonitorBitBlt, Rect{12, 10, 12 + W, 10 + H}, imgFullScreen,
             Rect{0, 0, W - 1, H - 1});
  } else {
    int left = 12;
    int top = 10;
    if (options.RandomImagePosition) {
      left = 12 + random.R(35);
      top = 12 + random.R(17);
    }
    CopyRect(imgMonitorBitBlt, Rect{left, top, left + w, top + h}, imgSmallScreen,
             Rect{0, 0, w, h});
  }

  if (options.ShowFlag) CopyRect(imgMonitorBitBlt, kFlagSpot, imgFlag, Rect{0, 0, 19, 10});

  CopyRect(imgMonitor, Rect{0, 0, 104, 104}, imgMonitorBitBlt, Rect{0, 0, 104, 104});
}

}  // namespace qm::saver
