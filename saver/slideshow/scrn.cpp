// TScrn: the show window's life cycle, its input, the close request with the password check, and
// the wiring of the slide cycle, the flag and the music to the window's timers and media player.
#include "saver/slideshow/scrn.h"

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
#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/bmp.h"
#include "platform/linux/media_player.h"
#include "platform/linux/x11_window.h"
#include "platform/password.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "saver/host/foreign_window.h"
#include "saver/host/paths.h"
#include "saver/host/run_mode.h"
#include "saver/host/settings.h"
#include "saver/host/xscreensaver_args.h"
#include "saver/slideshow/flag.h"
#include "saver/slideshow/media.h"
#include "saver/slideshow/music.h"
#include "saver/slideshow/qt_timer.h"
#include "saver/slideshow/repaint_region.h"
#include "saver/slideshow/slide_cycle.h"
#include "saver/transition/engine.h"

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

// Design-time intervals of the two timers.
constexpr int kTimer1Interval = 250;
constexpr int kFlagTimerInterval = 150;

// Pictures are laid out for a screen of at least this size; a smaller one gets them stretched.
constexpr int kLayoutWidth = 800;
constexpr int kLayoutHeight = 600;

// How often the show looks at the window a daemon handed it: whether it is still there and how
// large it is. A round trip to the server each time, nothing more.
constexpr int kEmbedWatchMs = 200;

// The size of the show's screen when nothing can tell it.
constexpr QSize kFallbackScreen(640, 480);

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

namespace {

// The media player of the show: FluidSynth on the system's audio device. Its end-of-play
// notification reaches the window as a queued call on the GUI thread, so it is dropped with the
// window. QUILLMOOR_AUDIO_DRIVER names another FluidSynth audio driver ("pulseaudio", "jack",
// ...) where the default one is not the right one.
std::unique_ptr<platform::MediaPlayer> DefaultMusicPlayer(QObject* window) {
  platform::FluidSynthPlayer::Options options;
  options.output = platform::FluidSynthPlayer::Output::Device;
  options.poster = [window](std::function<void()> f) {
    QMetaObject::invokeMethod(window, std::move(f), Qt::QueuedConnection);
  };
  options.audio_driver = qEnvironmentVariable("QUILLMOOR_AUDIO_DRIVER").toStdString();
  return std::make_unique<platform::FluidSynthPlayer>(std::move(options));
}

}  // namespace

struct TScrn::Impl {
  Impl(TScrn* self, std::unique_ptr<platform::MediaPlayer> player)
      : Timer1([self] { self->Timer1Timer(); }, kTimer1Interval, "Timer1"),
        engine(Settings(), platform::ProgramRandom(), Timer1),
        cycle(engine, [self] { self->EndOnMediaError(); }),
        flag(engine, cycle),
        flagTimer([self] { self->flagTimerTimer(); }, kFlagTimerInterval, "flagTimer"),
        musicPlayer(player ? std::move(player) : DefaultMusicPlayer(self)),
        music(*musicPlayer) {}

  // The components of the form, in the order they depend on each other.
  QtTimer Timer1;
  transition::Engine engine;
  SlideCycle cycle;
  FlagAnimation flag;
  QtTimer flagTimer;
  std::unique_ptr<platform::MediaPlayer> musicPlayer;
  Music music;

  // The placement the user chose, before the rules for the screen's size changed it in memory.
  bool chosenStretch = false;
  bool chosenRandomPosition = false;

  // Anchor of the mouse-move test in client coordinates; -1, -1 until the first move.
  std::int32_t LastMouseX = -1;
  std::int32_t LastMouseY = -1;
  bool FirstActivation = true;

  bool activationQueued = false;  // the first show has asked for the first activation
  bool deactivated = false;       // lost activation since the last FormActivate
  bool closed = false;            // FormClose has run
  bool inPasswordCheck = false;
  bool cursorHidden = false;  // the first activation lowered the cursor's show count

  // The window a screensaver daemon handed the show: our connection to it, and the toolkit's
  // stand-in that the show's own window is a child of.
  bool embedded = false;
  std::unique_ptr<ForeignWindow> embedTarget;
  std::unique_ptr<QWindow> embedParent;
  QTimer embedWatch;

  QTimer grabTimer;
  QElapsedTimer grabClock;
  bool keyboardGrabbed = false;
  bool mouseGrabbed = false;

  QPointer<QEventLoop> modalLoop;
};

