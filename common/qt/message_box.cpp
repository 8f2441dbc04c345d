#include "common/qt/message_box.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace qm {

void CentreOnScreen(QWidget& box) {
  const QScreen* screen = box.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The box with its frame is centred, as far as the frame is known yet (a window manager frames
  // it only once it is mapped); move() places the frame's corner.
  const QRect area = screen->geometry();
  const QSize outer = box.frameGeometry().size();
  box.move(area.x() + (area.width() - outer.width()) / 2,
           area.y() + (area.height() - outer.height()) / 2);
}

void CentredMessageBox::showEvent(QShowEvent* event) {
  QMessageBox::showEvent(event);  // lays the box out and gives it its size
  if (!event->spontaneous()) CentreOnScreen(*this);
}

}  // namespace qm
