// The application's standard error box: an error that a handler of the dialog does not handle
// itself stops that handler and is shown with its text; the dialog stays open.
//
// Qt must never see an exception pass through its event loop, so every handler that the dialog
// connects to a signal runs inside Guarded().
#pragma once

#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <utility>

namespace qm::saver {

// Shows the box (modal, caption "Quillmoor", error icon, one OK button).
void ShowErrorBox(QWidget* parent, const QString& text);

// Replaces the box, for tests; an empty function restores the real one.
using ErrorBoxFunction = std::function<void(QWidget* parent, const QString& text)>;
void SetErrorBox(ErrorBoxFunction box);

// Runs `handler`; an exception it lets out is shown in the error box. Returns false then.
template <class Handler>
bool Guarded(QWidget* parent, Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (const std::exception& e) {
    ShowErrorBox(parent, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowErrorBox(parent, QStringLiteral("Unknown error"));
  }
  return false;
}

}  // namespace qm::saver
