// Windows of other programs that the saver is handed by id: the preview window of /p and the
// window of a screensaver daemon. Plain Xlib on a connection of its own, so that it works
// without the toolkit (the preview creates no form) and sees every X error: such a window may
// vanish at any moment, and an error about it must end the work quietly, never the program.
#pragma once

#include <memory>
#include <optional>

#include "platform/surface.h"

typedef struct _XDisplay Display;
typedef struct _XGC* GC;

namespace qm::platform {

class ForeignWindow {
 public:
  enum class State {
    kViewable,     // mapped, and so are all its ancestors
    kNotViewable,  // exists but is not on the screen (unmapped, or an ancestor is)
    kGone,         // no such window (any more), or an X error came back for it
  };

  // A connection to the display of $DISPLAY for `window`; null when the display cannot be
  // opened. Only one may exist at a time (it owns the process's Xlib error handler).
  static std::unique_ptr<ForeignWindow> Open(unsigned long window);
  // The root window of the default screen of $DISPLAY; nullopt when the display cannot be
  // opened.
  static std::optional<unsigned long> DefaultRoot();
  ~ForeignWindow();
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  unsigned long Id() const { return window_; }

  // Asks the server; once kGone, always kGone.
  State Check();

  // Check() and, while the window exists, its size in pixels, in one request.
  struct Info {
    State state = State::kGone;
    int width = 0;
    int height = 0;
  };
  Info Query();

  // Draws `picture` unscaled with its top-left corner at (0, 0) of the window; the server clips
  // it at the window's edges and the rest of the window keeps what it shows. Converts for any
  // TrueColor visual; on other visuals it draws nothing. Errors show up in the next Check().
  void Draw(const Surface& picture);

  // Reads and discards whatever the server sent (errors included), without waiting.
  void ProcessEvents();

 private:
  ForeignWindow() = default;
  Display* display_ = nullptr;
  unsigned long window_ = 0;
  GC gc_ = nullptr;
  bool gone_ = false;
};

}  // namespace qm::platform
