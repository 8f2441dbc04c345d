// TScrn: the full-screen window of the show.
//
// Borderless, black, on top of every other window and without a taskbar entry; its first
// activation covers the primary screen, hides the cursor and grabs mouse and keyboard. A mouse
// button, any key but Right arrow, or a move of more than 2 pixels on both axes asks to close
// (RequestClose); in Saver mode the screen-saver password may be asked first. FormClose undoes
// the set-up whatever closes the window.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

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

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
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

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm::saver
