// TScrn: the show window's life cycle, its input and the close request with the password check.
#include "saver/slideshow/scrn.h"

#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <exception>

#include "platform/password.h"
#include "platform/registry.h"
#include "platform/x11_window.h"
#include "saver/host/run_mode.h"
#include "saver/host/settings.h"
#include "saver/slideshow/media.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace qm::saver {

std::int32_t IgnoreMouseMoves = 0;

namespace {

int cursorShowCount = 0;

// Grabs fail until the X server has made the window viewable, some 200 ms after it is shown;
// another client's grab (an open menu) can hold them off longer, or take them away later. Retry
// quickly at first, then slowly, and once both are held, renew them now and then: a client that
// holds a grab may grab again without any effect, and a grab that was lost comes back.
constexpr int kGrabRetryFastMs = 25;
constexpr int kGrabRetrySlowMs = 1000;
constexpr qint64 kGrabFastPhaseMs = 3000;
constexpr int kGrabRenewMs = 500;

constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr const char* kUsePasswordValue = "ScreenSaveUsePassword";

// Exit code of a show that its media could not be written for.
constexpr int kExitMediaError = 1;

// Moves of more than this many pixels on both axes at once close the show.
constexpr int kMoveThreshold = 2;

Display* X11Display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

}  // namespace

int ShowCursor(bool show) {
  // The blank override cursor goes on when the count drops below 0 and comes off when it is back
  // at 0, so every hide is undone by exactly one show.
  if (show) {
    ++cursorShowCount;
    if (cursorShowCount == 0 && qGuiApp) QGuiApplication::restoreOverrideCursor();
  } else {
    --cursorShowCount;
    if (cursorShowCount == -1 && qGuiApp) QGuiApplication::setOverrideCursor(Qt::BlankCursor);
  }
  return cursorShowCount;
}

int CursorShowCount() {
  return cursorShowCount;
}

struct TScrn::Impl {
  // Anchor of the mouse-move test in client coordinates; -1, -1 until the first move.
  std::int32_t LastMouseX = -1;
  std::int32_t LastMouseY = -1;
  bool FirstActivation = true;

  bool activationQueued = false;  // the first show has asked for the first activation
  bool deactivated = false;       // lost activation since the last FormActivate
  bool closed = false;            // FormClose has run
  bool inPasswordCheck = false;

  QTimer grabTimer;
  QElapsedTimer grabClock;
  bool keyboardGrabbed = false;
  bool mouseGrabbed = false;

  QPointer<QEventLoop> modalLoop;
};

TScrn::TScrn(QWidget* parent) : QWidget(parent), impl_(std::make_unique<Impl>()) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The design-time geometry is the primary screen's, so that the first map already has the
  // final size; a test run moves the window off screen before it shows it.
  if (QScreen* primary = QGuiApplication::primaryScreen()) setGeometry(primary->geometry());

  impl_->grabTimer.setSingleShot(false);
  connect(&impl_->grabTimer, &QTimer::timeout, this, [this] { HoldGrabs(); });

  FormCreate();
}

TScrn::~TScrn() {
  // A window destroyed without being closed still gives back the cursor and the grabs.
  if (!impl_->closed && !impl_->FirstActivation) FormClose();
}

bool TScrn::IsClosed() const {
  return impl_->closed;
}

void TScrn::HoldGrabs() {
  QWindow* w = windowHandle();
  if (w == nullptr || impl_->closed) {
    impl_->grabTimer.stop();
    return;
  }
  // The password check's own dialog may need the input meanwhile.
  if (impl_->inPasswordCheck) return;
  impl_->keyboardGrabbed = w->setKeyboardGrabEnabled(true);
  // Qt's XInput2 pointer grab reports success even when the server refused it; the core request
  // tells the truth, and its core events are what Qt reads once the start-up has turned XInput2
  // mouse events off. Otherwise (offscreen, or XInput2 on) Qt's grab is all there is.
  Display* d = X11Display();
  if (d != nullptr && qEnvironmentVariableIsSet("QT_XCB_NO_XI2_MOUSE"))
    impl_->mouseGrabbed = platform::GrabPointer(d, w->winId());
  else
    impl_->mouseGrabbed = w->setMouseGrabEnabled(true);

  if (impl_->keyboardGrabbed && impl_->mouseGrabbed)
    impl_->grabTimer.setInterval(kGrabRenewMs);
  else if (impl_->grabClock.elapsed() > kGrabFastPhaseMs)
    impl_->grabTimer.setInterval(kGrabRetrySlowMs);
  else
    impl_->grabTimer.setInterval(kGrabRetryFastMs);
}

void TScrn::ReleaseGrabs() {
  impl_->grabTimer.stop();
  if (QWindow* w = windowHandle()) {
    if (impl_->keyboardGrabbed) w->setKeyboardGrabEnabled(false);
    if (impl_->mouseGrabbed) {
      // Either release ends the pointer grab of this client, whichever request made it.
      if (Display* d = X11Display()) platform::UngrabPointer(d);
      w->setMouseGrabEnabled(false);
    }
  }
  impl_->keyboardGrabbed = impl_->mouseGrabbed = false;
}

void TScrn::FormCreate() {
  impl_->FirstActivation = true;
}

