#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QRect>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

#include "tests/support/files.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace qm::e2e {

namespace {

// Windows come and go while the harness looks at them; a BadWindow then is expected, and
// Xlib's default handler would end the test process.
int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

struct CStrings {
  std::vector<std::string> storage;
  std::vector<char*> pointers;
  explicit CStrings(const std::vector<std::string>& items) : storage(items) {
    for (std::string& s : storage) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  char** Get() { return pointers.data(); }
};

// Forks and execs `argv` with `envp`; stdin from /dev/null, stdout and stderr to the given fds
// (-1: /dev/null). `keepFd` stays open in the child as fd 3. The child leads its own process
// group, so that a kill of the group reaches whatever it starts.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& envp, int outFd,
            int errFd, int keepFd = -1) {
  CStrings args(argv);
  CStrings env(envp);
  const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    setpgid(0, 0);
    dup2(devnull, 0);
    dup2(outFd >= 0 ? outFd : devnull, 1);
    dup2(errFd >= 0 ? errFd : devnull, 2);
    if (keepFd == 3)
      fcntl(3, F_SETFD, 0);  // already in place: only keep it across exec
    else if (keepFd >= 0)
      dup2(keepFd, 3);
    execvpe(args.Get()[0], args.Get(), env.Get());
    _exit(127);
  }
  setpgid(pid, pid);
  close(devnull);
  return pid;
}

std::optional<int> DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return std::nullopt;
}

// Waits for `pid` up to `timeout`; kills its group and reaps it when it takes longer.
std::optional<int> WaitOrKill(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  while (true) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return DecodeStatus(status);
    if (r < 0) return std::nullopt;
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(2ms);
  }
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return std::nullopt;
}

std::string PathVariable() {
  const char* path = getenv("PATH");
  return path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
}

// Runs a helper program against the display and waits for it (5 s at most).
void RunTool(const XServer& x, const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv, {"DISPLAY=" + x.Name(), "PATH=" + PathVariable()}, -1, -1);
  const std::optional<int> code = WaitOrKill(pid, 5s);
  if (!code || *code != 0) {
    std::string cmd;
    for (const std::string& a : argv) cmd += a + " ";
    throw std::runtime_error("failed: " + cmd);
  }
}

std::string AtomName(Display* d, Atom a) {
  char* name = XGetAtomName(d, a);
  if (name == nullptr) return {};
  std::string s = name;
  XFree(name);
  return s;
}

std::string WindowTitle(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 4096, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    if (format == 8) title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name != nullptr) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

long WindowPid(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32 && count == 1) pid = *reinterpret_cast<const long*>(data);
    XFree(data);
  }
  return pid;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

// ---------------------------------------------------------------------------------------------
// XServer

std::unique_ptr<XServer> XServer::Start(Options options) {
  std::unique_ptr<XServer> x(new XServer());
  x->options_ = options;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) +
                             "x" + std::to_string(options.depth);
  // -displayfd: the server picks a free display number and writes it once it accepts clients.
  std::vector<std::string> argv = {"Xvfb", "-displayfd", "3",   "-screen", "0",
                                   screen, "-nolisten",  "tcp", "-noreset"};
  if (!options.sharedMemory) argv.insert(argv.end(), {"-extension", "MIT-SHM"});
  x->pid_ = Spawn(argv, {"PATH=" + PathVariable()}, -1, -1, fds[1]);
  close(fds[1]);

  std::string number;
  const auto deadline = Clock::now() + 10s;
  while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[32];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
    }
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    throw std::runtime_error("Xvfb did not report a display within 10 s");
  }
  x->name_ = ":" + number.substr(0, number.find('\n'));
  XSetErrorHandler(IgnoreXErrors);
  WaitUntil([&] { return (x->display_ = XOpenDisplay(x->name_.c_str())) != nullptr; }, 5s);
  if (x->display_ == nullptr) throw std::runtime_error("cannot connect to Xvfb " + x->name_);
  if (options.dpi > 0) {
    const std::string resources = "Xft.dpi:\t" + std::to_string(options.dpi) + "\n";
    XChangeProperty(x->display_, DefaultRootWindow(x->display_), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(x->display_, False);
  }
  return x;
}

