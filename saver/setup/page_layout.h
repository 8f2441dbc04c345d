// Helpers for the fixed layout of the dialog's pages: every control sits at the position and
// size the form gives it, in pixels.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

namespace qm::saver {

template <class Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(left, top, width, height);
  return control;
}

// A label whose text starts in its top left corner; `wrap` breaks long text into lines.
inline QLabel* MakeLabel(QWidget* page, const char* name, const QString& text, int left, int top,
                         int width, int height, bool wrap = false) {
  auto* label = Place(new QLabel(text, page), name, left, top, width, height);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(wrap);
  return label;
}

}  // namespace qm::saver
