#include "saver/setup/error_box.h"

#include "common/qt/message_box.h"

namespace qm::saver {

namespace {
ErrorBoxFunction& Box() {
  static ErrorBoxFunction box;
  return box;
}
}  // namespace

void SetErrorBox(ErrorBoxFunction box) {
  Box() = std::move(box);
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  if (Box()) {
    Box()(parent, text);
    return;
  }
  CentredMessageBox box(QMessageBox::Critical, QStringLiteral("Quillmoor"), text, QMessageBox::Ok,
                        parent);
  box.exec();
}

}  // namespace qm::saver
