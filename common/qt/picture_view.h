// PictureView: a picture control of the Qt frontends. It shows its image pixel for pixel at the
// desktop's normal scale; on a scaled desktop the image is enlarged with the rest of the window,
// by repeating pixels at a whole-number scale (so it stays sharp) and smoothly at any other (so
// no rows or columns come out doubled at random).
#pragma once

#include <QImage>
#include <QWidget>

namespace qm {

class PictureView : public QWidget {
  Q_OBJECT
 public:
  explicit PictureView(QWidget* parent = nullptr);

  void SetImage(const QImage& image);
  const QImage& Image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace qm
