// The core-X11 message box: Xlib windows, GCs and core fonts only, so that it draws on palette
// visuals as well as on true-colour ones.
#include "platform/linux/x11/x11_message.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/x11/x11_window.h"

namespace qm::platform {

namespace {

constexpr int kMargin = 14;
constexpr int kIconSize = 32;
constexpr int kGap = 12;  // between icon and text
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
// Upper limit in pixels; ShowX11MessageBox lowers it on narrow screens.
constexpr int kMaxTextWidth = 440;

// Core fonts are Latin-1; decode UTF-8 and keep what Latin-1 can show.
std::string Utf8ToLatin1(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    unsigned cp = 0;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < in.size()) {
      // Two-byte sequences reach up to U+07FF: C3 A9 gives 0xE9 and is kept, while C5 93 gives
      // 0x153 and becomes '?' below.
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(in[i + 1]) & 0x3Fu);
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      // Any value from 0x100 up will do here: the whole sequence collapses into a single '?'.
      cp = 0x100;  // outside Latin-1
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = 0x100;
      len = 4;
    } else {
      // A stray continuation byte, or a two-byte lead at the very end of the input, uses up one
      // byte.
      cp = '?';
    }
    out.push_back(cp < 0x100 ? static_cast<char>(cp) : '?');
    // A cut-off three- or four-byte sequence can push i past the end, which simply ends the loop.
    i += len;
  }
  return out;
}

int TextWidth(XFontStruct* font, const std::string& s) {
  return XTextWidth(font, s.data(), static_cast<int>(s.size()));
}

