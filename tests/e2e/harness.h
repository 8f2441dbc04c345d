// End-to-end harness: a private Xvfb, the real programs started in a throwaway home, window
// queries, screenshots and input through xdotool. Every wait has a bound; everything started here
// is killed when its object goes away.
//
//   auto x = qm::e2e::XServer::Start({.width = 1024, .height = 768, .depth = 24});
//   qm::e2e::Sandbox home;
//   auto p = qm::e2e::Process::Start(QM_QUILLMOOR, {"/s"}, home.Environment(*x), home.Logs());
//   auto w = qm::e2e::WaitForWindow(*x, qm::e2e::OfProcess(p->Pid()), 10s);
//   qm::e2e::Key(*x, "Escape");
//   EXPECT_EQ(p->WaitExit(5s), 0);
#pragma once

#include <sys/types.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace qm::e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using XWindow = unsigned long;

// Polls `done` every few milliseconds until it returns true or `timeout` passes; returns its last
// result.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// A private X server (Xvfb) on a free display number, and the harness' own connection to it.
class XServer {
 public:
  struct Options {
    int width = 1024;
    int height = 768;
    int depth = 24;
    // The desktop's scale as toolkits read it ("Xft.dpi" in the server's resources); 0 leaves it
    // unset (96).
    int dpi = 0;
    // False: the server lacks the shared memory extension (MIT-SHM), as a remote one would.
    bool sharedMemory = true;
  };
  // Throws std::runtime_error when the server does not come up within 10 s.
  static std::unique_ptr<XServer> Start(Options options);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& Name() const { return name_; }  // ":N"
  Display* Connection() const { return display_; }
  int Width() const { return options_.width; }
  int Height() const { return options_.height; }
  int Depth() const { return options_.depth; }
  XWindow Root() const;

  // Ends the server now, as a crash or the end of a session would; the harness' own connection
  // goes first. Nothing of the server may be used afterwards.
  void Stop();

 private:
  XServer() = default;
  Options options_;
  std::string name_;
  pid_t pid_ = -1;
  Display* display_ = nullptr;
};

// A throwaway home: HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR (0700) and TMPDIR in
// one fresh folder, removed at the end.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Home() const { return root_ / "home"; }
  std::filesystem::path ConfigHome() const { return root_ / "config"; }
  std::filesystem::path CacheHome() const { return root_ / "cache"; }
  std::filesystem::path RuntimeDir() const { return root_ / "runtime"; }
  std::filesystem::path TempDir() const { return root_ / "tmp"; }
  std::filesystem::path Logs() const { return root_ / "logs"; }
  // The key store file of this home.
  std::filesystem::path RegistryFile() const { return ConfigHome() / "quillmoor" / "user.reg"; }

  // The environment of a program in this home on that display: the folders above, DISPLAY, PATH,
  // and the sanitizer options of the test's own environment. `extra` entries ("NAME=value")
  // come last and win.
  std::vector<std::string> Environment(const XServer& x, std::vector<std::string> extra = {}) const;
  // The same without any display: DISPLAY is not set.
  std::vector<std::string> EnvironmentWithoutDisplay(std::vector<std::string> extra = {}) const;

 private:
  std::filesystem::path root_;
};

// The sanitizer options for a program whose end a test times ("ASAN_OPTIONS=..."). The leak check
// at exit symbolizes every leak it finds, the suppressed ones of the system libraries too, which
// can take seconds on a loaded machine: that is the test build's cost, not the program's, so
// reports stay unsymbolized there (leaks and errors still show up and fail the test).
std::string TimedAsanOptions();

// A program started by the harness, in its own process group, stdout and stderr to files.
class Process {
 public:
  // Throws std::runtime_error when the program cannot be started.
  static std::unique_ptr<Process> Start(const std::string& program,
                                        const std::vector<std::string>& args,
                                        const std::vector<std::string>& environment,
                                        const std::filesystem::path& logDir);
  ~Process();  // kills the process group if it still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return pid_; }
  Clock::time_point Started() const { return started_; }
  bool Running();
  void Signal(int sig);
  // The exit code once the process has ended within the timeout (128 + n for death by signal n),
  // nullopt when it still runs.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);
  std::string Stdout() const;
  std::string Stderr() const;

 private:
  Process() = default;
  bool Reap(bool block);
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  Clock::time_point started_;
  std::filesystem::path stdout_;
  std::filesystem::path stderr_;
};

struct WindowInfo {
  XWindow id = 0;
  std::string title;  // _NET_WM_NAME, or WM_NAME
  int x = 0, y = 0, width = 0, height = 0;
  long pid = 0;  // _NET_WM_PID, 0 when not set
};

// Viewable children of the root window, bottom to top.
std::vector<WindowInfo> MappedTopLevels(const XServer& x);

using WindowFilter = std::function<bool(const WindowInfo&)>;
WindowFilter OfProcess(pid_t pid);
WindowFilter Titled(const std::string& title);
WindowFilter CoveringScreen(const XServer& x);
WindowFilter AllOf(std::vector<WindowFilter> filters);

// The first viewable top-level window that passes the filter, waiting up to `timeout`.
std::optional<WindowInfo> WaitForWindow(const XServer& x, const WindowFilter& filter,
                                        std::chrono::milliseconds timeout);

// The atom names of the window's _NET_WM_STATE.
std::vector<std::string> NetWmState(const XServer& x, XWindow window);

// Whether the keyboard goes to `window` or one of its children: the input focus, or with the
// focus on the pointer's window, the window under the pointer.
bool HasKeyboard(const XServer& x, XWindow window);

// True when the cursor that the server shows now has no visible pixel.
bool CursorIsBlank(const XServer& x);

// True when another client holds the pointer (or keyboard) grab: the harness' own grab attempt
// fails with AlreadyGrabbed. A successful attempt is undone at once.
bool PointerGrabbedByOther(const XServer& x);
bool KeyboardGrabbedByOther(const XServer& x);

// A window of the harness' own: a plain X window filled with one colour (0xRRGGBB), mapped and
// drawn before this returns (up to 5 s). Destroyed with the object.
class ColourWindow {
 public:
  ColourWindow(const XServer& x, int left, int top, int width, int height, unsigned rgb);
  ~ColourWindow();
  ColourWindow(const ColourWindow&) = delete;
  ColourWindow& operator=(const ColourWindow&) = delete;
  XWindow Id() const { return window_; }

 private:
  Display* display_ = nullptr;
  XWindow window_ = 0;
};

// The screen's content (or a window's) as an RGB32 image, from XGetImage; palette screens are
// translated through the default colour map. An empty image when the window is gone.
QImage Screenshot(const XServer& x);
QImage Screenshot(const XServer& x, XWindow window);
// Saves an image for diagnostics next to the test's logs; returns the path written.
std::filesystem::path SavePng(const QImage& image, const std::filesystem::path& file);
// Share of the pixels of `area` (within the image) equal to `rgb`, 0 ... 1.
double ShareOfColour(const QImage& image, const QRect& area, unsigned rgb);

// Input through xdotool, which types and moves through the XTEST extension: the events reach
// whoever holds the grab, as real input would. Each waits for xdotool to finish (up to 5 s).
void Key(const XServer& x, const std::string& keysym);  // "Return", "a", "shift", "Right"
void Click(const XServer& x, int button = 1);
void MouseMove(const XServer& x, int left, int top);
// Pointer position on the screen.
std::pair<int, int> PointerPosition(const XServer& x);

}  // namespace qm::e2e
