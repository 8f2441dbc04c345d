// _NET_WM_STATE editing for our own top-level windows.
#include "platform/linux/x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace qm::platform {

// Merges the wanted states into the list already on the window, so states set by others survive,
// then asks the window manager for the new ones if the window is mapped. A null display or window
// 0 does nothing.
void AddNetWmStates(Display* d, unsigned long window, std::initializer_list<const char*> states) {
  if (d == nullptr || window == 0) return;
  const Atom netWmState = XInternAtom(d, "_NET_WM_STATE", False);

  std::vector<Atom> atoms;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, netWmState, 0, 1024, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    // Xlib hands back format 32 items as longs, 8 bytes each on 64-bit Linux, so they are read as
    // unsigned long and not as 32-bit integers.
    if (type == XA_ATOM && format == 32) {
      const auto* existing = reinterpret_cast<const unsigned long*>(data);
      atoms.assign(existing, existing + count);
    }
    XFree(data);
  }

  std::vector<Atom> added;
  for (const char* name : states) {
    const Atom a = XInternAtom(d, name, False);
    // A state already in the list, or named twice in `states`, is neither stored nor requested
    // again.
    if (std::find(atoms.begin(), atoms.end(), a) == atoms.end()) {
      atoms.push_back(a);
      added.push_back(a);
    }
  }
  XChangeProperty(d, window, netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()),
                  static_cast<int>(atoms.size()));

  XWindowAttributes attrs{};
  if (XGetWindowAttributes(d, window, &attrs) && attrs.map_state != IsUnmapped) {
    // One message carries at most two atoms: three added states go out as (first, second) and
    // (third, 0), and none added sends nothing.
    for (std::size_t i = 0; i < added.size(); i += 2) {
      XEvent ev{};
      ev.xclient.type = ClientMessage;
      ev.xclient.window = window;
      ev.xclient.message_type = netWmState;
      ev.xclient.format = 32;
      ev.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
      ev.xclient.data.l[1] = static_cast<long>(added[i]);
      ev.xclient.data.l[2] = i + 1 < added.size() ? static_cast<long>(added[i + 1]) : 0;
      ev.xclient.data.l[3] = 1;  // source: an application
      // The message goes to the root window with the substructure masks, since that is where a
      // window manager listens for such requests.
      XSendEvent(d, attrs.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    }
  }
  XFlush(d);
}

void MarkSkipTaskbar(Display* d, unsigned long window) {
  AddNetWmStates(d, window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

bool GrabPointer(Display* d, unsigned long window) {
  if (d == nullptr || window == 0) return false;
  const unsigned mask =
      ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  // With owner_events False, positions are reported relative to `window`, even over the program's
  // other windows.
  return XGrabPointer(d, window, False, mask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) ==
         GrabSuccess;
}

void UngrabPointer(Display* d) {
  if (d == nullptr) return;
  XUngrabPointer(d, CurrentTime);
  // An ungrab has no reply to wait for, so without the flush it could linger in Xlib's buffer
  // while the pointer stays held.
  XFlush(d);
}

void SyncDisplay(Display* display) {
  // False keeps events that are already queued.
  if (display != nullptr) XSync(display, False);
}

const char* DisplayName(Display* display) {
  // The string belongs to the Display and must not be freed.
  return display != nullptr ? DisplayString(display) : "";
}

std::optional<WindowExtent> WindowSize(Display* display, unsigned long window) {
  if (display == nullptr || window == 0) return std::nullopt;
  XWindowAttributes a{};
  if (XGetWindowAttributes(display, window, &a) == 0) return std::nullopt;
  return WindowExtent{a.width, a.height};
}

WindowExtent DefaultScreenSize(Display* display) {
  if (display == nullptr) return {};
  const int screen = DefaultScreen(display);
  return {DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

std::optional<PointerPosition> MotionInWindow(const void* xcbEvent, unsigned long window) {
  if (xcbEvent == nullptr) return std::nullopt;
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  // The top bit marks events sent by another client: 0x86 and 0x06 both count as motion.
  if ((event->response_type & 0x7f) != XCB_MOTION_NOTIFY) return std::nullopt;
  const auto* motion = static_cast<const xcb_motion_notify_event_t*>(xcbEvent);
  if (motion->event != static_cast<xcb_window_t>(window)) return std::nullopt;
  // Coordinates are signed and can be negative or past the window's size while the pointer is
  // grabbed.
  return PointerPosition{motion->event_x, motion->event_y};
}

}  // namespace qm::platform