// Greedy word wrap; explicit newlines break lines, a word wider than the limit stands alone.
std::vector<std::string> WrapText(XFontStruct* font, const std::string& text, int maxWidth) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The <= lets an empty text, or one that ends in a newline, still produce an empty last line, so
  // the result has at least one entry.
  while (start <= text.size()) {
    const std::size_t nl = text.find('\n', start);
    const std::string paragraph =
        text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    std::string line;
    std::size_t pos = 0;
    while (pos < paragraph.size()) {
      const std::size_t space = paragraph.find(' ', pos);
      const std::string word =
          paragraph.substr(pos, space == std::string::npos ? space : space - pos);
      // Repeated spaces yield empty words, which keeps the gaps inside a line; at the start of a
      // line they vanish, because an empty line takes the next word without a space.
      const std::string candidate = line.empty() ? word : line + " " + word;
      // The test for an empty line lets an over-wide word through; otherwise an empty line would
      // be pushed ahead of it.
      if (!line.empty() && TextWidth(font, candidate) > maxWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      if (space == std::string::npos) break;
      pos = space + 1;
    }
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

unsigned long NamedColour(Display* d, Colormap cmap, const char* name, unsigned long fallback) {
  XColor exact{};
  XColor screen{};
  // The pixel comes from the colour the screen can really show, not the exact one. Allocation can
  // fail on a full palette, hence the fallback.
  if (XAllocNamedColor(d, cmap, name, &screen, &exact)) return screen.pixel;
  return fallback;
}

// Errors of requests that may legitimately fail (focus on a window the window manager has not
// mapped yet) are ignored while this is installed.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

// Layout and drawing state of one box, in window coordinates. ShowX11MessageBox fills it in before
// the first Expose and releases the connection, window, GC and font itself; there is no destructor
// that would do so.
struct Box {
  Display* d = nullptr;
  Window win = 0;
  GC gc = nullptr;
  XFontStruct* font = nullptr;
  // True when the font was loaded by name: the GC may then use its id, and it must be released
  // with XFreeFont.
  bool ownFont = false;
  std::vector<std::string> lines;
  MessageIcon icon = MessageIcon::kError;
  int width = 0;
  int height = 0;
  int textX = 0;
  int textY = 0;
  XRectangle button{};
  // Whether the button is drawn sunken; it follows the pointer while the mouse button is held.
  bool pressed = false;
  unsigned long face = 0, shadow = 0, light = 0, ink = 0, iconFill = 0, white = 0;

  void Draw() const {
    XSetForeground(d, gc, face);
    XFillRectangle(d, win, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    DrawIcon(kMargin, kMargin);
    XSetForeground(d, gc, ink);
    const int lineHeight = font->ascent + font->descent;
    // XDrawString places text by its baseline, so the first line starts one ascent below textY.
    int y = textY + font->ascent;
    for (const std::string& line : lines) {
      XDrawString(d, win, gc, textX, y, line.data(), static_cast<int>(line.size()));
      y += lineHeight;
    }
    DrawButton();
    XFlush(d);
  }

  void DrawIcon(int x, int y) const {
    XSetForeground(d, gc, iconFill);
    // X measures arcs in 64ths of a degree.
    XFillArc(d, win, gc, x, y, kIconSize, kIconSize, 0, 360 * 64);
    XSetForeground(d, gc, ink);
    XDrawArc(d, win, gc, x, y, kIconSize, kIconSize, 0, 360 * 64);
    XSetForeground(d, gc, white);
    if (icon == MessageIcon::kError) {
      XSetLineAttributes(d, gc, 3, LineSolid, CapRound, JoinRound);
      XDrawLine(d, win, gc, x + 10, y + 10, x + kIconSize - 10, y + kIconSize - 10);
      XDrawLine(d, win, gc, x + kIconSize - 10, y + 10, x + 10, y + kIconSize - 10);
      // The button is drawn with the same GC, so the thick line must not stay set.
      XSetLineAttributes(d, gc, 0, LineSolid, CapButt, JoinMiter);
    } else {
      XFillRectangle(d, win, gc, x + 14, y + 14, 4, 12);
      XFillRectangle(d, win, gc, x + 14, y + 7, 4, 4);
    }
  }

  // Also called alone when the pressed state changes. It does not flush; the next XPending in the
  // event loop sends the requests.
  void DrawButton() const {
    const int x = button.x, y = button.y, w = button.width, h = button.height;
    XSetForeground(d, gc, face);
    XFillRectangle(d, win, gc, x, y, button.width, button.height);
    // Raised bevel, sunken while pressed.
    XSetForeground(d, gc, pressed ? shadow : light);
    XDrawLine(d, win, gc, x, y, x + w - 1, y);
    XDrawLine(d, win, gc, x, y, x, y + h - 1);
    XSetForeground(d, gc, pressed ? light : shadow);
    XDrawLine(d, win, gc, x, y + h - 1, x + w - 1, y + h - 1);
    XDrawLine(d, win, gc, x + w - 1, y, x + w - 1, y + h - 1);
    XSetForeground(d, gc, ink);
    // XDrawRectangle covers one pixel more than the given size in each direction, so this frame
    // runs from x - 1 to x + w, just outside the bevel.
    XDrawRectangle(d, win, gc, x - 1, y - 1, static_cast<unsigned>(w + 1),
                   static_cast<unsigned>(h + 1));  // the default button's frame
    const std::string label = "OK";
    const int shift = pressed ? 1 : 0;
    const int tx = x + (w - TextWidth(font, label)) / 2 + shift;
    // Centres the ascent and descent around the middle: with height 24, ascent 11 and descent 3
    // the baseline is at 16, leaving 5 pixels above and below.
    const int ty = y + (h + font->ascent - font->descent) / 2 + shift;
    XDrawString(d, win, gc, tx, ty, label.data(), static_cast<int>(label.size()));
    // Dotted focus rectangle: OK is the only control and always has the focus.
    XSetLineAttributes(d, gc, 0, LineOnOffDash, CapButt, JoinMiter);
    // For a width of 80 this spans x + 4 to x + 75, four pixels in from either side.
    XDrawRectangle(d, win, gc, x + 4, y + 4, static_cast<unsigned>(w - 9),
                   static_cast<unsigned>(h - 9));
    XSetLineAttributes(d, gc, 0, LineSolid, CapButt, JoinMiter);
  }

  // The right and bottom edges are exclusive, matching the pixels that XFillRectangle paints.
  bool InButton(int x, int y) const {
    return x >= button.x && y >= button.y && x < button.x + button.width &&
           y < button.y + button.height;
  }
};

void SetTitle(Display* d, Window w, const std::string& latin1, std::string_view utf8) {
  // Sets the Latin-1 title for window managers that do not read _NET_WM_NAME, which carries the
  // full UTF-8 caption.
  XStoreName(d, w, latin1.c_str());
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8Type = XInternAtom(d, "UTF8_STRING", False);
  XChangeProperty(d, w, netName, utf8Type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
}

void SetWindowManagerHints(Display* d, Window w, int x, int y, int width, int height) {
  XSizeHints size{};
  size.flags = USPosition | PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
  size.x = x;
  size.y = y;
  // Equal minimum and maximum sizes ask the window manager not to offer resizing; the layout is
  // computed once and never adapts.
  size.width = size.min_width = size.max_width = width;
  size.height = size.min_height = size.max_height = height;
  // The position then refers to the window itself, not to the frame a window manager puts around
  // it.
  size.win_gravity = StaticGravity;
  XSetWMNormalHints(d, w, &size);

  XWMHints wm{};
  wm.flags = InputHint | StateHint;
  // Asks the window manager to give this window the keyboard focus.
  wm.input = True;
  wm.initial_state = NormalState;
  XSetWMHints(d, w, &wm);

  XClassHint cls{};
  std::string resName = "quillmoor";
  std::string resClass = "Quillmoor";
  cls.res_name = resName.data();
  cls.res_class = resClass.data();
  XSetClassHint(d, w, &cls);

  const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);

  // Xlib expects format-32 property data as an array of long, even where long has 64 bits, so the
  // pid is widened first.
  const long pid = static_cast<long>(getpid());
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);

  AddNetWmStates(d, w, {"_NET_WM_STATE_MODAL"});
  MarkSkipTaskbar(d, w);
}

// Waits until an event is queued or `cancelFd` is readable; true for the latter.
bool WaitForEventOrCancel(Display* d, int cancelFd) {
  // Xlib may already have read events into its own queue, where poll cannot see them, so the queue
  // is checked before sleeping. XPending also flushes pending requests. Queued events therefore go
  // ahead of a cancel.
  while (XPending(d) == 0) {
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {cancelFd, POLLIN, 0}};
    // A negative cancelFd leaves the second entry out; the timeout of -1 waits without limit.
    const int n = poll(fds, cancelFd >= 0 ? 2 : 1, -1);
    if (n < 0 && errno != EINTR) return false;  // XNextEvent then blocks as it always did
    // A closed writing end counts as a cancel too. Nothing is read from the descriptor, so it
    // stays readable afterwards.
    if (cancelFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) return true;
    // Whatever the server sent (a broken connection included) is read by XPending.
  }
  return false;
}

}  // namespace

