// The application's standard error box of the Qt dialog: modal, caption "Quillmoor", the error
// icon, one OK button, centred on the screen.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace qm::saver {

void ShowErrorBox(QWidget* parent, const QString& text);

// Replaces the box, for tests; an empty function restores the real one.
using ErrorBoxFunction = std::function<void(QWidget* parent, const QString& text)>;
void SetErrorBox(ErrorBoxFunction box);

}  // namespace qm::saver