TScrn::TScrn(QWidget* parent) : TScrn(nullptr, parent) {}

TScrn::TScrn(std::unique_ptr<platform::MediaPlayer> musicPlayer, QWidget* parent)
    : QWidget(parent), impl_(std::make_unique<Impl>(this, std::move(musicPlayer))) {
  impl_->embedded = EmbedWindow.has_value() && RunMode == RunModeKind::Saver && !TestMode;
  // On top of every other window; a daemon's window stacks itself.
  setWindowFlags(impl_->embedded ? Qt::Window | Qt::FramelessWindowHint
                                 : Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // paintEvent covers every pixel it is asked for, from the visible picture or black.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setMouseTracking(true);
  setFocusPolicy(impl_->embedded ? Qt::NoFocus : Qt::StrongFocus);

  if (impl_->embedded) {
    // A child of the daemon's window, filling it. The toolkit sees that window as 0 x 0, so its
    // size comes from the server.
    setAttribute(Qt::WA_ShowWithoutActivating);
    impl_->embedTarget = ForeignWindow::Open(*EmbedWindow);
    const ForeignWindow::Info info =
        impl_->embedTarget ? impl_->embedTarget->Query() : ForeignWindow::Info{};
    winId();
    impl_->embedParent.reset(QWindow::fromWinId(static_cast<WId>(*EmbedWindow)));
    if (QWindow* own = windowHandle(); own != nullptr && impl_->embedParent)
      own->setParent(impl_->embedParent.get());
    setGeometry(0, 0, info.width, info.height);
    impl_->embedWatch.setInterval(kEmbedWatchMs);
    connect(&impl_->embedWatch, &QTimer::timeout, this, [this] { WatchEmbedWindow(); });
    impl_->embedWatch.start();
  } else if (QScreen* primary = QGuiApplication::primaryScreen()) {
    // The design-time geometry is the primary screen's, so that the first map already has the
    // final size; a test run moves the window off screen before it shows it.
    setGeometry(primary->geometry());
  }

  impl_->grabTimer.setSingleShot(false);
  connect(&impl_->grabTimer, &QTimer::timeout, this, [this] { HoldGrabs(); });

  // Both timers run from the form's creation; before the show starts their ticks find nothing
  // to do.
  impl_->Timer1.SetEnabled(true);
  impl_->flagTimer.SetEnabled(true);

  FormCreate();
}

TScrn::~TScrn() {
  // A window destroyed without being closed still gives back the cursor and the grabs, and
  // stops the music.
  if (!impl_->closed && !impl_->FirstActivation) FormClose();
  impl_->music.Stop();
  // The toolkit's stand-in for the daemon's window is the parent of our own window: ours goes
  // first.
  if (impl_->embedParent) {
    destroy();
    impl_->embedParent.reset();
  }
}

bool TScrn::IsClosed() const {
  return impl_->closed;
}

bool TScrn::IsEmbedded() const {
  return impl_->embedded;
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
  transition::Engine& engine = impl_->engine;
  SlideCycle& cycle = impl_->cycle;
  engine.state.EffectRunning = false;
  // Every activation writes the show's media anew. When they cannot be written (ExtractMedia has
  // deleted what it wrote) the show and the program end at once, without a message; in a test
  // run the settings dialog ends with it.
  if (!ExtractMedia()) {
    EndOnMediaError();
    return;
  }
  cycle.RestartPictureScan();
  if (!impl_->FirstActivation) {
    // A later activation cut the running effect short. Without a pause to wait for, the cycle
    // would stand still for good: it goes on with the pause, then the first shown picture.
    if (cycle.SlidePhase != 0 && !cycle.PausePending) {
      cycle.AdvanceSlideCycle();
      RepaintDamage();
    }
    return;
  }
  // What follows is the first activation's set-up.
  impl_->FirstActivation = false;

  // The show's screen: the whole primary screen, or the daemon's window. Without a window
  // manager the full-screen state alone would leave Qt's default size, so the geometry comes
  // first.
  QSize screenSize = kFallbackScreen;
  if (impl_->embedded) {
    const ForeignWindow::Info info =
        impl_->embedTarget ? impl_->embedTarget->Query() : ForeignWindow::Info{};
    screenSize = QSize(info.width, info.height);
    setGeometry(0, 0, screenSize.width(), screenSize.height());
  } else {
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = scr ? scr->geometry() : QRect(QPoint(0, 0), kFallbackScreen);
    screenSize = screenRect.size();
    setGeometry(screenRect);
  }
  const int W = screenSize.width();
  const int H = screenSize.height();

  transition::ClearDisplay(engine, W, H);
  cycle.ResetForShow();
  impl_->LastMouseX = -1;
  impl_->LastMouseY = -1;

  if (!impl_->embedded) {
    // On top of every other window (the stays-on-top hint is set since creation), without a
    // cursor, and with mouse and keyboard captured, so that every event reaches this window.
    ShowCursor(false);
    impl_->cursorHidden = true;
    showFullScreen();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    impl_->grabClock.start();
    impl_->grabTimer.start(kGrabRetryFastMs);
  }

  platform::ProgramRandom().SeedFromClock();

  SaverSettings& s = Settings();
  impl_->chosenStretch = s.StretchImagesToFit;
  impl_->chosenRandomPosition = s.RandomImagePosition;
  if (s.StretchImagesToFit) s.RandomImagePosition = false;

  engine.state.PlacementWidth = kLayoutWidth;
  engine.state.PlacementHeight = kLayoutHeight;
  engine.state.EffectRunning = false;
  engine.state.ActiveEffect = 0;
  impl_->music.CurrentSong = 1;

  if (s.ShowFlag) {
    try {
      platform::LoadBmpFile(GetTempDirectory() + FlagsFileName(), engine.surfaces.flags);
    } catch (const std::exception&) {
      EndOnMediaError();
      return;
    }
    impl_->flag.ResetForShow();
  }

  if (W < kLayoutWidth || H < kLayoutHeight) {
    s.StretchImagesToFit = true;
    s.RandomImagePosition = false;
  }

  // Every failure of the music leaves the show running, silent.
  impl_->music.Start(s);

  // The first transition starts now; its first step comes with the next tick.
  cycle.AdvanceSlideCycle();
  RepaintDamage();
}

void TScrn::FormClose() {
  if (impl_->closed) return;
  impl_->closed = true;
  impl_->Timer1.SetEnabled(false);
  impl_->flagTimer.SetEnabled(false);
  impl_->embedWatch.stop();
  ReleaseGrabs();
  // The music stops before its files go; no end-of-play notification is acted upon from now on.
  impl_->music.Stop();
  DeleteMedia();
  if (impl_->cursorHidden) {
    impl_->cursorHidden = false;
    ShowCursor(true);
  }
  if (impl_->modalLoop) impl_->modalLoop->quit();
}

void TScrn::CloseShow() {
  if (impl_->closed) return;
  close();
  // A window that never showed gets no close event; the clean-up runs all the same.
  if (!impl_->closed) FormClose();
}

void TScrn::EndOnMediaError() {
  DeleteMedia();
  CloseShow();
  QCoreApplication::exit(kExitMediaError);
}

void TScrn::Timer1Timer() {
  impl_->cycle.Timer1Timer();
  RepaintDamage();
}

void TScrn::flagTimerTimer() {
  impl_->flag.flagTimerTimer();
  RepaintDamage();
}

void TScrn::RepaintDamage() {
  transition::DamageList& damage = impl_->engine.damage;
  if (damage.Empty()) return;
  const QRegion region = RegionToRepaint(damage.Rects());
  damage.Clear();
  if (!impl_->closed) update(region);
}

void TScrn::ApplyPlacementRules(int width, int height) {
  SaverSettings& s = Settings();
  s.StretchImagesToFit = impl_->chosenStretch;
  s.RandomImagePosition = impl_->chosenRandomPosition;
  if (s.StretchImagesToFit) s.RandomImagePosition = false;
  if (width < kLayoutWidth || height < kLayoutHeight) {
    s.StretchImagesToFit = true;
    s.RandomImagePosition = false;
  }
}

void TScrn::ScreenResized(int width, int height) {
  transition::Engine& engine = impl_->engine;
  SlideCycle& cycle = impl_->cycle;
  setGeometry(0, 0, width, height);
  // The frame being revealed was composed for the old size: start over with the next picture.
  engine.timer1.SetEnabled(false);
  transition::ClearDisplay(engine, width, height);
  ApplyPlacementRules(width, height);
  engine.state.EffectRunning = false;
  engine.state.ActiveEffect = 0;
  cycle.PausePending = false;
  cycle.SlidePhase = 0;
  cycle.AdvanceSlideCycle();
  if (impl_->closed || cycle.Failed()) return;
  engine.timer1.SetEnabled(true);
  RepaintDamage();
}

void TScrn::WatchEmbedWindow() {
  if (impl_->closed) return;
  const ForeignWindow::Info info =
      impl_->embedTarget ? impl_->embedTarget->Query() : ForeignWindow::Info{};
  if (info.state == ForeignWindow::State::kGone) {
    // The daemon destroyed its window without ending us first: end the orderly way.
    CloseShow();
    QCoreApplication::exit(0);
    return;
  }
  if (!impl_->FirstActivation && QSize(info.width, info.height) != size())
    ScreenResized(info.width, info.height);
}

void TScrn::RequestClose() {
  if (impl_->closed || impl_->inPasswordCheck) return;
  // The daemon that handed us its window does the locking.
  if (RunMode != RunModeKind::Saver || TestMode || impl_->embedded) {
    impl_->music.Stop();
    DeleteMedia();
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
  if (impl_->embedded) return;  // the daemon owns the input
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
  if (impl_->embedded) return;
  RequestClose();
}

void TScrn::FormKeyDown(int key) {
  if (key == Qt::Key_Right) {
    // The next song: closing this one raises its end-of-play notification, which plays the
    // next. The key never closes the show.
    impl_->music.SkipSong();
    return;
  }
  if (impl_->embedded) return;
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

namespace {

// Copies the region of the visible picture into the window's backing store, black where the
// picture does not reach. Only when the store is a plain 32-bit image at scale 1: the painter
// would convert the picture to the store's format span by span, and for a region of hundreds of
// thin pieces it hands those spans to a thread pool in small batches, which costs far more than
// the pixels themselves. False when it cannot; the painter does it then.
bool CopyToStore(QImage* target, const platform::Surface& image, const QRegion& region) {
  // Opaque 0xFFRRGGBB is the same pixel in all three formats.
  if (target == nullptr || target->devicePixelRatio() != 1.0 ||
      (target->format() != QImage::Format_RGB32 && target->format() != QImage::Format_ARGB32 &&
       target->format() != QImage::Format_ARGB32_Premultiplied))
    return false;
  const QRect targetRect = target->rect();
  const QRect imageRect(0, 0, image.Width(), image.Height());
  constexpr QRgb kOpaqueBlack = 0xFF000000u;
  for (const QRect& r : region) {
    const QRect area = r.intersected(targetRect);
    if (area.isEmpty()) continue;
    const QRect onImage = area.intersected(imageRect);
    for (int y = area.top(); y <= area.bottom(); ++y) {
      auto* to = reinterpret_cast<QRgb*>(target->scanLine(y));
      if (!onImage.isEmpty() && y >= onImage.top() && y <= onImage.bottom()) {
        const platform::Pixel* from = image.Row(y);
        for (int x = area.left(); x < onImage.left(); ++x) to[x] = kOpaqueBlack;
        for (int x = onImage.left(); x <= onImage.right(); ++x) to[x] = kOpaqueBlack | from[x];
        for (int x = onImage.right() + 1; x <= area.right(); ++x) to[x] = kOpaqueBlack;
      } else {
        for (int x = area.left(); x <= area.right(); ++x) to[x] = kOpaqueBlack;
      }
    }
  }
  return true;
}

}  // namespace

void TScrn::paintEvent(QPaintEvent* e) {
  // The visible picture as it is; black where it does not reach.
  const platform::Surface& image = impl_->engine.surfaces.Image1;
  // Straight into the window's own store, but only while the toolkit paints that store (not
  // for grab() or render(), which paint elsewhere).
  QBackingStore* store = backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  QPoint offset;
  if (device != nullptr && sharedPainter() == nullptr && redirected(&offset) == device &&
      offset.isNull() && CopyToStore(dynamic_cast<QImage*>(device), image, e->region()))
    return;

  QPainter painter(this);
  const QRect imageRect(0, 0, image.Width(), image.Height());
  for (const QRect& r : e->region().subtracted(imageRect)) painter.fillRect(r, Qt::black);
  if (image.IsEmpty()) return;
  // Wrapped, not copied. One call for the whole region: the painter is clipped to it already.
  const QImage view(reinterpret_cast<const uchar*>(image.Data()), image.Width(), image.Height(),
                    static_cast<qsizetype>(image.Stride()) * 4, QImage::Format_RGB32);
  const QRect onImage = e->region().boundingRect().intersected(imageRect);
  if (!onImage.isEmpty()) painter.drawImage(onImage.topLeft(), view, onImage);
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
