// A modal message box drawn with core X11 requests only.
//
// Qt cannot paint on palette (8-bit) visuals, and some messages must be shown before any toolkit
// is up (the palette guard, start-up errors). Core drawing (XFillRectangle, XDrawString) works on
// every visual, so these messages stay readable on any screen.
#pragma once

#include <string_view>

#include "platform/display.h"

namespace qm::platform {

// Bits per pixel of the default screen of $DISPLAY (its root depth); 0 when no display can be
// opened.
int DefaultScreenDepth();

// True for a screen whose colours come from a palette: 8 bits per pixel or fewer.
inline bool IsPaletteDepth(int depth) {
  return depth > 0 && depth <= 8;
}

// Shows `text` in a box centred on the default screen, with `caption` as its title, the icon and
// one "OK" button, and waits until the user closes it: OK clicked, Enter, Escape or Space pressed,
// or the window closed; or `cancelFd` (when not -1) became readable, which is how a termination
// signal's pipe ends the wait. The box has no taskbar entry. Returns false, showing nothing, when
// no display can be opened. Text is UTF-8; characters outside Latin-1 show as "?".
bool ShowX11MessageBox(std::string_view caption, std::string_view text, MessageIcon icon,
                       int cancelFd = -1);

// The descriptor that ends the wait of every box of ShowMessageBox (platform/display.h) once it is
// readable, as `cancelFd` above; -1, the default, for none.
void SetMessageBoxCancelFd(int fd);

}  // namespace qm::platform