// Uses a short connection of its own; 0 means that the display could not be opened.
int DefaultScreenDepth() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 0;
  const int depth = DefaultDepth(d, DefaultScreen(d));
  XCloseDisplay(d);
  return depth;
}

// Blocks in its own event loop, on its own connection, until the box is dismissed or cancelFd
// becomes readable. True means the box was set up and run, even if it was cancelled; false means
// that no display or no font was available.
bool ShowX11MessageBox(std::string_view caption, std::string_view text, MessageIcon icon,
                       int cancelFd) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  const int screen = DefaultScreen(d);
  const Colormap cmap = DefaultColormap(d, screen);

  Box box;
  box.d = d;
  box.icon = icon;
  // Helvetica where the font packages are installed; "fixed" is built into every X server.
  box.font = XLoadQueryFont(d, "-*-helvetica-medium-r-normal--12-*-*-*-*-*-iso8859-1");
  if (box.font == nullptr) box.font = XLoadQueryFont(d, "fixed");
  // Must be set before the last fallback, which only queries the metrics of the default GC's font
  // and loads nothing.
  box.ownFont = box.font != nullptr;
  if (box.font == nullptr) box.font = XQueryFont(d, XGContextFromGC(DefaultGC(d, screen)));
  if (box.font == nullptr) {
    XCloseDisplay(d);
    return false;
  }

  const int screenWidth = DisplayWidth(d, screen);
  const int screenHeight = DisplayHeight(d, screen);
  // The text area is what the screen leaves after icon, gaps and 40 spare pixels, held between 120
  // and 440: a 1024-pixel screen gives 440, a 320-pixel one 208, a 200-pixel one 120.
  const int maxText =
      std::max(120, std::min(kMaxTextWidth, screenWidth - 2 * kMargin - kIconSize - kGap - 40));
  box.lines = WrapText(box.font, Utf8ToLatin1(text), maxText);
  int textWidth = 0;
  for (const std::string& line : box.lines)
    textWidth = std::max(textWidth, TextWidth(box.font, line));
  const int lineHeight = box.font->ascent + box.font->descent;
  const int textHeight = lineHeight * static_cast<int>(box.lines.size());

  box.textX = kMargin + kIconSize + kGap;
  const int bodyHeight = std::max(kIconSize, textHeight);
  // Short text is centred beside the icon: one 14-pixel line starts at 14 + (32 - 14) / 2 = 23.
  // Text taller than the icon starts at the margin.
  box.textY = kMargin + (bodyHeight - textHeight) / 2;
  // The text starts at 58, so a 100-pixel text makes the box 172 wide; very short text still
  // leaves 108 for the button and its margins.
  box.width = std::max(box.textX + textWidth + kMargin, kButtonWidth + 2 * kMargin);
  // With a body of 32 pixels this is 98, which puts the top of the button at 60.
  box.height = kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;
  box.button.x = static_cast<short>((box.width - kButtonWidth) / 2);
  box.button.y = static_cast<short>(box.height - kMargin - kButtonHeight);
  box.button.width = kButtonWidth;
  box.button.height = kButtonHeight;

  const unsigned long black = BlackPixel(d, screen);
  const unsigned long white = WhitePixel(d, screen);
  // The fallbacks keep contrast when the palette has no free cells: a white face against black
  // shadow, ink and icon.
  box.face = NamedColour(d, cmap, "gray83", white);
  box.light = white;
  box.shadow = NamedColour(d, cmap, "gray50", black);
  box.ink = black;
  box.white = white;
  box.iconFill = NamedColour(d, cmap, icon == MessageIcon::kError ? "red3" : "blue3", black);

  // A box larger than the screen keeps its top-left corner visible.
  const int x = std::max(0, (screenWidth - box.width) / 2);
  const int y = std::max(0, (screenHeight - box.height) / 2);
  box.win = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(box.width),
                                static_cast<unsigned>(box.height), 0, black, box.face);
  const std::string latinCaption = Utf8ToLatin1(caption);
  SetTitle(d, box.win, latinCaption, caption);
  SetWindowManagerHints(d, box.win, x, y, box.width, box.height);
  Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  // Closing the box then arrives as a ClientMessage; without this the window manager would
  // typically cut the connection instead.
  XSetWMProtocols(d, box.win, &deleteWindow, 1);
  // Selected before mapping, so that the first MapNotify and Expose are not missed. Motion is
  // reported only while a mouse button is held.
  XSelectInput(d, box.win,
               ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                   ButtonMotionMask | StructureNotifyMask);

  XGCValues values{};
  values.font = box.font->fid;
  values.foreground = black;
  values.background = box.face;
  // A queried default font has no font id of its own: the GC keeps the server's default then.
  box.gc = XCreateGC(d, box.win, (box.ownFont ? GCFont : 0) | GCForeground | GCBackground, &values);

  XMapRaised(d, box.win);

  bool done = false;
  // True from a press on the button until its release, even while the pointer is elsewhere;
  // box.pressed holds only the current look.
  bool pressInside = false;
  while (!done) {
    // A cancel leaves through the same cleanup as a normal dismissal.
    if (WaitForEventOrCancel(d, cancelFd)) break;
    XEvent ev;
    XNextEvent(d, &ev);
    switch (ev.type) {
      case Expose:
        // count tells how many Expose events still follow; drawing at the last one repaints the
        // whole box once per batch.
        if (ev.xexpose.count == 0) box.Draw();
        break;
      case MapNotify: {
        // Without a window manager nobody gives the box the keyboard; take it, so that Enter and
        // Escape reach it. With one, the request may race the manager's own mapping: ignore that.
        XSync(d, False);
        auto previous = XSetErrorHandler(IgnoreXError);
        XSetInputFocus(d, box.win, RevertToPointerRoot, CurrentTime);
        // Waits for the focus request's error, if any, while it is still being ignored; the
        // earlier XSync gave errors of older requests to the normal handler.
        XSync(d, False);
        XSetErrorHandler(previous);
        break;
      }
      case KeyPress: {
        // Index 0 is the key without modifiers, so Shift or Caps Lock makes no difference.
        const KeySym sym = XLookupKeysym(&ev.xkey, 0);
        if (sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape || sym == XK_space)
          done = true;
        break;
      }
      case ButtonPress:
        if (ev.xbutton.button == Button1 && box.InButton(ev.xbutton.x, ev.xbutton.y)) {
          pressInside = true;
          box.pressed = true;
          box.DrawButton();
        }
        break;
      case MotionNotify:
        if (pressInside) {
          const bool inside = box.InButton(ev.xmotion.x, ev.xmotion.y);
          // Redraws only when the pointer crosses the button's edge. The server keeps sending
          // motion to this window during a press, even from outside it.
          if (inside != box.pressed) {
            box.pressed = inside;
            box.DrawButton();
          }
        }
        break;
      case ButtonRelease:
        if (ev.xbutton.button == Button1 && pressInside) {
          pressInside = false;
          box.pressed = false;
          // Letting go outside the button abandons the click and leaves the box open.
          if (box.InButton(ev.xbutton.x, ev.xbutton.y))
            done = true;
          else
            box.DrawButton();
        }
        break;
      case ClientMessage:
        if (static_cast<Atom>(ev.xclient.data.l[0]) == deleteWindow) done = true;
        break;
      default:
        break;
    }
  }

  XFreeGC(d, box.gc);
  XDestroyWindow(d, box.win);
  // A queried font has only its description to free, since no font was opened for it. Both calls
  // need d or its data, so the connection is closed last.
  if (box.ownFont)
    XFreeFont(d, box.font);
  else
    XFreeFontInfo(nullptr, box.font, 1);
  XCloseDisplay(d);
  return true;
}

}  // namespace qm::platform
