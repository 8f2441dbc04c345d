// /p on Windows: the preview animation drawn into the given window through its device context,
// ending when that window is hidden or destroyed.
#include <windows.h>

#include <cstdint>
#include <stdexcept>

#include "platform/windows/dib.h"
#include "saver/preview/preview.h"

namespace qm::saver {

namespace {

class Win32PreviewTarget final : public PreviewTarget {
 public:
  explicit Win32PreviewTarget(HWND window) : window_(window) {}
  ~Win32PreviewTarget() override {
    if (dc_ != nullptr && IsWindow(window_)) ReleaseDC(window_, dc_);
  }
  Win32PreviewTarget(const Win32PreviewTarget&) = delete;
  Win32PreviewTarget& operator=(const Win32PreviewTarget&) = delete;

  State Check() override {
    if (quit_ || !IsWindow(window_)) return State::kGone;
    return IsWindowVisible(window_) ? State::kViewable : State::kNotViewable;
  }

  void Draw(const platform::Surface& thumbnail) override {
    // The window's drawing surface, kept for the whole run.
    if (dc_ == nullptr) dc_ = GetDC(window_);
    if (dc_ == nullptr || thumbnail.IsEmpty()) return;
    const BITMAPINFO info = platform::TopDownDibInfo(thumbnail.Width(), thumbnail.Height());
    // Unscaled at (0, 0); the window's edges clip it.
    StretchDIBits(dc_, 0, 0, thumbnail.Width(), thumbnail.Height(), 0, 0, thumbnail.Width(),
                  thumbnail.Height(), thumbnail.Data(), &info, DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
  }

  void ProcessEvents() override {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit_ = true;
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

 private:
  HWND window_;
  HDC dc_ = nullptr;
  bool quit_ = false;
};

}  // namespace

int RunPreview(unsigned long window) {
  HWND target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
  Win32PreviewTarget preview(target);
  RunPreviewAnimation(preview, &LoadThumbnail, [] { Sleep(kPassSleepMs); });
  return 0;
}

}  // namespace qm::saver
