#include "saver/setup/error_box.h"

#include <QMessageBox>

namespace qm::saver {

namespace {
ErrorBoxFunction& Box() {
  static ErrorBoxFunction box;
  return box;
}
}  // namespace

void SetErrorBox(ErrorBoxFunction box) { Box() = std::move(box); }

void ShowErrorBox(QWidget* parent, const QString& text) {
  if (Box()) {
    Box()(parent, text);
    return;
  }
  QMessageBox::critical(parent, QStringLiteral("Quillmoor"), text);
}

}  // namespace qm::saver
