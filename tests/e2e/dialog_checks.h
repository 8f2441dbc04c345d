// What the end-to-end tests of the two dialogs share: a desktop scaled through Xft.dpi, form
// rectangles in the screen's pixels at a scale, finding a picture on a screenshot, and telling
// whether a text fits its control (ink inside, none cut off at the control's far edges).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <string>

#include "platform/surface.h"
#include "tests/e2e/harness.h"

namespace qm::e2e {

// Sets "Xft.dpi" in the server's resource database, as a desktop set to that scale does; the
// programs started afterwards follow it (96 is the normal scale).
void SetXftDpi(const XServer& x, int dpi);

inline double ScaleOf(int dpi) {
  return dpi / 96.0;
}

// A rectangle of a form at `scale`, in the screen's pixels, from `origin` (the scaled place of
// the rectangle's parent).
QRect Scaled(QPointF origin, const platform::Rect& r, double scale);

// A surface as an image.
QImage ImageOf(const platform::Surface& surface);

// The picture enlarged as a sharp (pixel-repeating) or a smooth scale draws it.
QImage SharpScaled(const QImage& picture, double scale);
QImage SmoothScaled(const QImage& picture, double scale);

// Where `picture` shows on `shot` within `area` (its top left corner), and how far it is from
// what it should be: the mean difference per channel and pixel, 0 for an exact copy.
struct Found {
  QPoint at;
  double meanDifference = 1e9;
};
Found FindPicture(const QImage& shot, const QImage& picture, const QRect& area);
double MeanDifference(const QImage& shot, const QImage& picture, QPoint at);

// The colour most pixels of `area` have.
QRgb MostCommonColour(const QImage& image, const QRect& area);

// Pixels of `area` that are clearly not `background`: the ink of text or drawing.
int InkIn(const QImage& image, const QRect& area, QRgb background);

// How a text lies in its control's rectangle: the ink within it, and the ink on its last row and
// its last column, where a text that does not fit is cut off.
struct TextInk {
  int inside = 0;
  int onFarEdges = 0;
};
TextInk TextInkOf(const QImage& image, const QRect& control);

}  // namespace qm::e2e
