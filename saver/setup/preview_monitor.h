// The miniature monitor of the Screen page. Each redraw starts from the stored monitor picture
// and shows, on its dark screen area, how the show will place its pictures: the full-screen
// sample filling the screen, the half-size sample in the top left corner, or the half-size sample
// at a random place; the flag, when on, sits in the screen's lower right part in every mode.
//
// Qt-free: the pictures are platform surfaces, the copies platform::CopyRect.
#pragma once

#include "platform/random.h"
#include "platform/surface.h"

namespace qm::saver {

class TPreviewMonitor {
 public:
  static constexpr int kSide = 105;  // scratch surface and visible preview
  // The dark screen area of the 100 x 100 monitor picture, which the 78 x 59 full-screen sample
  // covers exactly.
  static constexpr platform::Rect kScreenArea{12, 10, 90, 69};
  static constexpr platform::Rect kFlagSpot{63, 57, 82, 67};

  // What a redraw depends on: the states of the three option boxes and the screen's size.
  struct Options {
    bool StretchImagesToFit = false;
    bool RandomImagePosition = false;
    bool ShowFlag = false;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
  };

  TPreviewMonitor();

  // Composes the preview into imgMonitor (redrawMonitor). In random-position mode it draws the
  // left offset, then the top offset, from `random`.
  void Redraw(const Options& options, platform::Random& random);

  // A screen below 800 x 600 always shows the full-screen sample.
  static bool IsLowResolution(int screenWidth, int screenHeight) {
    return screenWidth < 800 || screenHeight < 600;
  }

  platform::Surface imgMonitorBackup;  // the monitor on a white ground, 100 x 100; never drawn on
  platform::Surface imgFullScreen;     // full-screen sample (from "jj11.bmp")
  platform::Surface imgSmallScreen;    // small sample (from "jj12.bmp")
  platform::Surface imgFlag;           // 20 x 12 flag
  platform::Surface imgMonitorBitBlt;  // scratch surface, never shown
  platform::Surface imgMonitor;        // the visible preview
};

}  // namespace qm::saver
