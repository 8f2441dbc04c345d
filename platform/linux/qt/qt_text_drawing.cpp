// Shadowed text and dates on Qt. The text is painted into a small image of the box, copied from
// the surface and back: a QImage over the surface itself would set the top byte of the pixels it
// paints (Qt's RGB32 keeps it 0xFF; ours keep it 0).
//
// QPainter on a QImage works on any thread; the fonts need the program's QGuiApplication, which
// outlives every thread that draws (the show's window and its picture worker end before it).
// Dates follow the locale of LC_TIME (QLocale::system() reads it), in the local time zone.
#include "platform/text_drawing.h"
#include "platform/text_drawing_detail.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace qm::platform {

Rect DrawShadowedText(Surface& surface, const Rect& box, std::string_view text, int pixelHeight) {
  const Rect r = Intersection(box, {0, 0, surface.Width(), surface.Height()});
  if (r.Empty() || text.empty() || pixelHeight <= 0) return {};
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return {};

  QImage image(r.Width(), r.Height(), QImage::Format_RGB32);
  for (int y = 0; y < r.Height(); ++y) {
    const Pixel* from = surface.Row(r.Top + y) + r.Left;
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < r.Width(); ++x) to[x] = from[x] | 0xFF000000u;
  }

  QFont font = QGuiApplication::font();
  font.setPixelSize(pixelHeight);
  font.setStyleStrategy(QFont::PreferAntialias);
  const QFontMetrics metrics(font);
  const auto [outline, shadow] = text_drawing_detail::ShadowFor(pixelHeight);
  const int x = box.Left - r.Left + outline;
  const QString line =
      metrics.elidedText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                         Qt::ElideRight, r.Width() - x - shadow);
  if (line.isEmpty()) return {};
  const int baseline = box.Top - r.Top + (box.Height() - metrics.ascent() - metrics.descent()) / 2 +
                       metrics.ascent();
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(kTextShadow));
    painter.drawText(x + shadow, baseline + shadow, line);
    for (int dy : {-outline, 0, outline})
      for (int dx : {-outline, 0, outline})
        if (dx != 0 || dy != 0) painter.drawText(x + dx, baseline + dy, line);
    painter.setPen(QColor::fromRgb(kLightText));
    painter.drawText(x, baseline, line);
  }

  // QRgb is 0xAARRGGBB, as our pixels are but for the alpha byte.
  return text_drawing_detail::WriteBackChanged(
      surface, r, reinterpret_cast<const Pixel*>(image.constBits()),
      static_cast<std::size_t>(image.bytesPerLine()) / sizeof(QRgb));
}

CalendarDate LocalDate(std::chrono::system_clock::time_point moment) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
  const QDate day = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).date();
  return {day.year(), day.month(), day.day()};
}

std::string FormatDate(const CalendarDate& date) {
  if (!IsRealDate(date)) return {};
  return QLocale::system()
      .toString(QDate(date.year, date.month, date.day), QLocale::LongFormat)
      .toUtf8()
      .toStdString();
}

}  // namespace qm::platform
