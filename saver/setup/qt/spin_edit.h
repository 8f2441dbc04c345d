// TSpinEdit: the seconds box. Its number changes by 1 with the arrow buttons and the Up and Down
// keys, within its range, and by nothing else: it cannot be typed, Page Up and Page Down do not
// jump, and the mouse wheel passes it by.
#pragma once

#include <QSpinBox>

namespace qm::saver {

class TSpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

}  // namespace qm::saver
