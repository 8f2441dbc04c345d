#include "saver/setup/qt/spin_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace qm::saver {

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  // Typed keys go to the read-only text and die there; the arrows still step the value.
  lineEdit()->setReadOnly(true);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
    event->ignore();
    return;
  }
  QSpinBox::keyPressEvent(event);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
  event->ignore();  // the page beneath may scroll; the number stays
}

}  // namespace qm::saver
