// How GDI is told about a surface's pixels: a top-down 32-bit DIB, whose blue, green, red and
// unused bytes are the 0x00RRGGBB pixels of platform::Surface as they lie in memory.
#pragma once

#include <windows.h>

namespace qm::platform {

inline BITMAPINFO TopDownDibInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: the first row is the top one
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace qm::platform
