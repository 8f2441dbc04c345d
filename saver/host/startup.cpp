// The start-up sequence of the saver, in the order the screensaver protocol needs it:
// the mode from the first argument, the palette guard for the modes that show windows, the
// password change (which needs neither lock nor window), the single-instance lock, and the window
// of the mode with the settings loaded before its event loop starts.
#include "saver/host/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/instance_lock.h"
#include "platform/linux/x11_message.h"
#include "platform/linux/x11_window.h"
#include "platform/password.h"
#include "platform/registry.h"
#include "saver/host/foreign_window.h"
#include "saver/host/preview.h"
#include "saver/host/run_mode.h"
#include "saver/host/settings.h"
#include "saver/host/xscreensaver_args.h"
#include "saver/setup/setup_dialog.h"
#include "saver/slideshow/scrn.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace qm::saver {

namespace {

constexpr const char* kProgramName = "Quillmoor";
constexpr const char* kSemaphoreName = "KQSaverSemaphore";

std::string Format(std::string_view pattern, std::string_view value) {
  std::string text(pattern);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// The palette guard: a screen with 256 colours or fewer cannot show the pictures, so the user
// gets told and the program ends. True when the start-up may go on.
bool PaletteGuardPasses() {
  if (!platform::IsPaletteDepth(platform::DefaultScreenDepth())) return true;
  std::fprintf(stderr, "%s: %.*s\n", kProgramName, static_cast<int>(kPaletteMessage.size()),
               kPaletteMessage.data());
  platform::ShowX11MessageBox("Error", kPaletteMessage, platform::MessageIcon::kError);
  return false;
}

// The window handle of /p and /a; reports the error when Param2 is none.
std::optional<std::int32_t> WindowHandleArgument() {
  const std::optional<std::int32_t> handle = ParseWindowHandle(Param2);
  if (!handle) ReportStartupError(Format("'%s' is not a valid integer value", Param2));
  return handle;
}

// /a: the system's password change dialog, when a provider offers one; no lock, no window.
int ChangePassword() {
  const platform::PwdChangePasswordFn change = platform::FindPwdChangePassword();
  if (!change) return kExitOk;
  const std::optional<std::int32_t> handle = WindowHandleArgument();
  if (!handle) return kExitError;
  change("SCRSAVE", static_cast<platform::NativeWindow>(static_cast<std::uint32_t>(*handle)), 0, 0);
  return kExitOk;
}

// Qt's xcb platform aborts the process when it cannot reach the display; say so plainly instead.
bool DisplayReachable() {
  const char* platformName = std::getenv("QT_QPA_PLATFORM");
  if (platformName != nullptr && *platformName != '\0' && std::strncmp(platformName, "xcb", 3) != 0)
    return true;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    const char* name = std::getenv("DISPLAY");
    ReportStartupError(Format("cannot open the X display '%s'", name ? name : ""));
    return false;
  }
  XCloseDisplay(d);
  return true;
}

// No window of the program gets a taskbar entry, whatever the mode: every top-level window is
// marked just before it maps.
class NoTaskbarEntries : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      WId id = 0;
      if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow())
        id = w->winId();
      else if (auto* win = qobject_cast<QWindow*>(watched); win && win->isTopLevel())
        id = win->winId();
      auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
      if (id != 0 && x11 != nullptr) platform::MarkSkipTaskbar(x11->display(), id);
    }
    return false;
  }
};

// SIGTERM, SIGINT and SIGHUP end the program the orderly way: how a screensaver daemon or the
// session ends a saver. The handler only writes to a pipe; the event loop reads it and closes
// every window (the show's FormClose runs and gives the cursor back) before it quits.
class SessionSignals {
 public:
  SessionSignals() {
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
      std::fprintf(stderr, "%s: no signal pipe: %s\n", kProgramName, std::strerror(errno));
      fds_[0] = fds_[1] = -1;
      return;
    }
    writeFd_ = fds_[1];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnSignal(); });
    struct sigaction sa {};
    sa.sa_handler = &SessionSignals::Handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  }

  ~SessionSignals() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
    writeFd_ = -1;
    notifier_.reset();
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }

  SessionSignals(const SessionSignals&) = delete;
  SessionSignals& operator=(const SessionSignals&) = delete;

 private:
  static void Handler(int sig) {
    const int saved = errno;
    const char byte = static_cast<char>(sig);
    if (writeFd_ >= 0) {
      const ssize_t written = write(writeFd_, &byte, 1);  // a full pipe already holds a wake-up
      static_cast<void>(written);
    }
    errno = saved;
  }

  void OnSignal() {
    char buf[16];
    while (read(fds_[0], buf, sizeof buf) > 0) {
    }
    if (ending_) return;
    ending_ = true;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* show = qobject_cast<TScrn*>(w)) show->CloseShow();
    QApplication::closeAllWindows();
    QCoreApplication::exit(kExitOk);
  }

  static inline volatile sig_atomic_t writeFd_ = -1;
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  bool ending_ = false;
};

