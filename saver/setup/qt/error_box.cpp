/*
 * Shows modal error and question boxes unless a replacement function is installed; each call looks
 * at the stored function first, so setting or clearing one takes effect from the next box on.
 */
#include "saver/setup/qt/error_box.h"

#include "common/qt/message_box.h"

namespace qm::saver {

namespace {
ErrorBoxFunction& Box() {
  // Built on first use, so it exists however early a caller comes.
  static ErrorBoxFunction box;
  return box;
}
QuestionBoxFunction& Question() {
  static QuestionBoxFunction box;
  return box;
}
}  // namespace

void SetQuestionBox(QuestionBoxFunction box) {
  Question() = std::move(box);
}

bool AskQuestion(QWidget* parent, const QString& text) {
  if (Question()) return Question()(parent, text);
  CentredMessageBox box(QMessageBox::Question, QStringLiteral("Quillmoor"), text,
                        QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  // Any result other than Yes counts as No.
  return box.exec() == QMessageBox::Yes;
}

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
