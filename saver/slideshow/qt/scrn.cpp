// TScrn: the Qt frontend of the show. It carries out the show's requests on a Qt window (full
// screen, repaints of the changed rectangles, cursor, grabs, Qt timers, close) and forwards the
// window's events; the daemon's window and our own are watched through their own X connection.
#include "saver/slideshow/qt/scrn.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "platform/linux/x11/foreign_window.h"
#include "platform/linux/x11/x11_presenter.h"
#include "platform/linux/x11/x11_window.h"
#include "platform/media_player.h"
#include "platform/timer.h"
#include "saver/mode/xscreensaver_args.h"
#include "saver/slideshow/qt/repaint_region.h"

namespace qm::saver {

namespace {

int cursorShowCount = 0;

// Grabs fail until the X server has made the window viewable, some 200 ms after it is shown;
// another client's grab (an open menu) can hold them off longer, or take them away later. Retry
// quickly at first, then slowly, and once both are held, renew them now and then: a client that
// holds a grab may grab again without any effect, and a grab that was lost comes back.
constexpr int kGrabRetryFastMs = 25;
constexpr int kGrabRetrySlowMs = 1000;
constexpr qint64 kGrabFastPhaseMs = 3000;
constexpr int kGrabRenewMs = 1000;

// How often the window looks at the window the show draws into: whether it is still there and,
// for a daemon's window, how large it is, so that the show follows its size soon. A round trip to
// the server each time, nothing more; our own window only has to be found gone in the end.
constexpr int kWatchMs = 200;
constexpr int kOwnWindowWatchMs = 1000;

// The size of the show's screen when nothing can tell it.
constexpr QSize kFallbackScreen(640, 480);

Display* X11Display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// The platform's media player for the show. Its end-of-play notification reaches the window as a
// queued call on the GUI thread, so it is dropped with the window.
std::unique_ptr<platform::MediaPlayer> DefaultMusicPlayer(QObject* window) {
  return platform::CreateMediaPlayer([window](std::function<void()> f) {
    QMetaObject::invokeMethod(window, std::move(f), Qt::QueuedConnection);
  });
}

// One row of the picture into the store, made opaque on the way: the store is premultiplied
// ARGB, and the picture's spare byte is 0. At the cost of a memcpy, the compiler makes this one
// vector load, or and store per few pixels.
void CopyRowOpaque(QRgb* __restrict to, const platform::Pixel* __restrict from, int count) {
  for (int i = 0; i < count; ++i) to[i] = from[i] | 0xFF000000u;
}

// Copies the device rectangles of the visible picture into the window's backing store, black
// where the picture does not reach. Only when the store is a plain 32-bit image: the painter
// would convert the picture to the store's format span by span, and for a region of hundreds of
// thin pieces it hands those spans to a thread pool in small batches, which costs far more than
// the pixels themselves. False when it cannot; the painter does it then.
bool CopyToStore(QImage* target, const platform::Surface& image, const QRegion& deviceRegion) {
  // Opaque 0xFFRRGGBB is the same pixel in all three formats.
  if (target == nullptr ||
      (target->format() != QImage::Format_RGB32 && target->format() != QImage::Format_ARGB32 &&
       target->format() != QImage::Format_ARGB32_Premultiplied))
    return false;
  const QRect targetRect = target->rect();
  const QRect imageRect(0, 0, image.Width(), image.Height());
  uchar* const bits = target->bits();
  const qsizetype bytesPerLine = target->bytesPerLine();
  constexpr QRgb kOpaqueBlack = 0xFF000000u;
  for (const QRect& r : deviceRegion) {
    const QRect area = r.intersected(targetRect);
    if (area.isEmpty()) continue;
    const QRect onImage = area.intersected(imageRect);
    for (int y = area.top(); y <= area.bottom(); ++y) {
      auto* to = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
      if (onImage.isEmpty() || y < onImage.top() || y > onImage.bottom()) {
        std::fill(to + area.left(), to + area.right() + 1, kOpaqueBlack);
        continue;
      }
      std::fill(to + area.left(), to + onImage.left(), kOpaqueBlack);
      CopyRowOpaque(to + onImage.left(), image.Row(y) + onImage.left(), onImage.width());
      std::fill(to + onImage.right() + 1, to + area.right() + 1, kOpaqueBlack);
    }
  }
  return true;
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

// What the show asks of the window, carried out on the Qt widget.
class TScrn::Frontend final : public ShowFrontend {
 public:
  explicit Frontend(TScrn& window) : w_(window) {}

  bool InDaemonWindow() const override { return embedded; }
  void CoverScreen() override;
  ScreenSize Screen() const override { return {deviceSize.width(), deviceSize.height()}; }
  platform::PixelMemory* PictureMemory() override { return presenter.get(); }
  void Present(const platform::Surface& picture, std::span<const platform::Rect> changed) override;
  void ShowCursor(bool show) override { saver::ShowCursor(show); }
  void CaptureInput() override;
  void ReleaseInput() override;
  std::unique_ptr<platform::Timer> CreateTimer(std::function<void()> onTick, int interval,
                                               std::string_view name) override {
    return platform::CreateTimer(std::move(onTick), interval, std::string(name));
  }
  // The server has read what was shown from the picture.
  void BeforeDrawing() override {
    if (presenter) presenter->WaitUntilShown();
  }
  void Close() override;
  void EndProgram(int exitCode) override { QCoreApplication::exit(exitCode); }
  platform::NativeWindow Handle() const override {
    return static_cast<platform::NativeWindow>(w_.winId());
  }

  // The desktop's scale: toolkit units to device pixels.
  double Ratio() const {
    const double ratio = w_.devicePixelRatioF();
    return ratio > 0 ? ratio : 1.0;
  }
  // Rounded up: the window may reach past the device size (its parent or the screen cuts it),
  // never fall short of it.
  QSize ToLogical(const QSize& device) const {
    const double f = Ratio();
    return {static_cast<int>(std::ceil(device.width() / f - 1e-9)),
            static_cast<int>(std::ceil(device.height() / f - 1e-9))};
  }
  // In the daemon's window of `device` pixels: at its top-left corner, as large as it is.
  void FillDaemonWindow(const QSize& device) {
    deviceSize = device;
    w_.setGeometry(QRect(QPoint(0, 0), ToLogical(deviceSize)));
  }
  // The device size of our own window, which covers `screenRect` (toolkit units).
  QSize OwnWindowDeviceSize(const QRect& screenRect) const;
  // The window the show draws into as the server sees it: the daemon's, whose size the show
  // follows, or our own; the show ends when it is gone.
  void WatchWindow();
  void HoldGrabs();
  // The window's own end: watches, grabs and a modal loop stop.
  void WindowClosed();

  bool embedded = false;
  std::unique_ptr<platform::ForeignWindow> embedTarget;
  std::unique_ptr<QWindow> embedParent;
  // Our own full-screen window as the server sees it: another client may destroy it.
  std::unique_ptr<platform::ForeignWindow> ownTarget;
  QTimer windowWatch;

  // The show's screen in device pixels: what the pictures are composed for, whatever the
  // desktop's scale makes of the window's size in the toolkit's units.
  QSize deviceSize = kFallbackScreen;
  // The pointer of the last motion event as the X server sent it (device pixels), until the
  // toolkit's own event for it arrives.
  std::optional<QPoint> nativePointer;

  QTimer grabTimer;
  QElapsedTimer grabClock;
  bool keyboardGrabbed = false;
  bool mouseGrabbed = false;

  bool activationQueued = false;  // the first show has asked for the first activation
  QPointer<QEventLoop> modalLoop;

  ShowController* controller = nullptr;

  // On X the window shows the picture itself, from memory the server reads it from where it can:
  // the toolkit's own backing store would cost a copy of every changed pixel and more
  // book-keeping than the pixels. Elsewhere (the offscreen platform of the tests) the toolkit
  // paints as usual.
  std::unique_ptr<platform::X11Presenter> presenter;
  std::vector<platform::Rect> pieces;  // of the last repaint, its memory used again

 private:
  TScrn& w_;
};

struct TScrn::Impl {
  Impl(TScrn& window, std::unique_ptr<platform::MediaPlayer> player)
      : frontend(window),
        controller(frontend, player ? std::move(player) : DefaultMusicPlayer(&window)) {
    frontend.controller = &controller;
  }
  Frontend frontend;
  ShowController controller;  // last: it goes first, while the window can still carry it out
};

void TScrn::Frontend::CoverScreen() {
  if (embedded) {
    const platform::ForeignWindow::Info info =
        embedTarget ? embedTarget->Query() : platform::ForeignWindow::Info{};
    FillDaemonWindow(QSize(info.width, info.height));
    return;
  }
  // Without a window manager the full-screen state alone would leave Qt's default size, so the
  // geometry comes first.
  QScreen* scr = w_.screen() ? w_.screen() : QGuiApplication::primaryScreen();
  const QRect screenRect = scr ? scr->geometry() : QRect(QPoint(0, 0), kFallbackScreen);
  w_.setGeometry(screenRect);
  deviceSize = OwnWindowDeviceSize(screenRect);
  // On top of every other window (the stays-on-top hint is set since creation), visible.
  w_.showFullScreen();
  w_.raise();
  w_.activateWindow();
  w_.setFocus(Qt::ActiveWindowFocusReason);
  // Another client may destroy the window (a window manager, the desktop): the show then ends as
  // a closed window does.
  if (X11Display() != nullptr && !ownTarget) {
    ownTarget = platform::ForeignWindow::Open(w_.winId());
    if (ownTarget) windowWatch.start(kOwnWindowWatchMs);
  }
}

QSize TScrn::Frontend::OwnWindowDeviceSize(const QRect& screenRect) const {
  const double f = Ratio();
  QSize size(static_cast<int>(std::lround(screenRect.width() * f)),
             static_cast<int>(std::lround(screenRect.height() * f)));
  Display* d = X11Display();
  if (d == nullptr) return size;
  // The server knows the window's real size; the toolkit's rounding of a fractional scale may
  // make it reach one pixel past the screen, which is cut off.
  if (const std::optional<platform::WindowExtent> real = platform::WindowSize(d, w_.winId()))
    size = QSize(real->width, real->height);
  const platform::WindowExtent screen = platform::DefaultScreenSize(d);
  const int left = static_cast<int>(std::lround(screenRect.x() * f));
  const int top = static_cast<int>(std::lround(screenRect.y() * f));
  size.setWidth(std::min(size.width(), screen.width - left));
  size.setHeight(std::min(size.height(), screen.height - top));
  return size;
}

void TScrn::Frontend::Present(const platform::Surface& picture,
                              std::span<const platform::Rect> changed) {
  if (presenter) {
    // Device pixels onto device pixels, whatever the desktop's scale.
    RepaintPieces(changed, pieces);
    presenter->Show(picture, pieces);
  } else {
    // The picture is the show's Image1, which paintEvent reads.
    w_.update(DeviceToLogical(RegionToRepaint(changed), Ratio()));
  }
}

void TScrn::Frontend::CaptureInput() {
  grabClock.start();
  grabTimer.start(kGrabRetryFastMs);
}

void TScrn::Frontend::HoldGrabs() {
  QWindow* w = w_.windowHandle();
  if (w == nullptr || controller->IsClosed()) {
    grabTimer.stop();
    return;
  }
  // The password check's own dialog may need the input meanwhile.
  if (controller->InPasswordCheck()) return;
  keyboardGrabbed = w->setKeyboardGrabEnabled(true);
  // Qt's XInput2 pointer grab reports success even when the server refused it; the core request
  // tells the truth, and its core events are what Qt reads once the start-up has turned XInput2
  // mouse events off. Otherwise (offscreen, or XInput2 on) Qt's grab is all there is.
  Display* d = X11Display();
  if (d != nullptr && qEnvironmentVariableIsSet("QT_XCB_NO_XI2_MOUSE"))
    mouseGrabbed = platform::GrabPointer(d, w->winId());
  else
    mouseGrabbed = w->setMouseGrabEnabled(true);

  if (keyboardGrabbed && mouseGrabbed)
    grabTimer.setInterval(kGrabRenewMs);
  else if (grabClock.elapsed() > kGrabFastPhaseMs)
    grabTimer.setInterval(kGrabRetrySlowMs);
  else
    grabTimer.setInterval(kGrabRetryFastMs);
}

void TScrn::Frontend::ReleaseInput() {
  grabTimer.stop();
  if (QWindow* w = w_.windowHandle()) {
    if (keyboardGrabbed) w->setKeyboardGrabEnabled(false);
    if (mouseGrabbed) {
      // Either release ends the pointer grab of this client, whichever request made it.
      if (Display* d = X11Display()) platform::UngrabPointer(d);
      w->setMouseGrabEnabled(false);
    }
  }
  keyboardGrabbed = mouseGrabbed = false;
}

void TScrn::Frontend::Close() {
  w_.close();
  WindowClosed();
}

void TScrn::Frontend::WindowClosed() {
  windowWatch.stop();
  grabTimer.stop();
  if (modalLoop) modalLoop->quit();
}

void TScrn::Frontend::WatchWindow() {
  if (controller->IsClosed()) return;
  platform::ForeignWindow* target = embedded ? embedTarget.get() : ownTarget.get();
  const platform::ForeignWindow::Info info =
      target ? target->Query() : platform::ForeignWindow::Info{};
  if (info.state == platform::ForeignWindow::State::kGone) {
    controller->WindowGone();
    return;
  }
  if (embedded && controller->FirstActivationDone() &&
      QSize(info.width, info.height) != deviceSize) {
    FillDaemonWindow(QSize(info.width, info.height));
    controller->ScreenResized(info.width, info.height);
  }
}

TScrn::TScrn(QWidget* parent) : TScrn(nullptr, parent) {}

TScrn::TScrn(std::unique_ptr<platform::MediaPlayer> musicPlayer, QWidget* parent)
    : QWidget(parent), impl_(std::make_unique<Impl>(*this, std::move(musicPlayer))) {
  Frontend& f = impl_->frontend;
  const std::optional<unsigned long> daemonWindow = ShowDaemonWindow();
  f.embedded = daemonWindow.has_value();
  // On top of every other window; a daemon's window stacks itself.
  setWindowFlags(f.embedded ? Qt::Window | Qt::FramelessWindowHint
                            : Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // paintEvent covers every pixel it is asked for, from the visible picture or black.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setMouseTracking(true);
  setFocusPolicy(f.embedded ? Qt::NoFocus : Qt::StrongFocus);

  if (Display* display = X11Display()) {
    // The window paints itself, device pixel for device pixel; the toolkit keeps no store. The
    // presenter's own connection must find the window made.
    setAttribute(Qt::WA_PaintOnScreen);
    const auto window = static_cast<std::uint32_t>(winId());
    platform::SyncDisplay(display);
    f.presenter = platform::X11Presenter::Open(platform::DisplayName(display), window);
    if (!f.presenter) setAttribute(Qt::WA_PaintOnScreen, false);
  }

  connect(&f.windowWatch, &QTimer::timeout, this, [&f] { f.WatchWindow(); });
  f.grabTimer.setSingleShot(false);
  connect(&f.grabTimer, &QTimer::timeout, this, [&f] { f.HoldGrabs(); });

  if (f.embedded) {
    // A child of the daemon's window, filling it. The toolkit sees that window as 0 x 0, so its
    // size comes from the server.
    setAttribute(Qt::WA_ShowWithoutActivating);
    f.embedTarget = platform::ForeignWindow::Open(*daemonWindow);
    const platform::ForeignWindow::Info info =
        f.embedTarget ? f.embedTarget->Query() : platform::ForeignWindow::Info{};
    winId();
    f.embedParent.reset(QWindow::fromWinId(static_cast<WId>(*daemonWindow)));
    if (QWindow* own = windowHandle(); own != nullptr && f.embedParent)
      own->setParent(f.embedParent.get());
    f.FillDaemonWindow(QSize(info.width, info.height));
    f.windowWatch.start(kWatchMs);
  } else if (QScreen* primary = QGuiApplication::primaryScreen()) {
    // The design-time geometry is the primary screen's, so that the first map already has the
    // final size; a test run moves the window off screen before it shows it.
    setGeometry(primary->geometry());
  }
}

TScrn::~TScrn() {
  // A window destroyed without being closed still gives back the cursor and the grabs, and
  // stops the music.
  if (!impl_->controller.IsClosed() && impl_->controller.FirstActivationDone())
    impl_->controller.FormClose();
  impl_->frontend.WindowClosed();
  // The toolkit's stand-in for the daemon's window is the parent of our own window: ours goes
  // first.
  if (impl_->frontend.embedParent) {
    destroy();
    impl_->frontend.embedParent.reset();
  }
}

bool TScrn::IsClosed() const {
  return impl_->controller.IsClosed();
}

bool TScrn::IsEmbedded() const {
  return impl_->frontend.embedded;
}

void TScrn::RequestClose() {
  impl_->controller.RequestClose();
}

void TScrn::CloseShow() {
  impl_->controller.CloseShow();
}

void TScrn::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  if (!impl_->controller.FirstActivationDone()) setGeometry(-1000, -1000, 0, 0);
  QEventLoop loop;
  impl_->frontend.modalLoop = &loop;
  show();
  if (!impl_->controller.IsClosed()) loop.exec();
  impl_->frontend.modalLoop = nullptr;
}

void TScrn::FormMouseMove(int x, int y) {
  impl_->controller.FormMouseMove(x, y);
}

void TScrn::FormMouseDown() {
  impl_->controller.FormMouseDown();
}

void TScrn::FormKeyDown(int key) {
  // The show knows keys by their virtual key; only Right arrow means anything but "close".
  impl_->controller.FormKeyDown(key == Qt::Key_Right ? kVkRight : 0);
}

bool TScrn::event(QEvent* e) {
  Frontend& f = impl_->frontend;
  switch (e->type()) {
    case QEvent::WindowDeactivate:
      impl_->controller.FormDeactivate();
      break;
    case QEvent::WinIdChange:
      // The toolkit made the window anew: the presenter shows on the new one, once the server
      // knows it.
      if (f.presenter && internalWinId() != 0) {
        platform::SyncDisplay(X11Display());
        f.presenter->SetWindow(static_cast<std::uint32_t>(internalWinId()));
      }
      break;
    case QEvent::WindowActivate:
      impl_->controller.FormActivate();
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
  Frontend& f = impl_->frontend;
  if (!impl_->controller.FirstActivationDone() && !f.activationQueued) {
    f.activationQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { impl_->controller.FormActivate(); }, Qt::QueuedConnection);
  }
}

void TScrn::closeEvent(QCloseEvent* e) {
  impl_->controller.FormClose();
  impl_->frontend.WindowClosed();
  e->accept();
}

QPaintEngine* TScrn::paintEngine() const {
  // A window that paints itself has no engine of the toolkit's.
  return impl_->frontend.presenter ? nullptr : QWidget::paintEngine();
}

void TScrn::paintEvent(QPaintEvent* e) {
  // The visible picture as it is, device pixel for device pixel; black where it does not reach.
  const platform::Surface& image = impl_->controller.Picture();
  const double f = impl_->frontend.Ratio();
  const QRegion deviceRegion = LogicalToDevice(e->region(), f);
  // On the screen, unless grab() or render() asks for the picture elsewhere.
  if (platform::X11Presenter* presenter = impl_->frontend.presenter.get();
      presenter != nullptr && redirected(nullptr) == nullptr) {
    presenter->Show(image, RegionRects(deviceRegion));
    return;
  }
  // Straight into the window's own store, but only while the toolkit paints that store (not
  // for grab() or render(), which paint elsewhere).
  QBackingStore* store = backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  QPoint offset;
  if (device != nullptr && sharedPainter() == nullptr && redirected(&offset) == device &&
      offset.isNull() && CopyToStore(dynamic_cast<QImage*>(device), image, deviceRegion))
    return;

  QPainter painter(this);
  const QRect imageRect(0, 0, image.Width(), image.Height());
  for (const QRect& r : e->region()) painter.fillRect(r, Qt::black);
  if (image.IsEmpty()) return;
  // Wrapped, not copied; device pixels onto device pixels, whatever the painter's scale.
  QImage view(reinterpret_cast<const uchar*>(image.Data()), image.Width(), image.Height(),
              static_cast<qsizetype>(image.Stride()) * 4, QImage::Format_RGB32);
  view.setDevicePixelRatio(f);
  const QRect onImage = deviceRegion.boundingRect().intersected(imageRect);
  if (!onImage.isEmpty())
    painter.drawImage(
        QRectF(onImage.x() / f, onImage.y() / f, onImage.width() / f, onImage.height() / f), view,
        QRectF(onImage));
}

void TScrn::mouseMoveEvent(QMouseEvent* e) {
  // The move rule counts device pixels, whatever the desktop's scale. On X the toolkit rounds
  // the pointer to its own units before it reports it; the server's event, seen just before,
  // has the device pixel.
  Frontend& f = impl_->frontend;
  if (f.nativePointer) {
    const QPoint p = *f.nativePointer;
    f.nativePointer.reset();
    FormMouseMove(p.x(), p.y());
    return;
  }
  const QPointF p = e->position() * f.Ratio();
  FormMouseMove(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

bool TScrn::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  if (eventType == "xcb_generic_event_t") {
    if (const std::optional<platform::PointerPosition> p =
            platform::MotionInWindow(message, winId()))
      impl_->frontend.nativePointer = QPoint(p->x, p->y);
  }
  return QWidget::nativeEvent(eventType, message, result);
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
