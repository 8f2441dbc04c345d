// Answers the modal message box that a Qt test's code opens, as a user would, and records how it
// was shown: its title, text, buttons and place, and the screen it was on. It polls the event
// loop's active modal widget; after `limitMs` it ends the box without an answer rather than let
// the test hang.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <cstdlib>

namespace qm::test {

class ModalBoxAnswerer {
 public:
  // Clicks the button captioned `caption` (an empty caption: the box's escape path) as soon as
  // a box is up.
  explicit ModalBoxAnswerer(QString caption, int limitMs = 5000)
      : caption_(std::move(caption)), limitMs_(limitMs) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    clock_.start();
    timer_.start();
  }

  int boxes = 0;
  bool timedOut = false;
  QString title, text;
  QStringList buttons;
  QRect geometry;  // of the box with its frame, as it was shown
  QRect screen;    // of its screen

  // True when the centre of the box with its frame is the screen's centre, to the pixel.
  bool Centred() const {
    return std::abs(2 * geometry.left() + geometry.width() - 2 * screen.left() - screen.width()) <=
               2 &&
           std::abs(2 * geometry.top() + geometry.height() - 2 * screen.top() - screen.height()) <=
               2;
  }

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    if (clock_.elapsed() > limitMs_) {
      timedOut = true;
      box->done(0);
      return;
    }
    ++boxes;
    title = box->windowTitle();
    text = box->text();
    buttons.clear();
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    geometry = box->frameGeometry();
    screen = box->screen() != nullptr ? box->screen()->geometry() : QRect();
    for (QAbstractButton* b : box->buttons())
      if (b->text() == caption_) {
        b->click();
        return;
      }
    box->reject();
  }

  QString caption_;
  int limitMs_;
  QTimer timer_;
  QElapsedTimer clock_;
};

}  // namespace qm::test
