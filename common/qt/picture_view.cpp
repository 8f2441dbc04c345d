#include "common/qt/picture_view.h"

#include <QPainter>
#include <cmath>

namespace qm {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {}

void PictureView::SetImage(const QImage& image) {
  image_ = image;
  update();
}

void PictureView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  const qreal scale = devicePixelRatioF();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != std::floor(scale));
  painter.drawImage(QRect(QPoint(0, 0), image_.size()), image_);
}

}  // namespace qm
