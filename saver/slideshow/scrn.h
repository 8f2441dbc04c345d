// TScrn: the window of the show.
//
// Borderless, black, on top of every other window and without a taskbar entry; its first
// activation covers the primary screen, hides the cursor, grabs mouse and keyboard, and starts
// the slide cycle, the flag and the music. A mouse button, any key but Right arrow (which skips
// to the next song), or a move of more than 2 pixels on both axes asks to close (RequestClose);
// in Saver mode the screen-saver password may be asked first. FormClose undoes the set-up
// whatever closes the window.
//
// When a screensaver daemon hands the show a window (EmbedWindow), the show becomes a child of
// that window instead, sized to it and following its size; the daemon owns input and locking, so
// the show grabs nothing, keeps the cursor alone and never closes on input. It ends on the
// session's signals (CloseShow) and when that window is destroyed.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

namespace qm::platform {
class MediaPlayer;
}

namespace qm::saver {

// Number of coming mouse-move events to ignore; every close request in Saver mode sets it to 5,
// so that the moves that bring the pointer back to a password dialog do not ask again.
extern std::int32_t IgnoreMouseMoves;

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

  // The close request (input, the private close message $0402). In Saver mode outside a test run
  // it asks the password provider first when "Control Panel\Desktop" "ScreenSaveUsePassword" is
  // set; otherwise it closes at once.
  void RequestClose();

  // Ends the show at once without asking for a password, in the same orderly way (FormClose
  // runs): how a signal of the session ends a saver.
  void CloseShow();

  // Shows the window modally and returns when it has closed (the settings dialog's Test button;
  // the caller sets TestMode). The window appears at (-1000, -1000) with size 0 x 0; its first
  // activation makes it full screen.
  void ShowModal();

  // Input, as the window's event handlers see it; public so that tests can drive them.
  void FormMouseMove(int x, int y);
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
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void FormCreate();
  void FormActivate();
  void FormClose();
  void HoldGrabs();
  void ReleaseGrabs();

  // The timers' handlers: the tick, then a repaint of what it changed.
  void Timer1Timer();
  void flagTimerTimer();
  // Repaints the rectangles that the engine recorded, and forgets them.
  void RepaintDamage();
  // A medium that cannot be loaded or decoded: the media go, the show and the program end.
  void EndOnMediaError();
  // The screen of the show changed size (the daemon's window was resized): a fresh start of the
  // cycle at the new size, with the next picture.
  void ScreenResized(int width, int height);
  // The placement rules for a screen of this size, from the settings as the user chose them.
  void ApplyPlacementRules(int width, int height);
  // The window of the show as the server sees it: the daemon's, whose size the show follows, or
  // our own; the show ends when it is gone.
  void WatchWindow();
  // The desktop's scale: toolkit units to device pixels.
  double DevicePixelRatio() const;
  QSize ToLogical(const QSize& device) const;
  // The device size of our own window, which covers the screen `screenRect` (toolkit units).
  QSize OwnWindowDeviceSize(const QRect& screenRect) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm::saver
