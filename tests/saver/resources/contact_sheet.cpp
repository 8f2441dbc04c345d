// Writes a contact sheet of the embedded media (media-contact-sheet.png) to the folder in
// QM_PICTURES_DIR: the twenty photographs, their thumbnails, the eight flag frames and the dialog
// pictures, so that a person can see at a glance that each looks like what it claims to be. A
// record, not a check: disabled in the suite, run by scripts/record-pictures.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdlib>
#include <string>

#include "platform/resources.h"

namespace qm::platform {
namespace {

QImage Decode(const char* name, const char* type) {
  const Resource* r = FindResource(name, type);
  if (r == nullptr) return {};
  return QImage::fromData(reinterpret_cast<const uchar*>(r->bytes.data()),
                          static_cast<int>(r->bytes.size()), type);
}

QImage Decode(const std::string& name, const char* type) {
  return Decode(name.c_str(), type);
}

TEST(ContactSheet, DISABLED_ShowsEveryPictureOfTheScreensaver) {
  constexpr int kGap = 8, kWidth = 5 * 256 + 6 * kGap;
  constexpr int kPhotosH = 4 * 192 + 5 * kGap, kMinisH = 3 * 115 + 4 * kGap,
                kFlagsH = 2 * 116 + 3 * kGap, kDialogH = 200 + 2 * kGap;
  QImage sheet(kWidth, kPhotosH + kMinisH + kFlagsH + kDialogH, QImage::Format_RGB32);
  sheet.fill(QColor(40, 40, 44));
  QPainter p(&sheet);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  int y0 = 0;
  for (int n = 1; n <= 20; ++n) {
    const QImage photo = Decode("IMAGE" + std::to_string(n), "JPG");
    ASSERT_FALSE(photo.isNull()) << n;
    const int col = (n - 1) % 5, row = (n - 1) / 5;
    p.drawImage(QRect(kGap + col * (256 + kGap), y0 + kGap + row * (192 + kGap), 256, 192), photo);
  }
  y0 += kPhotosH;
  for (int n = 1; n <= 20; ++n) {
    const QImage mini = Decode("MINI" + std::to_string(n), "BMP");
    ASSERT_FALSE(mini.isNull()) << n;
    const int col = (n - 1) % 8, row = (n - 1) / 8;
    p.drawImage(QPoint(kGap + col * (153 + kGap), y0 + kGap + row * (115 + kGap)), mini);
  }
  y0 += kMinisH;
  const QImage flags = Decode("FLAGS", "BMP");
  ASSERT_EQ(flags.size(), QSize(1600, 116));
  for (int f = 0; f < 8; ++f) {
    const int col = f % 4, row = f / 4;
    p.drawImage(QPoint(kGap + col * (200 + kGap), y0 + kGap + row * (116 + kGap)),
                flags.copy(200 * f, 0, 200, 116));
  }
  y0 += kFlagsH;
  int x = kGap;
  for (const char* name : {"MONITOR", "PREVL", "PREVS", "SMALLFLAG", "SERVICE1", "SERVICE2",
                           "SERVICE3", "ABOUTICON"}) {
    const QImage pic = Decode(name, "BMP");
    ASSERT_FALSE(pic.isNull()) << name;
    const QSize shown = pic.size() * (pic.width() < 50 ? 4 : 2);  // small ones enlarged, unsmoothed
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(QPoint(x, y0 + kGap), shown), pic);
    x += shown.width() + kGap;
  }
  p.end();

  const char* dir = std::getenv("QM_PICTURES_DIR");
  ASSERT_NE(dir, nullptr) << "QM_PICTURES_DIR names no folder (scripts/record-pictures sets it)";
  const QString path = QString::fromLocal8Bit(dir) + "/media-contact-sheet.png";
  ASSERT_TRUE(sheet.save(path, "PNG")) << path.toStdString();
  EXPECT_EQ(QImage(path).size(), sheet.size());
}

}  // namespace
}  // namespace qm::platform
