// Shows a picture on an X window, rectangle by rectangle, in the window's own pixels. Where the
// server shares memory with the program (the MIT-SHM extension, memory passed as a file
// descriptor), the picture's pixels live in that memory (the presenter is the surface's
// PixelMemory) and showing a rectangle is one small request: not a pixel is copied on the
// program's side. Elsewhere (a remote server) the pixels travel through the connection.
//
// The server reads shared pixels some time after a request: the picture must not change before
// WaitUntilShown has returned. The presenter talks to the server on a connection of its own,
// which nothing else reads: the answer that tells it the server is done waits there, costing no
// other thread a wake-up, until WaitUntilShown picks it up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/surface.h"

typedef struct xcb_connection_t xcb_connection_t;

namespace qm::platform {

class X11Presenter final : public PixelMemory {
 public:
  // For `window` (which the server must know by now) on display `displayName` (nullptr: that of
  // $DISPLAY); nullptr when the display cannot be opened or the window's pixels are not 32 bits
  // of 0x00RRGGBB in the program's byte order (depth 24, true colour), which is all it draws.
  static std::unique_ptr<X11Presenter> Open(const char* displayName, std::uint32_t window);
  ~X11Presenter() override;
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // Shows on `window` from now on: the window's new self, once the toolkit made it again (with the
  // same visual).
  void SetWindow(std::uint32_t window) { window_ = window; }

  // Shared memory for one picture at a time; nullptr while a picture has it, or where the server
  // shares none.
  Pixel* Acquire(int width, int height) override;
  void Release(Pixel* pixels, std::size_t count) override;

  // True when `picture` keeps its pixels in the shared memory.
  bool Holds(const Surface& picture) const;

  // Puts these rectangles of `picture` at the same place on the window, black where they reach
  // past the picture. Returns without waiting for the server.
  void Show(const Surface& picture, std::span<const Rect> pieces);

  // Returns once the server has done everything Show asked for (read the shared pixels, drawn).
  void WaitUntilShown();

 private:
  X11Presenter(xcb_connection_t* connection, std::uint32_t window, std::uint32_t gc, bool canShare);
  // Sends the pixels of `piece` (on the picture) through the connection.
  void PutThroughConnection(const Surface& picture, const Rect& piece);

  xcb_connection_t* connection_;  // owned
  std::uint32_t window_;
  std::uint32_t gc_;  // black foreground, no exposure events
  bool canShare_;
  std::uint32_t segment_ = 0;  // the server's name for the shared memory, 0 while there is none
  Pixel* shared_ = nullptr;
  std::size_t sharedBytes_ = 0;
  bool syncPending_ = false;
  unsigned int syncSequence_ = 0;
  std::vector<Pixel> rows_;  // one request's worth of pixels sent through the connection
};

}  // namespace qm::platform
