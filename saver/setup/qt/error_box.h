// The application's standard error box of the Qt dialog: modal, caption "Quillmoor", the error
// icon, one OK button, centred on the screen. And its question box: the same with Yes and No.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace qm::saver {

void ShowErrorBox(QWidget* parent, const QString& text);

// Replaces the box, for tests; an empty function restores the real one.
using ErrorBoxFunction = std::function<void(QWidget* parent, const QString& text)>;
void SetErrorBox(ErrorBoxFunction box);

// True when the user answered Yes; No is the default button.
bool AskQuestion(QWidget* parent, const QString& text);

// Replaces the question box, for tests; an empty function restores the real one.
using QuestionBoxFunction = std::function<bool(QWidget* parent, const QString& text)>;
void SetQuestionBox(QuestionBoxFunction box);

}  // namespace qm::saver
