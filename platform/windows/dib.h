// How GDI is told about a surface's pixels: a top-down 32-bit DIB, whose blue, green, red and
// unused bytes are the 0x00RRGGBB pixels of platform::Surface as they lie in memory.
#pragma once

#include <windows.h>

#include "platform/surface.h"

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

// Draws the whole of `surface` with its top-left corner at the device context's origin.
inline void DrawSurface(HDC dc, const Surface& surface) {
  if (surface.IsEmpty()) return;
  const BITMAPINFO info = TopDownDibInfo(surface.Width(), surface.Height());
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(surface.Width()),
                    static_cast<DWORD>(surface.Height()), 0, 0, 0,
                    static_cast<UINT>(surface.Height()), surface.Data(), &info, DIB_RGB_COLORS);
}

}  // namespace qm::platform
