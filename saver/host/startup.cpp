// The start-up sequence of the saver, in the order the screensaver protocol needs it:
// the mode from the first argument, the palette guard for the modes that show windows, the
// password change (which needs neither lock nor window), the single-instance lock, and the window
// of the mode with the settings loaded before its event loop starts.
#include "saver/host/startup.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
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
#include "platform/temp_dir.h"
#include "saver/host/foreign_window.h"
#include "saver/host/preview.h"
#include "saver/host/run_mode.h"
#include "saver/host/session_signals.h"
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
  platform::ShowX11MessageBox("Error", kPaletteMessage, platform::MessageIcon::kError,
                              SessionSignals::WakeFd());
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

// The settings dialog of Configure mode.
std::unique_ptr<QWidget> CreateSetupDialog() {
  return std::make_unique<TSetup>();
}

// Ends the program the orderly way on a termination signal: every window closes (the show's
// FormClose runs and gives the cursor back), then the event loop quits.
void EndOnSignal() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* show = qobject_cast<TScrn*>(w)) show->CloseShow();
  QApplication::closeAllWindows();
  QCoreApplication::exit(kExitOk);
}

// Configure and Saver: the window of the mode, the settings, the event loop.
int RunWindowMode(int argc, char** argv, SessionSignals& sessionSignals) {
  if (!DisplayReachable()) return kExitError;
  // Qt's XInput2 pointer grab reports success even when the server refused it (another client
  // holds the pointer, the window is not viewable yet), so the show could never know it must try
  // again. The core pointer protocol reports the grab's real status.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_XI2_MOUSE")) qputenv("QT_XCB_NO_XI2_MOUSE", "1");
  QApplication app(argc, argv);
  // The show's move rule looks at every move: the first one only sets the anchor, and small ones
  // add up against it. Joined into one, a quick move of a few pixels would only set the anchor.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  NoTaskbarEntries noTaskbar;
  app.installEventFilter(&noTaskbar);
  sessionSignals.AttachToEventLoop(&EndOnSignal);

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

// What the command line and the environment ask of Saver mode under XScreenSaver's conventions.
EmbedRequest ReadEmbedRequest(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseEmbedRequest(args, std::getenv("XSCREENSAVER_WINDOW"));
}

// The window that the show draws into, in EmbedWindow. False when the arguments are wrong or the
// window does not exist (said on stderr: a daemon's window that is gone is no reason for a
// message box).
bool TakeEmbedWindow(const EmbedRequest& request) {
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
  platform::ShowX11MessageBox(kProgramName, text, platform::MessageIcon::kError,
                              SessionSignals::WakeFd());
}

int Startup(int argc, char** argv) {
  SessionSignals sessionSignals;
  Param1 = UpperCase(argc > 1 ? argv[1] : "");
  Param2 = UpperCase(argc > 2 ? argv[2] : "");

  const RunModeKind mode = ModeFromArgument(Param1);
  if ((mode == RunModeKind::Preview || mode == RunModeKind::Configure) && !PaletteGuardPasses())
    return kExitError;
  RunMode = mode;

  if (RunMode == RunModeKind::ChangePassword) return ChangePassword();

  // A screensaver daemon runs one show per monitor, each in a window of its own: those shows
  // run side by side, each with its media in a folder of its own, and take no lock. Only the
  // modes of the screensaver protocol are single-instance.
  const EmbedRequest embed =
      RunMode == RunModeKind::Saver ? ReadEmbedRequest(argc, argv) : EmbedRequest{};
  const bool daemonWindow =
      embed.target != EmbedRequest::Target::kOwnWindow || !embed.error.empty();

  // Another Preview, Configure or Saver instance is running: end silently.
  std::unique_ptr<platform::InstanceLock> instance;
  if (!daemonWindow) {
    instance = platform::InstanceLock::Acquire(kSemaphoreName);
    if (!instance) return kExitOk;
  }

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
  if (daemonWindow) {
    if (!TakeEmbedWindow(embed)) return kExitError;
    if (platform::UseProcessTempSubfolder().empty()) {
      ReportStartupError("no private folder for the show's media can be made");
      return kExitError;
    }
  }
  return RunWindowMode(argc, argv, sessionSignals);
}

}  // namespace qm::saver
