// What the show asks of the window it runs in: the small set of requests a window system must
// carry out for the show (ShowController) to run on it. A Qt window and a Win32 window each
// implement it; tests give a fake that records the requests.
//
// All pixels and positions are device pixels. Every call comes from the GUI thread, from inside
// a call of the controller; the frontend may call back into the controller only where a
// contract below says so.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "platform/password.h"
#include "platform/surface.h"
#include "platform/timer.h"
#include "saver/slideshow/screen_size.h"

namespace qm::saver {

class ShowFrontend {
 public:
  virtual ~ShowFrontend() = default;

  // True when the show draws into a window that a screensaver daemon handed it (XScreenSaver's
  // window, its settings dialog's preview): the daemon owns input and locking there.
  virtual bool InDaemonWindow() const = 0;

  // Makes the window cover the show's screen and shows it: the primary screen, on top of every
  // other window (WS_EX_TOPMOST), or the whole daemon's window. Called once, by the first
  // activation.
  virtual void CoverScreen() = 0;

  // The size of the show's screen as the window now covers it.
  virtual ScreenSize Screen() const = 0;

  // Memory that the window shows pixels from without copying them (memory shared with the display
  // server, a DIB section), for the visible picture; nullptr for none. Asked for once, after
  // CoverScreen.
  virtual platform::PixelMemory* PictureMemory() { return nullptr; }

  // The show is about to draw into its picture (a tick, an activation, a new size): a frontend
  // whose display still reads what Present handed it waits here until it is done.
  virtual void BeforeDrawing() {}

  // These rectangles of `picture` changed: the window shows them, at once or at its next paint,
  // and repaints anything it must (an expose) from `picture`, which stays valid as long as the
  // controller lives. Rectangles may overlap, lie partly outside the window, or be empty.
  virtual void Present(const platform::Surface& picture,
                       std::span<const platform::Rect> changed) = 0;

  // One step of the cursor's show count (ShowCursor(TRUE / FALSE)): the cursor is hidden while
  // the count is below 0.
  virtual void ShowCursor(bool show) = 0;

  // Captures the mouse and keyboard for the window (SetCapture), so that every input event
  // reaches it, wherever the pointer is; and gives them back (ReleaseCapture).
  virtual void CaptureInput() = 0;
  virtual void ReleaseInput() = 0;

  // A repeating timer of the window (SetTimer), off until switched on, keeping the contract of
  // platform/timer.h; `onTick` runs on the GUI thread. `name` is for traces only. The show does
  // its own waiting (BeforeDrawing) and tracing around each tick.
  virtual std::unique_ptr<platform::Timer> CreateTimer(std::function<void()> onTick, int interval,
                                                       std::string_view name) = 0;

  // Closes the window, at once or from its own event loop soon ($0402 posted, WM_CLOSE). When
  // the window closes it calls ShowController::FormClose, which may have run already.
  virtual void Close() = 0;

  // Ends the program with this exit code once the current event has been handled (in a test
  // run this ends the settings dialog too).
  virtual void EndProgram(int exitCode) = 0;

  // The window's handle for the system's password dialog.
  virtual platform::NativeWindow Handle() const = 0;
};

}  // namespace qm::saver
