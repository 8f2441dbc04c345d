// TScrn: the show's Qt window. It carries out what the show (ShowController) asks of a window and
// forwards the window's events to it; the behaviour lives there.
//
// Borderless, black, on top of every other window and without a taskbar entry; the first
// activation covers the primary screen. When a screensaver daemon hands the show a window
// (ShowDaemonWindow), the window becomes a child of that one instead, sized to it and following its
// size; it ends the show when that window is destroyed, and so it does when another client
// destroys its own window.
//
// The show counts device pixels whatever the desktop's scale: the window maps the toolkit's
// units to device pixels for the screen's size, the repaints and the pointer.
#pragma once

#include <QWidget>
#include <memory>

#include "saver/slideshow/show_controller.h"

namespace qm::platform {
class MediaPlayer;
}

namespace qm::saver {

// The cursor's show count, as the system keeps it: the cursor is hidden while the count is below
// 0. Returns the new count. Without a GUI application it only counts.
int ShowCursor(bool show);
int CursorShowCount();

class TScrn : public QWidget {
  Q_OBJECT
 public:
  explicit TScrn(QWidget* parent = nullptr);
  // With the media player the music goes through (tests pass a fake); the window owns it.
  explicit TScrn(std::unique_ptr<platform::MediaPlayer> musicPlayer, QWidget* parent = nullptr);
  ~TScrn() override;

  // The close request of the show's input: ShowController::RequestClose.
  void RequestClose();
  // Ends the show at once without asking for a password, the orderly way: how a signal of the
  // session ends a saver.
  void CloseShow();

  // Shows the window modally and returns when it has closed (the settings dialog's Test button;
  // the caller sets TestMode). The window appears at (-1000, -1000) with size 0 x 0; its first
  // activation makes it full screen.
  void ShowModal();

  // Input, as the window's event handlers pass it on; public so that tests can drive them.
  void FormMouseMove(int x, int y);  // device pixels
  void FormMouseDown();
  void FormKeyDown(int key);  // a Qt::Key

  // True once the window has run FormClose.
  bool IsClosed() const;

  // True when the show draws into a window that a screensaver daemon handed it.
  bool IsEmbedded() const;

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  QPaintEngine* paintEngine() const override;
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  class Frontend;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm::saver
