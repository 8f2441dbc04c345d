/*
 * Turns a left release inside the label into Click(), and sends addresses through one process-wide
 * opener slot. OpenUrl() reads that slot on each call and uses the desktop while it is empty.
 */
#include "saver/setup/qt/link_label.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPalette>

namespace qm::saver {

namespace {
UrlOpenerFunction& Opener() {
  static UrlOpenerFunction opener;
  return opener;
}
}  // namespace

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent) {
  // Only the colour and the underline are set here; family and size follow the dialog's font.
  QPalette p;
  p.setColor(QPalette::WindowText, Qt::blue);
  setPalette(p);
  QFont f;
  f.setUnderline(true);
  setFont(f);
  setCursor(Qt::PointingHandCursor);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The position is relative to the label, so a press dragged off it before the release emits
  // nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit Click();
  }
}

void OpenUrl(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (Opener()) {
    Opener()(url);
  } else {
    QDesktopServices::openUrl(url);
  }
}

void SetUrlOpener(UrlOpenerFunction opener) {
  Opener() = std::move(opener);
}

}  // namespace qm::saver