void XServer::Stop() {
  if (display_ != nullptr) XCloseDisplay(display_);
  display_ = nullptr;
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    WaitOrKill(pid_, 3s);
  }
  pid_ = -1;
}

XServer::~XServer() {
  Stop();
}

XWindow XServer::Root() const {
  return DefaultRootWindow(display_);
}

// ---------------------------------------------------------------------------------------------
// Sandbox

Sandbox::Sandbox() : root_(test::MakePrivateFolder("qme2e-")) {
  for (const auto& dir : {Home(), ConfigHome(), CacheHome(), RuntimeDir(), TempDir(), Logs()})
    std::filesystem::create_directories(dir);
  std::filesystem::permissions(RuntimeDir(), std::filesystem::perms::owner_all);
}

Sandbox::~Sandbox() {
  test::RemoveTree(root_);
}

std::vector<std::string> Sandbox::Environment(const XServer& x,
                                              std::vector<std::string> extra) const {
  extra.insert(extra.begin(), "DISPLAY=" + x.Name());
  return EnvironmentWithoutDisplay(std::move(extra));
}

std::vector<std::string> Sandbox::EnvironmentWithoutDisplay(std::vector<std::string> extra) const {
  std::map<std::string, std::string> env = {
      {"HOME", Home().string()},
      {"XDG_CONFIG_HOME", ConfigHome().string()},
      {"XDG_CACHE_HOME", CacheHome().string()},
      {"XDG_RUNTIME_DIR", RuntimeDir().string()},
      {"TMPDIR", TempDir().string()},
      {"PATH", PathVariable()},
      {"LANG", "C.UTF-8"},
      {"QT_QPA_PLATFORM", "xcb"},
  };
  for (const char* pass : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = getenv(pass)) env[pass] = v;
  for (const std::string& e : extra) {
    const auto eq = e.find('=');
    if (eq != std::string::npos) env[e.substr(0, eq)] = e.substr(eq + 1);
  }
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Process

std::unique_ptr<Process> Process::Start(const std::string& program,
                                        const std::vector<std::string>& args,
                                        const std::vector<std::string>& environment,
                                        const std::filesystem::path& logDir) {
  std::unique_ptr<Process> p(new Process());
  std::filesystem::create_directories(logDir);
  static int counter = 0;
  const std::string stem = std::filesystem::path(program).filename().string() + "-" +
                           std::to_string(getpid()) + "-" + std::to_string(++counter);
  p->stdout_ = logDir / (stem + ".out");
  p->stderr_ = logDir / (stem + ".err");
  const int out = open(p->stdout_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open(p->stderr_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || err < 0)
    throw std::runtime_error("cannot create the log files in " + logDir.string());
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  p->started_ = Clock::now();
  p->pid_ = Spawn(argv, environment, out, err);
  close(out);
  close(err);
  return p;
}

Process::~Process() {
  if (pid_ > 0 && !exitCode_) {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    Reap(true);
  }
}

bool Process::Reap(bool block) {
  if (exitCode_) return true;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (r == pid_) {
    exitCode_ = DecodeStatus(status);
    if (!exitCode_) exitCode_ = -1;
    return true;
  }
  return false;
}

bool Process::Running() {
  return !Reap(false);
}

void Process::Signal(int sig) {
  if (!exitCode_) kill(pid_, sig);
}

std::optional<int> Process::WaitExit(std::chrono::milliseconds timeout) {
  WaitUntil([&] { return Reap(false); }, timeout);
  return exitCode_;
}

std::string Process::Stdout() const {
  return test::ReadFile(stdout_);
}
std::string Process::Stderr() const {
  return test::ReadFile(stderr_);
}

// ---------------------------------------------------------------------------------------------
// Windows

std::vector<WindowInfo> MappedTopLevels(const XServer& x) {
  Display* d = x.Connection();
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<WindowInfo> out;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return out;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    WindowInfo info;
    info.id = children[i];
    info.x = a.x;
    info.y = a.y;
    info.width = a.width;
    info.height = a.height;
    info.title = WindowTitle(d, children[i]);
    info.pid = WindowPid(d, children[i]);
    out.push_back(info);
  }
  if (children != nullptr) XFree(children);
  return out;
}

WindowFilter OfProcess(pid_t pid) {
  return [pid](const WindowInfo& w) { return w.pid == pid; };
}

WindowFilter Titled(const std::string& title) {
  return [title](const WindowInfo& w) { return w.title == title; };
}

WindowFilter CoveringScreen(const XServer& x) {
  const int width = x.Width(), height = x.Height();
  return [width, height](const WindowInfo& w) {
    return w.x <= 0 && w.y <= 0 && w.x + w.width >= width && w.y + w.height >= height;
  };
}

WindowFilter AllOf(std::vector<WindowFilter> filters) {
  return [filters](const WindowInfo& w) {
    for (const auto& f : filters)
      if (!f(w)) return false;
    return true;
  };
}

std::optional<WindowInfo> WaitForWindow(const XServer& x, const WindowFilter& filter,
                                        std::chrono::milliseconds timeout) {
  std::optional<WindowInfo> found;
  WaitUntil(
      [&] {
        for (const WindowInfo& w : MappedTopLevels(x))
          if (filter(w)) {
            found = w;
            return true;
          }
        return false;
      },
      timeout);
  return found;
}

bool HasKeyboard(const XServer& x, XWindow window) {
  Display* d = x.Connection();
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  if (focus == PointerRoot) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    focus = DefaultRootWindow(d);
    // Down the tree to the deepest window under the pointer.
    while (XQueryPointer(d, focus, &root, &child, &rx, &ry, &wx, &wy, &mask) && child != 0)
      focus = child;
  }
  // Up from the focus to the root: is `window` on the way?
  for (int depth = 0; focus != 0 && focus != None && depth < 64; ++depth) {
    if (focus == window) return true;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, focus, &root, &parent, &children, &count)) return false;
    if (children != nullptr) XFree(children);
    if (focus == root) return false;
    focus = parent;
  }
  return false;
}

