// Window-manager hints that the toolkit does not offer, set with Xlib on any top-level window.
#pragma once

#include <initializer_list>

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

}  // namespace qm::platform
