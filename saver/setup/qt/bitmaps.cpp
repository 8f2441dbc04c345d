/*
 * Copies pixels row by row between platform surfaces and 32-bit Qt images, since each side may lay
 * out its rows with a stride of its own.
 */
#include "saver/setup/qt/bitmaps.h"

namespace qm::saver {

platform::Surface ToSurface(const QImage& image) {
  if (image.isNull()) return {};
  // Brings every source format, palette images included, to one 32-bit word per pixel, which the
  // cast below relies on.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  platform::Surface s(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    platform::Pixel* to = s.Row(y);
    for (int x = 0; x < rgb.width(); ++x) to[x] = row[x] & 0x00FFFFFFu;
  }
  return s;
}

QImage ToImage(const platform::Surface& surface) {
  if (surface.IsEmpty()) return {};
  QImage image(surface.Width(), surface.Height(), QImage::Format_RGB32);
  for (int y = 0; y < surface.Height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const platform::Pixel* from = surface.Row(y);
    // Format_RGB32 wants its top byte set: 0x123456 is stored as 0xFF123456.
    for (int x = 0; x < surface.Width(); ++x) row[x] = 0xFF000000u | from[x];
  }
  return image;
}

}  // namespace qm::saver