std::vector<std::string> NetWmState(const XServer& x, XWindow window) {
  Display* d = x.Connection();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<std::string> out;
  if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_STATE", False), 0, 1024, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) out.push_back(AtomName(d, atoms[i]));
    XFree(data);
  }
  return out;
}

bool CursorIsBlank(const XServer& x) {
  XFixesCursorImage* image = XFixesGetCursorImage(x.Connection());
  if (image == nullptr) return false;
  bool blank = true;
  const std::size_t n = static_cast<std::size_t>(image->width) * image->height;
  for (std::size_t i = 0; i < n && blank; ++i)
    if ((image->pixels[i] & 0xFF000000UL) != 0) blank = false;
  XFree(image);
  return blank;
}

bool PointerGrabbedByOther(const XServer& x) {
  Display* d = x.Connection();
  const int r =
      XGrabPointer(d, x.Root(), False, 0, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
  if (r == GrabSuccess) {
    XUngrabPointer(d, CurrentTime);
    XSync(d, False);
  }
  return r == AlreadyGrabbed;
}

bool KeyboardGrabbedByOther(const XServer& x) {
  Display* d = x.Connection();
  const int r = XGrabKeyboard(d, x.Root(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (r == GrabSuccess) {
    XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
  }
  return r == AlreadyGrabbed;
}

std::pair<int, int> PointerPosition(const XServer& x) {
  Display* d = x.Connection();
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(d, x.Root(), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return {rx, ry};
}

// ---------------------------------------------------------------------------------------------
// A window of the harness' own

ColourWindow::ColourWindow(const XServer& x, int left, int top, int width, int height, unsigned rgb)
    : display_(x.Connection()) {
  Display* d = display_;
  const int screen = DefaultScreen(d);
  XColor colour{};
  colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
  colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
  colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
  colour.flags = DoRed | DoGreen | DoBlue;
  unsigned long pixel = WhitePixel(d, screen);
  if (XAllocColor(d, DefaultColormap(d, screen), &colour)) pixel = colour.pixel;
  window_ = XCreateSimpleWindow(d, RootWindow(d, screen), left, top, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, pixel, pixel);
  XStoreName(d, window_, "e2e colour window");
  XMapRaised(d, window_);
  XSync(d, False);
  WaitUntil(
      [&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(d, window_, &a) && a.map_state == IsViewable;
      },
      5s);
}

ColourWindow::~ColourWindow() {
  XDestroyWindow(display_, window_);
  XSync(display_, False);
}

// ---------------------------------------------------------------------------------------------
// Screenshots

QImage Screenshot(const XServer& x) {
  return Screenshot(x, x.Root());
}

QImage Screenshot(const XServer& x, XWindow window) {
  Display* d = x.Connection();
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, window, &a) || a.width <= 0 || a.height <= 0) return {};
  XImage* img = XGetImage(d, window, 0, 0, static_cast<unsigned>(a.width),
                          static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (img == nullptr) return {};
  QImage out(a.width, a.height, QImage::Format_RGB32);
  const Visual* v = a.visual;
  if (v->c_class == TrueColor || v->c_class == DirectColor) {
    auto channel = [](unsigned long pixel, unsigned long mask) {
      if (mask == 0) return 0u;
      int shift = 0;
      while (((mask >> shift) & 1UL) == 0) ++shift;
      const unsigned long max = mask >> shift;
      return static_cast<unsigned>(((pixel & mask) >> shift) * 255UL / max);
    };
    for (int yy = 0; yy < a.height; ++yy) {
      auto* line = reinterpret_cast<QRgb*>(out.scanLine(yy));
      for (int xx = 0; xx < a.width; ++xx) {
        const unsigned long p = XGetPixel(img, xx, yy);
        line[xx] = qRgb(static_cast<int>(channel(p, v->red_mask)),
                        static_cast<int>(channel(p, v->green_mask)),
                        static_cast<int>(channel(p, v->blue_mask)));
      }
    }
  } else {
    // Palette visuals: look every cell up in the window's colour map.
    const int entries = v->map_entries;
    std::vector<XColor> cells(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i)
      cells[static_cast<std::size_t>(i)].pixel = static_cast<unsigned long>(i);
    const Colormap cmap = a.colormap ? a.colormap : DefaultColormap(d, DefaultScreen(d));
    XQueryColors(d, cmap, cells.data(), entries);
    for (int yy = 0; yy < a.height; ++yy) {
      auto* line = reinterpret_cast<QRgb*>(out.scanLine(yy));
      for (int xx = 0; xx < a.width; ++xx) {
        const unsigned long p = XGetPixel(img, xx, yy);
        if (p < cells.size()) {
          const XColor& c = cells[p];
          line[xx] = qRgb(c.red >> 8, c.green >> 8, c.blue >> 8);
        } else {
          line[xx] = qRgb(0, 0, 0);
        }
      }
    }
  }
  XDestroyImage(img);
  return out;
}

std::filesystem::path SavePng(const QImage& image, const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  image.save(QString::fromStdString(file.string()), "PNG");
  return file;
}

double ShareOfColour(const QImage& image, const QRect& area, unsigned rgb) {
  const QRect r = area.intersected(image.rect());
  if (r.isEmpty()) return 0;
  long hits = 0;
  for (int yy = r.top(); yy <= r.bottom(); ++yy) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(yy));
    for (int xx = r.left(); xx <= r.right(); ++xx)
      if ((line[xx] & 0xFFFFFFu) == (rgb & 0xFFFFFFu)) ++hits;
  }
  return static_cast<double>(hits) / (static_cast<double>(r.width()) * r.height());
}

// ---------------------------------------------------------------------------------------------
// Input

void Key(const XServer& x, const std::string& keysym) {
  RunTool(x, {"xdotool", "key", keysym});
}

void Click(const XServer& x, int button) {
  RunTool(x, {"xdotool", "click", std::to_string(button)});
}

void MouseMove(const XServer& x, int left, int top) {
  RunTool(x, {"xdotool", "mousemove", std::to_string(left), std::to_string(top)});
}

std::string TimedAsanOptions() {
  const char* options = getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + std::string(options != nullptr ? options : "") + ":symbolize=0";
}

}  // namespace qm::e2e
