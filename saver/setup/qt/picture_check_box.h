// TPictureCheckBox: the check box under a thumbnail of the Pictures page. It reports every
// mouse-button release instead of clicks.
#pragma once

#include <QCheckBox>

namespace qm::saver {

// Reports MouseUp() after any mouse button pressed on it is released, by when a left click has
// toggled it.
class TPictureCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;

 signals:
  void MouseUp();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace qm::saver