// The settings dialog of Configure mode.
std::unique_ptr<QWidget> CreateSetupDialog() {
  return std::make_unique<TSetup>();
}

// Configure and Saver: the window of the mode, the settings, the event loop.
int RunWindowMode(int argc, char** argv) {
  if (!DisplayReachable()) return kExitError;
  // Qt's XInput2 pointer grab reports success even when the server refused it (another client
  // holds the pointer, the window is not viewable yet), so the show could never know it must try
  // again. The core pointer protocol reports the grab's real status.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_XI2_MOUSE")) qputenv("QT_XCB_NO_XI2_MOUSE", "1");
  QApplication app(argc, argv);
  NoTaskbarEntries noTaskbar;
  app.installEventFilter(&noTaskbar);
  SessionSignals sessionSignals;

  std::unique_ptr<QWidget> mainWindow;
  if (RunMode == RunModeKind::Configure)
    mainWindow = CreateSetupDialog();
  else
    mainWindow = std::make_unique<TScrn>();

  try {
    LoadSettings();
  } catch (const std::exception& e) {
    ReportStartupError(e.what());
    return kExitError;
  }

  // The application's title. (Not its display name: Qt would append that to every window title,
  // and the dialog's caption is exactly "Quillmoor Setup".)
  if (RunMode == RunModeKind::Configure) QCoreApplication::setApplicationName(kProgramName);

  mainWindow->show();
  return app.exec();
}

// Saver mode under XScreenSaver's conventions: the window that the show draws into, in
// EmbedWindow. False when the arguments are wrong or the window does not exist (said on stderr:
// a daemon's window that is gone is no reason for a message box).
bool TakeEmbedWindow(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const EmbedRequest request = ParseEmbedRequest(args, std::getenv("XSCREENSAVER_WINDOW"));
  if (!request.error.empty()) {
    ReportStartupError(request.error);
    return false;
  }
  std::string error;
  EmbedWindow = FindEmbedWindow(request, error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, error.c_str());
    return false;
  }
  return true;
}

}  // namespace

void ReportStartupError(std::string_view text) {
  std::fprintf(stderr, "%s: %.*s\n", kProgramName, static_cast<int>(text.size()), text.data());
  platform::ShowX11MessageBox(kProgramName, text, platform::MessageIcon::kError);
}

int Startup(int argc, char** argv) {
  Param1 = UpperCase(argc > 1 ? argv[1] : "");
  Param2 = UpperCase(argc > 2 ? argv[2] : "");

  const RunModeKind mode = ModeFromArgument(Param1);
  if ((mode == RunModeKind::Preview || mode == RunModeKind::Configure) && !PaletteGuardPasses())
    return kExitError;
  RunMode = mode;

  if (RunMode == RunModeKind::ChangePassword) return ChangePassword();

  // Another Preview, Configure or Saver instance is running: end silently.
  const std::unique_ptr<platform::InstanceLock> instance =
      platform::InstanceLock::Acquire(kSemaphoreName);
  if (!instance) return kExitOk;

  if (RunMode == RunModeKind::Preview) {
    const std::optional<std::int32_t> handle = WindowHandleArgument();
    if (!handle) return kExitError;
    try {
      return RunPreview(static_cast<std::uint32_t>(*handle));
    } catch (const std::exception& e) {
      ReportStartupError(e.what());
      return kExitError;
    }
  }

  if (!PaletteGuardPasses()) return kExitError;
  if (RunMode == RunModeKind::Saver && !TakeEmbedWindow(argc, argv)) return kExitError;
  return RunWindowMode(argc, argv);
}

}  // namespace qm::saver
