/*
 * Draws pictures into a window that belongs to another client and tracks whether that window still
 * exists. Open connects and installs an error handler that does no more than set a process-wide
 * flag. Query, Draw and ProcessEvents turn that flag into the object's lasting gone_ state, after
 * which Query and Draw return without asking the server. The destructor restores the previous
 * handler before it closes the connection, so the flag, the saved handler and the watched display
 * serve one live object at a time.
 */
#include "platform/linux/x11/foreign_window.h"

#include <bit>
#include <cstdlib>
#include <optional>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qm::platform {

namespace {

// Xlib's error handler has no user data, and its default ends the process: one flag for the one
// connection that may exist, set by any error that comes back on it.
bool errorSeen = false;
int (*previousHandler)(Display*, XErrorEvent*) = nullptr;
Display* handledDisplay = nullptr;

// Errors from other connections are swallowed too, but leave the flag alone; Xlib ignores the
// return value.
int RecordError(Display* display, XErrorEvent*) {
  if (display == handledDisplay) errorSeen = true;
  return 0;
}

// Converts an 8-bit channel to the bits of `mask`.
unsigned long Channel(unsigned value8, unsigned long mask) {
  // For a zero mask the shift would equal the full width of the type, which is undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long max = mask >> shift;
  // Scales 0..255 to 0..max, rounding to nearest: value 128 with mask 0xF800 has max 31, gives
  // 4095 / 255 = 16, and becomes 0x8000.
  return ((static_cast<unsigned long>(value8) * max + 127) / 255) << shift;
}

}  // namespace

std::unique_ptr<ForeignWindow> ForeignWindow::Open(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  std::unique_ptr<ForeignWindow> w(new ForeignWindow());
  w->display_ = display;
  w->window_ = window;
  errorSeen = false;
  handledDisplay = display;
  previousHandler = XSetErrorHandler(&RecordError);
  return w;
}

std::optional<unsigned long> ForeignWindow::DefaultRoot() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  const unsigned long root = DefaultRootWindow(display);
  XCloseDisplay(display);
  return root;
}

ForeignWindow::~ForeignWindow() {
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  XSync(display_, False);  // errors of the last requests still reach our handler
  XSetErrorHandler(previousHandler);
  previousHandler = nullptr;
  handledDisplay = nullptr;
  XCloseDisplay(display_);
}

ForeignWindow::State ForeignWindow::Check() {
  return Query().state;
}

ForeignWindow::Info ForeignWindow::Query() {
  if (gone_) return {};
  XWindowAttributes a{};
  // This waits for the server's reply, so errors from an earlier Draw have reached the handler by
  // the time the flag is read.
  const Status ok = XGetWindowAttributes(display_, window_, &a);
  if (!ok || errorSeen) {
    gone_ = true;
    return {};
  }
  return {a.map_state == IsViewable ? State::kViewable : State::kNotViewable, a.width, a.height};
}

void ForeignWindow::Draw(const Surface& picture) {
  if (gone_ || picture.IsEmpty()) return;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display_, window_, &a) || errorSeen) {
    gone_ = true;
    return;
  }
  const Visual* v = a.visual;
  if (v == nullptr || v->c_class != TrueColor) return;  // no colour map handling here

  const unsigned width = static_cast<unsigned>(picture.Width());
  const unsigned height = static_cast<unsigned>(picture.Height());
  XImage* image = XCreateImage(display_, a.visual, static_cast<unsigned>(a.depth), ZPixmap, 0,
                               nullptr, width, height, 32, 0);
  if (image == nullptr) return;
  // XDestroyImage frees the data with free().
  image->data =
      static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * height));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return;
  }
  for (int y = 0; y < picture.Height(); ++y) {
    const Pixel* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const Pixel p = row[x];
      XPutPixel(image, x, y,
                Channel((p >> 16) & 0xFF, v->red_mask) | Channel((p >> 8) & 0xFF, v->green_mask) |
                    Channel(p & 0xFF, v->blue_mask));
    }
  }
  // Created at the first draw and kept for later ones; the destructor frees it.
  if (gc_ == nullptr) gc_ = XCreateGC(display_, window_, 0, nullptr);
  XPutImage(display_, window_, gc_, image, 0, 0, 0, 0, width, height);
  XDestroyImage(image);
  XFlush(display_);
}

void ForeignWindow::ProcessEvents() {
  // XPending does not block, and errors it reads go to the handler instead of the event queue.
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
  }
  if (errorSeen) gone_ = true;
}

}  // namespace qm::platform