void TScrn::FormActivate() {
  if (impl_->closed) return;
  // Every activation writes the show's media anew. When they cannot be written (ExtractMedia has
  // deleted what it wrote) the show and the program end at once, without a message; in a test
  // run the settings dialog ends with it.
  if (!ExtractMedia()) {
    CloseShow();
    QCoreApplication::exit(kExitMediaError);
    return;
  }
  // Every activation runs up to here; what follows is the first activation's set-up.
  if (!impl_->FirstActivation) return;
  impl_->FirstActivation = false;

  // Cover the whole primary screen. Without a window manager the full-screen state alone would
  // leave Qt's default size, so the geometry comes first.
  QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect screenRect = scr ? scr->geometry() : QRect(0, 0, 640, 480);
  setGeometry(screenRect);

  impl_->LastMouseX = -1;
  impl_->LastMouseY = -1;

  ShowCursor(false);

  // On top of every other window: the stays-on-top hint is set since creation.
  showFullScreen();
  raise();
  activateWindow();
  setFocus(Qt::ActiveWindowFocusReason);

  // Capture mouse and keyboard, so that every event reaches this window.
  impl_->grabClock.start();
  impl_->grabTimer.start(kGrabRetryFastMs);

  SaverSettings& s = Settings();
  if (s.StretchImagesToFit) s.RandomImagePosition = false;

  // Pictures are laid out for 800 x 600 at least; a smaller screen always gets them stretched.
  if (screenRect.width() < 800 || screenRect.height() < 600) {
    s.StretchImagesToFit = true;
    s.RandomImagePosition = false;
  }
}

void TScrn::FormClose() {
  if (impl_->closed) return;
  impl_->closed = true;
  ReleaseGrabs();
  DeleteMedia();
  ShowCursor(true);
  if (impl_->modalLoop) impl_->modalLoop->quit();
}

void TScrn::CloseShow() {
  if (impl_->closed) return;
  close();
}

void TScrn::RequestClose() {
  if (impl_->closed || impl_->inPasswordCheck) return;
  if (RunMode != RunModeKind::Saver || TestMode) {
    CloseShow();
    return;
  }

  IgnoreMouseMoves = 5;
  bool mayClose = true;
  impl_->inPasswordCheck = true;
  try {
    platform::Registry registry;
    if (registry.OpenKey(kDesktopKey, false)) {
      ShowCursor(true);
      try {
        if (registry.ReadInteger(kUsePasswordValue) != 0) {
          if (const platform::VerifyScreenSavePwdFn verify = platform::FindVerifyScreenSavePwd())
            mayClose = verify(static_cast<platform::NativeWindow>(winId()));
        }
      } catch (const std::exception&) {
        mayClose = true;  // unreadable flag, or a failing provider: let the user out
      }
      ShowCursor(false);
    }
    registry.CloseKey();
  } catch (const std::exception&) {
    mayClose = true;
  }
  impl_->inPasswordCheck = false;
  if (mayClose) CloseShow();
}

void TScrn::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  if (impl_->FirstActivation) setGeometry(-1000, -1000, 0, 0);
  QEventLoop loop;
  impl_->modalLoop = &loop;
  show();
  if (!impl_->closed) loop.exec();
  impl_->modalLoop = nullptr;
}

void TScrn::FormMouseMove(int x, int y) {
  if (IgnoreMouseMoves > 0) {
    --IgnoreMouseMoves;
    return;
  }
  if (impl_->LastMouseX == -1 && impl_->LastMouseY == -1) {
    impl_->LastMouseX = x;
    impl_->LastMouseY = y;
    return;
  }
  // Both axes at once: a move along one axis only (a bumped desk, a sliding mouse) never ends
  // the show, and small moves add up against the anchor.
  if (std::abs(x - impl_->LastMouseX) > kMoveThreshold &&
      std::abs(y - impl_->LastMouseY) > kMoveThreshold) {
    impl_->LastMouseX = x;
    impl_->LastMouseY = y;
    RequestClose();
  }
}

void TScrn::FormMouseDown() {
  RequestClose();
}

void TScrn::FormKeyDown(int key) {
  if (key == Qt::Key_Right) return;  // reserved for the next song; never closes the show
  RequestClose();
}

bool TScrn::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::WindowDeactivate:
      impl_->deactivated = true;
      break;
    case QEvent::WindowActivate:
      // Activations after the first one (the window came back after another took the focus)
      // repeat the every-activation steps.
      if (!impl_->FirstActivation && impl_->deactivated) {
        impl_->deactivated = false;
        FormActivate();
      }
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

void TScrn::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (Display* d = X11Display()) platform::MarkSkipTaskbar(d, winId());
  // The first activation changes the window's state and geometry, which must not happen inside
  // the show itself: it runs as soon as the event loop gets there.
  if (impl_->FirstActivation && !impl_->activationQueued) {
    impl_->activationQueued = true;
    QMetaObject::invokeMethod(this, &TScrn::FormActivate, Qt::QueuedConnection);
  }
}

void TScrn::closeEvent(QCloseEvent* e) {
  FormClose();
  e->accept();
}

void TScrn::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  painter.fillRect(e->rect(), Qt::black);
}

void TScrn::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  FormMouseMove(p.x(), p.y());
}

void TScrn::mousePressEvent(QMouseEvent*) {
  FormMouseDown();
}

void TScrn::mouseDoubleClickEvent(QMouseEvent*) {
  FormMouseDown();
}

void TScrn::keyPressEvent(QKeyEvent* e) {
  e->accept();
  FormKeyDown(e->key());
}

bool TScrn::focusNextPrevChild(bool) {
  return false;  // Tab and Backtab are keys like any other here
}

}  // namespace qm::saver
