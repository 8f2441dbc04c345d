/*
 * Runs QCheckBox's release handling before emitting MouseUp(), so receivers read the new state.
 */
#include "saver/setup/qt/picture_check_box.h"

#include <QMouseEvent>

namespace qm::saver {

void TPictureCheckBox::mouseReleaseEvent(QMouseEvent* event) {
  QCheckBox::mouseReleaseEvent(event);
  emit MouseUp();
}

}  // namespace qm::saver
