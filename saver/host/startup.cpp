// The start-up sequence of the saver, in the order the screensaver protocol needs it:
// the mode from the first argument, the palette guard for the modes that show windows, the
// password change (which needs neither lock nor window), the single-instance lock, and the window
// of the mode with the settings loaded before its event loop starts. Before all of it, --help and
// --version are answered, as on every Linux command.
#include "saver/host/startup.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_info/program_info.h"
#include "platform/display.h"
#include "platform/linux/x11/x11_display.h"
#include "platform/linux/x11/x11_message.h"
#include "platform/linux/x11/x11_window.h"
#include "platform/linux/xdg/profile.h"
#include "platform/linux/xdg/xdg_dirs.h"
#include "platform/registry.h"
#include "platform/temp_dir.h"
#include "saver/host/embed_window.h"
#include "saver/host/session_signals.h"
#include "saver/mode/run_mode.h"
#include "saver/mode/xscreensaver_args.h"
#include "saver/preview/preview.h"
#include "saver/settings/settings.h"
#include "saver/setup/qt/setup_dialog.h"
#include "saver/slideshow/qt/scrn.h"

namespace qm::saver {

namespace {

constexpr const char* kProgramName = "Quillmoor";

constexpr std::string_view kUsage =
    "Usage: Quillmoor [/s | /c | /p WINDOW | /a [WINDOW]] [--root | --window-id ID] [--folder "
    "DIR]\n"
    "A photo-slideshow screensaver: photographs brought in by thirty transition effects, a\n"
    "waving flag and MIDI music.\n"
    "\n"
    "  /s               run the show full screen (also any argument that is none of these)\n"
    "  /c               open the settings dialog (also with no argument)\n"
    "  /p WINDOW        show the small preview in the X window WINDOW (a decimal id)\n"
    "  /a [WINDOW]      change the screensaver password (no password service on Linux: ends)\n"
    "  --root           under XScreenSaver: draw into the daemon's window, else the root window\n"
    "  --window-id ID   draw into the X window ID (0x... or decimal), as a preview does\n"
    "  --folder DIR     show the pictures of DIR and the folders below it, for this run only\n"
    "  --help           print this text and end\n"
    "  --version        print the version and end\n"
    "\n"
    "The switches may be written /s, -s or s, in any case; only the first argument is one.\n"
    "The settings are changed in the settings dialog (Quillmoor /c). See Quillmoor(6).\n";

// The palette guard: a screen with 256 colours or fewer cannot show the pictures, so the user
// gets told and the program ends. True when the start-up may go on.
bool PaletteGuardPasses() {
  if (!platform::IsPaletteDisplay()) return true;
  std::fprintf(stderr, "%s: %.*s\n", kProgramName, static_cast<int>(kPaletteMessage.size()),
               kPaletteMessage.data());
  platform::ShowMessageBox("Error", kPaletteMessage, platform::MessageIcon::kError);
  return false;
}

// Qt's xcb platform aborts the process when it cannot reach the display; say so plainly instead.
bool DisplayReachable() {
  const std::string problem = platform::X11DisplayProblem();
  if (problem.empty()) return true;
  ReportStartupError(problem);
  return false;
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

// The folder of the user's own pictures for this show, in memory only: the --folder option, the
// stored one, or in a daemon's window the daemon's image folder.
void ChooseShowPictureFolder(const FolderOption& option, bool daemonWindow) {
  std::optional<std::string> daemonSettings;
  if (daemonWindow && !option.folder && Settings().PictureFolder.empty())
    daemonSettings = platform::ReadWholeFile(platform::HomeDirectory() / ".xscreensaver");
  Settings().PictureFolder = ChoosePictureFolder(option, Settings().PictureFolder, daemonWindow,
                                                 daemonSettings, platform::HomeDirectory());
}

// Configure and Saver: the window of the mode, the settings, the event loop.
int RunWindowMode(int argc, char** argv, SessionSignals& sessionSignals,
                  const FolderOption& folder = {}, bool daemonWindow = false) {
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
  if (RunMode == RunModeKind::Saver) ChooseShowPictureFolder(folder, daemonWindow);

  // The application's title. (Not its display name: Qt would append that to every window title,
  // and the dialog's caption is exactly "Quillmoor Setup".)
  if (RunMode == RunModeKind::Configure) QCoreApplication::setApplicationName(kProgramName);

  mainWindow->show();
  return app.exec();
}

std::vector<std::string_view> Arguments(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

// What the command line and the environment ask of Saver mode under XScreenSaver's conventions.
EmbedRequest ReadEmbedRequest(int argc, char** argv) {
  return ParseEmbedRequest(Arguments(argc, argv), std::getenv("XSCREENSAVER_WINDOW"));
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

// What the start-up rules ask of the Linux start-up: the X11 guards and messages, XScreenSaver's
// windows, the Xlib preview and the Qt windows.
class LinuxStartup final : public StartupHost {
 public:
  LinuxStartup(int argc, char** argv, SessionSignals& sessionSignals)
      : argc_(argc), argv_(argv), sessionSignals_(sessionSignals) {}

  bool PaletteGuardPasses() override { return saver::PaletteGuardPasses(); }
  void ReportError(std::string_view text) override { ReportStartupError(text); }
  // A screensaver daemon runs one show per monitor, each in a window of its own: those shows run
  // side by side, each with its media in a folder of its own, and take no lock.
  bool SaverInDaemonWindow() override {
    embed_ = ReadEmbedRequest(argc_, argv_);
    daemonWindow_ = embed_.target != EmbedRequest::Target::kOwnWindow || !embed_.error.empty();
    return daemonWindow_;
  }
  bool PrepareDaemonWindow() override {
    if (!TakeEmbedWindow(embed_)) return false;
    if (platform::UseProcessTempSubfolder().empty()) {
      ReportStartupError("no private folder for the show's media can be made");
      return false;
    }
    return true;
  }
  int RunPreview(std::uint32_t window) override { return saver::RunPreview(window); }
  int RunWindowMode() override {
    const FolderOption folder =
        RunMode == RunModeKind::Saver ? ParseFolderOption(Arguments(argc_, argv_)) : FolderOption{};
    if (!folder.error.empty()) {
      ReportStartupError(folder.error);
      return kExitError;
    }
    return saver::RunWindowMode(argc_, argv_, sessionSignals_, folder, daemonWindow_);
  }

 private:
  int argc_;
  char** argv_;
  SessionSignals& sessionSignals_;
  EmbedRequest embed_;
  bool daemonWindow_ = false;
};

}  // namespace

void ReportStartupError(std::string_view text) {
  std::fprintf(stderr, "%s: %.*s\n", kProgramName, static_cast<int>(text.size()), text.data());
  platform::ShowMessageBox(kProgramName, text, platform::MessageIcon::kError);
}

int Startup(int argc, char** argv) {
  if (const common::InfoOption info = common::InfoOptionOf(argc, argv);
      info != common::InfoOption::kNone)
    return common::AnswerInfoOption(info, kProgramName, kUsage, stdout);
  SessionSignals sessionSignals;
  // A termination signal ends the start-up's message boxes too.
  struct CancelBoxes {
    CancelBoxes() { platform::SetMessageBoxCancelFd(SessionSignals::WakeFd()); }
    ~CancelBoxes() { platform::SetMessageBoxCancelFd(-1); }
    CancelBoxes(const CancelBoxes&) = delete;
    CancelBoxes& operator=(const CancelBoxes&) = delete;
  } cancelBoxes;
  LinuxStartup host(argc, argv, sessionSignals);
  return RunStartup(argc, argv, host);
}

}  // namespace qm::saver
