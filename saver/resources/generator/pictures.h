// The pictures other than the photographs: the flag strip and the small flag, the preview
// monitor, the Services pictures, the About icon and the sign-up artwork.
#pragma once

#include "raster.h"

namespace qm::media {

inline constexpr int kFlagFrames = 8;
inline constexpr int kFlagFrameWidth = 200;
inline constexpr int kFlagFrameHeight = 116;

// The eight frames of the waving flag side by side (1600 x 116); frame 8 leads back to frame 1.
Image RenderFlagStrip();
// The flag, flat, 20 x 12.
Image RenderSmallFlag();
// A monitor on a white ground, 100 x 100, whose screen is exactly (12, 10, 90, 69) and dark.
Image RenderMonitor();
inline constexpr int kMonitorScreenLeft = 12, kMonitorScreenTop = 10, kMonitorScreenRight = 90,
                     kMonitorScreenBottom = 69;
// The Services pictures, 65 x 65: stock photographs, a camera, a custom screensaver.
Image RenderServiceStock(const Image& photoA, const Image& photoB);
Image RenderServiceCamera();
Image RenderServiceScreensaver(const Image& photo);
// The About icon, 32 x 32, on white.
Image RenderAboutIcon();
// The same picture as the programs' icon, `size` x `size`, drawn for that size, with its
// rounded corners clear.
AlphaImage RenderProgramIcon(int size);
// The sign-up form's artwork, 161 x 313: a plover over the shore at dawn and the maker's name.
Image RenderSignUpArt();

}  // namespace qm::media
