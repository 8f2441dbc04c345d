#include "tests/e2e/dialog_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qm::e2e {

void SetXftDpi(const XServer& x, int dpi) {
  Display* d = x.Connection();
  const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
  XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "RESOURCE_MANAGER", False), XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XSync(d, False);
}

QRect Scaled(QPointF origin, const platform::Rect& r, double scale) {
  const int left = static_cast<int>(std::lround(origin.x() + r.Left * scale));
  const int top = static_cast<int>(std::lround(origin.y() + r.Top * scale));
  const int right = static_cast<int>(std::lround(origin.x() + r.Right * scale));
  const int bottom = static_cast<int>(std::lround(origin.y() + r.Bottom * scale));
  return {left, top, right - left, bottom - top};
}

QImage ImageOf(const platform::Surface& surface) {
  QImage image(surface.Width(), surface.Height(), QImage::Format_RGB32);
  for (int y = 0; y < surface.Height(); ++y)
    for (int x = 0; x < surface.Width(); ++x) image.setPixel(x, y, 0xFF000000u | surface.At(x, y));
  return image;
}

namespace {
QSize ScaledSize(const QImage& picture, double scale) {
  return {static_cast<int>(std::lround(picture.width() * scale)),
          static_cast<int>(std::lround(picture.height() * scale))};
}
int Difference(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
}
}  // namespace

QImage SharpScaled(const QImage& picture, double scale) {
  return picture.scaled(ScaledSize(picture, scale), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage SmoothScaled(const QImage& picture, double scale) {
  return picture.scaled(ScaledSize(picture, scale), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

double MeanDifference(const QImage& shot, const QImage& picture, QPoint at) {
  if (!shot.rect().contains(QRect(at, picture.size()))) return 1e9;
  long total = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      total += Difference(shot.pixel(at.x() + x, at.y() + y), picture.pixel(x, y));
  return static_cast<double>(total) / (3.0 * picture.width() * picture.height());
}

Found FindPicture(const QImage& shot, const QImage& picture, const QRect& area) {
  // A coarse look at a grid of the picture's pixels for every corner, then the whole picture at
  // the few best corners.
  const int step = std::max(1, std::min(picture.width(), picture.height()) / 10);
  std::multimap<long, QPoint> candidates;
  const QRect corners = area.intersected(
      QRect(0, 0, shot.width() - picture.width() + 1, shot.height() - picture.height() + 1));
  for (int y = corners.top(); y <= corners.bottom(); ++y)
    for (int x = corners.left(); x <= corners.right(); ++x) {
      long sum = 0;
      for (int py = step / 2; py < picture.height(); py += step)
        for (int px = step / 2; px < picture.width(); px += step)
          sum += Difference(shot.pixel(x + px, y + py), picture.pixel(px, py));
      candidates.emplace(sum, QPoint(x, y));
      if (candidates.size() > 8) candidates.erase(std::prev(candidates.end()));
    }
  Found best;
  for (const auto& [coarse, at] : candidates) {
    const double d = MeanDifference(shot, picture, at);
    if (d < best.meanDifference) best = {at, d};
  }
  return best;
}

QRgb MostCommonColour(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFFu];
  QRgb best = 0;
  int most = -1;
  for (const auto& [colour, n] : counts)
    if (n > most) {
      best = colour;
      most = n;
    }
  return best;
}

int InkIn(const QImage& image, const QRect& area, QRgb background) {
  int ink = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (Difference(image.pixel(x, y), background) > 3 * 48) ++ink;
  return ink;
}

TextInk TextInkOf(const QImage& image, const QRect& control) {
  const QRgb background = MostCommonColour(image, control);
  TextInk ink;
  ink.inside = InkIn(image, control, background);
  ink.onFarEdges =
      InkIn(image, QRect(control.left(), control.bottom(), control.width(), 1), background) +
      InkIn(image, QRect(control.right(), control.top(), 1, control.height()), background);
  return ink;
}

}  // namespace qm::e2e
