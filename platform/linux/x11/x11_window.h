// Window-manager hints that the toolkit does not offer, set with Xlib on any top-level window, and
// the few questions about a window and its events that the toolkit answers wrongly or not at all.
#pragma once

#include <initializer_list>
#include <optional>

typedef struct _XDisplay Display;

namespace qm::platform {

// Adds the named _NET_WM_STATE atoms ("_NET_WM_STATE_MODAL", ...) to the window: into the
// property while the window is unmapped (a window manager reads it when the window maps; Qt keeps
// atoms it finds there), and by a request to the window manager once it is mapped.
void AddNetWmStates(Display* display, unsigned long window,
                    std::initializer_list<const char*> states);

// No taskbar or pager entry for the window.
void MarkSkipTaskbar(Display* display, unsigned long window);

// Core pointer grab for the window: every pointer event goes to it, wherever the pointer is.
// True only when the server granted it (not when another client holds the pointer or the
// window is not viewable yet). A client that holds the grab may grab again; that keeps it.
bool GrabPointer(Display* display, unsigned long window);
void UngrabPointer(Display* display);

// Waits until the server has handled every request of this connection (so that another
// connection finds a window this one made).
void SyncDisplay(Display* display);
// The display's name, for a connection of one's own to the same server.
const char* DisplayName(Display* display);

struct WindowExtent {
  int width = 0;
  int height = 0;
};
// The window's size as the server has it; nullopt when the server knows no such window.
std::optional<WindowExtent> WindowSize(Display* display, unsigned long window);
// The size of the display's default screen.
WindowExtent DefaultScreenSize(Display* display);

struct PointerPosition {
  int x = 0;
  int y = 0;
};
// Where the pointer is in `window` (device pixels) when `xcbEvent`, an event as xcb delivers it,
// is a motion of the pointer in that window; nullopt for any other event.
std::optional<PointerPosition> MotionInWindow(const void* xcbEvent, unsigned long window);

}  // namespace qm::platform
