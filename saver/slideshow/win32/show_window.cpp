// The show's Win32 window: GDI repaints of the changed rectangles, the system's cursor count,
// mouse capture and thread timers, and the window's messages forwarded to the show.
#include "saver/slideshow/win32/show_window.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/media_player.h"
#include "platform/timer.h"
#include "platform/windows/dib.h"

namespace qm::saver {

namespace {

constexpr const char* kWindowClass = "QuillmoorShow";
// Posted by Show(): the first activation runs from the message loop, once the window exists.
constexpr UINT kFirstActivation = WM_APP + 20;

}  // namespace

ShowWindow::ShowWindow(HWND owner, std::unique_ptr<platform::MediaPlayer> musicPlayer) {
  // The design-time place: the primary screen, or off screen and empty for a test run.
  RECT place{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner != nullptr) place = RECT{-1000, -1000, -1000, -1000};
  Create(owner, 0, place);
  if (!musicPlayer) musicPlayer = platform::CreateMediaPlayer({});
  controller_ =
      std::make_unique<ShowController>(static_cast<ShowFrontend&>(*this), std::move(musicPlayer));
}

ShowWindow::ShowWindow(ShowWindow& lead, const RECT& monitor)
    : companion_(true), monitor_(monitor) {
  // Owned as the lead is; input reaches it, the activation never does.
  Create(GetWindow(lead.hwnd_, GW_OWNER), WS_EX_NOACTIVATE, monitor);
  controller_ =
      std::make_unique<ShowController>(static_cast<ShowFrontend&>(*this), *lead.controller_);
}

void ShowWindow::Create(HWND owner, DWORD exStyle, const RECT& place) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &ShowWindow::WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
    wc.lpszClassName = kWindowClass;
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  // A tool window: no taskbar button in any mode. Topmost from its first map.
  hwnd_ =
      CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | exStyle, kWindowClass, "Quillmoor",
                      WS_POPUP | WS_CLIPCHILDREN, place.left, place.top, place.right - place.left,
                      place.bottom - place.top, owner, nullptr, GetModuleHandleA(nullptr), this);
}

ShowWindow::~ShowWindow() {
  if (hwnd_ != nullptr) {
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  // The show's own destructor gives back what a window that never closed still holds.
  controller_.reset();
  FreeDib();
  if (memoryDc_ != nullptr) DeleteDC(memoryDc_);
}

void ShowWindow::Show() {
  if (hwnd_ == nullptr || companion_) return;
  ::ShowWindow(hwnd_, SW_SHOWNA);
  PostMessageA(hwnd_, kFirstActivation, 0, 0);
}

int ShowWindow::RunMessageLoop() {
  MSG msg;
  while (hwnd_ != nullptr && !endRequested_) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT: the program ends
      endRequested_ = true;
      exitCode_ = static_cast<int>(msg.wParam);
      break;
    }
    if (got == -1) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (endRequested_) PostQuitMessage(exitCode_);
  return exitCode_;
}

LRESULT CALLBACK ShowWindow::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ShowWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr || !self->controller_) return DefWindowProcA(window, message, wparam, lparam);
  return self->OnMessage(message, wparam, lparam);
}

LRESULT ShowWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  ShowController& show = *controller_;
  switch (message) {
    case kFirstActivation:
      show.FormActivate();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        show.FormDeactivate();
      } else {
        show.FormActivate();
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      const platform::Rect exposed{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right,
                                   ps.rcPaint.bottom};
      Paint(dc, show.Picture(), std::span(&exposed, 1));
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel, black where the picture does not reach
    case WM_MOUSEMOVE:
      show.FormMouseMove(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
      show.FormMouseDown();
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:  // Alt, F10 and the Alt combinations are keys like any other here
      show.FormKeyDown(static_cast<int>(wparam));
      return 0;
    case WM_SYSCHAR:
      return 0;  // no system menu, no beep
    case WM_SYSCOMMAND:
      // The show is the screensaver: the system must not start another one over it.
      if ((wparam & 0xFFF0) == SC_SCREENSAVE) return 0;
      break;
    case kCloseRequest:
      show.RequestClose();
      return 0;
    case WM_ENDSESSION:
      // The session ends and the process with it, right after this message: the orderly end
      // first, so the media go and nothing is left behind.
      if (wparam != FALSE) show.CloseShow();
      return 0;
    case WM_DESTROY:
      show.FormClose();
      hwnd_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd_, message, wparam, lparam);
}

bool ShowWindow::MakeDib(int width, int height) {
  FreeDib();
  if (memoryDc_ == nullptr) memoryDc_ = CreateCompatibleDC(nullptr);
  if (memoryDc_ == nullptr) return false;
  const BITMAPINFO info = platform::TopDownDibInfo(width, height);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(memoryDc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib == nullptr || bits == nullptr) {
    if (dib != nullptr) DeleteObject(dib);
    return false;
  }
  dib_ = dib;
  previousBitmap_ = SelectObject(memoryDc_, dib_);
  dibBits_ = static_cast<std::uint32_t*>(bits);
  dibWidth_ = width;
  dibHeight_ = height;
  return true;
}

void ShowWindow::FreeDib() {
  if (dib_ == nullptr) return;
  // GDI may still be reading the bits.
  GdiFlush();
  SelectObject(memoryDc_, previousBitmap_);
  DeleteObject(dib_);
  dib_ = nullptr;
  previousBitmap_ = nullptr;
  dibBits_ = nullptr;
  dibWidth_ = dibHeight_ = 0;
  dibLent_ = false;
}

platform::Pixel* ShowWindow::Acquire(int width, int height) {
  // One picture at a time; the window's copy of another picture gives way.
  if (dibLent_ || width <= 0 || height <= 0 || !MakeDib(width, height)) return nullptr;
  dibLent_ = true;
  return dibBits_;
}

void ShowWindow::Release(platform::Pixel* pixels, std::size_t) {
  if (dibLent_ && pixels != nullptr && pixels == dibBits_) FreeDib();
}

bool ShowWindow::PictureInDib() const {
  if (memoryDc_ == nullptr || !controller_) return false;
  DIBSECTION section{};
  if (GetObjectA(GetCurrentObject(memoryDc_, OBJ_BITMAP), sizeof section, &section) !=
      sizeof section)
    return false;
  const platform::Surface& picture = controller_->Picture();
  return !picture.IsEmpty() && section.dsBm.bmBits == picture.Data() &&
         section.dsBm.bmWidth == picture.Width() && section.dsBm.bmHeight == picture.Height() &&
         section.dsBm.bmBitsPixel == 32;
}

void ShowWindow::Paint(HDC dc, const platform::Surface& picture,
                       std::span<const platform::Rect> rects) {
  const int W = picture.Width(), H = picture.Height();
  // Where the picture has no DIB of its own (GDI had none to give), the window keeps a copy of
  // it in one and copies what changed there first. A picture other than the one in the DIB goes
  // to the screen straight from its pixels.
  const bool copying = !dibLent_;
  const bool direct = dibLent_ && (W <= 0 || picture.Data() != dibBits_);
  if (copying && W > 0 && H > 0 && (W != dibWidth_ || H != dibHeight_)) {
    // The window's copy of the picture follows its size (the first activation, a new screen).
    if (!MakeDib(W, H)) return;
    // All of it, once: the rectangles below are only what changed since.
    GdiFlush();
    for (int row = 0; row < H; ++row)
      std::memcpy(dibBits_ + static_cast<std::size_t>(row) * static_cast<std::size_t>(W),
                  picture.Row(row), static_cast<std::size_t>(W) * 4u);
  }
  const int shownWidth = direct ? std::max(W, 0) : dibWidth_;
  const int shownHeight = direct ? std::max(H, 0) : dibHeight_;

  RECT client{};
  GetClientRect(hwnd_, &client);
  // The region is made in one call from all the pieces: a GDI region object for each of the
  // dissolves' thousands of thin pieces costs more than the copy they stand for.
  regionData_.assign(sizeof(RGNDATAHEADER), std::byte{0});
  RECT bounds{};
  if (copying) GdiFlush();
  for (const platform::Rect& r : rects) {
    RECT area{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, int(client.right)),
              std::min(r.Bottom, int(client.bottom))};
    if (area.right <= area.left || area.bottom <= area.top) continue;
    if (copying) {
      // The changed pixels into the window's copy of the picture.
      const int right = std::min(int(area.right), dibWidth_);
      const int bottom = std::min(int(area.bottom), dibHeight_);
      for (int row = area.top; row < bottom && area.left < right; ++row)
        std::memcpy(dibBits_ + static_cast<std::size_t>(row) * static_cast<std::size_t>(dibWidth_) +
                        static_cast<std::size_t>(area.left),
                    picture.Row(row) + area.left, static_cast<std::size_t>(right - area.left) * 4u);
    }
    const auto* bytes = reinterpret_cast<const std::byte*>(&area);
    regionData_.insert(regionData_.end(), bytes, bytes + sizeof area);
    UnionRect(&bounds, &bounds, &area);
  }
  auto* header = reinterpret_cast<RGNDATAHEADER*>(regionData_.data());
  header->dwSize = sizeof(RGNDATAHEADER);
  header->iType = RDH_RECTANGLES;
  header->nCount = static_cast<DWORD>((regionData_.size() - sizeof(RGNDATAHEADER)) / sizeof(RECT));
  header->rcBound = bounds;
  HRGN region = IsRectEmpty(&bounds)
                    ? nullptr
                    : ExtCreateRegion(nullptr, static_cast<DWORD>(regionData_.size()),
                                      reinterpret_cast<const RGNDATA*>(header));
  // Without the region, the bounds: what lies between the pieces shows what it did already.
  if (region == nullptr && !IsRectEmpty(&bounds)) region = CreateRectRgnIndirect(&bounds);
  if (region != nullptr) {
    // One copy of the pieces' bounds, cut to the pieces: only what changed reaches the screen.
    const int saved = SaveDC(dc);
    ExtSelectClipRgn(dc, region, RGN_AND);
    if (direct) {
      platform::DrawSurface(dc, picture);
    } else if (dibWidth_ > 0) {
      BitBlt(dc, 0, 0, dibWidth_, dibHeight_, memoryDc_, 0, 0, SRCCOPY);
    }
    // Black where the picture does not reach.
    HRGN outside = CreateRectRgn(0, 0, client.right, client.bottom);
    HRGN picture_area = CreateRectRgn(0, 0, shownWidth, shownHeight);
    CombineRgn(outside, outside, picture_area, RGN_DIFF);
    FillRgn(dc, outside, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(picture_area);
    DeleteObject(outside);
    RestoreDC(dc, saved);
    // The engine draws into the DIB's bits next: GDI must be done reading them first.
    GdiFlush();
  }
  if (region != nullptr) DeleteObject(region);
}

void ShowWindow::CoverScreen() {
  if (hwnd_ == nullptr) return;
  if (companion_) {
    // Its monitor, on top, visible, leaving the activation and the keyboard with the lead.
    SetWindowPos(hwnd_, HWND_TOPMOST, monitor_.left, monitor_.top, monitor_.right - monitor_.left,
                 monitor_.bottom - monitor_.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return;
  }
  // The whole primary screen, on top of every other window, visible, with the keyboard.
  SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN), SWP_SHOWWINDOW);
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
}

ScreenSize ShowWindow::Screen() const {
  if (companion_) return {monitor_.right - monitor_.left, monitor_.bottom - monitor_.top};
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void ShowWindow::Present(const platform::Surface& picture,
                         std::span<const platform::Rect> changed) {
  if (hwnd_ == nullptr) return;
  HDC dc = GetDC(hwnd_);
  if (dc == nullptr) return;
  Paint(dc, picture, changed);
  ReleaseDC(hwnd_, dc);
}

void ShowWindow::ShowCursor(bool show) {
  ::ShowCursor(show ? TRUE : FALSE);
  cursorSteps_ += show ? 1 : -1;
}

void ShowWindow::CaptureInput() {
  if (hwnd_ != nullptr) SetCapture(hwnd_);
}

void ShowWindow::ReleaseInput() {
  if (hwnd_ != nullptr && GetCapture() == hwnd_) ReleaseCapture();
}

std::unique_ptr<platform::Timer> ShowWindow::CreateTimer(std::function<void()> onTick, int interval,
                                                         std::string_view name) {
  return platform::CreateTimer(std::move(onTick), interval, std::string(name));
}

void ShowWindow::Close() {
  // WM_DESTROY runs FormClose.
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

void ShowWindow::EndProgram(int exitCode) {
  endRequested_ = true;
  exitCode_ = exitCode;
  PostQuitMessage(exitCode);
}

platform::NativeWindow ShowWindow::Handle() const {
  return reinterpret_cast<platform::NativeWindow>(hwnd_);
}

namespace {

BOOL CALLBACK AddOtherMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY) == 0 &&
      !IsRectEmpty(&info.rcMonitor))
    reinterpret_cast<std::vector<RECT>*>(found)->push_back(info.rcMonitor);
  return TRUE;
}

}  // namespace

std::vector<RECT> OtherMonitors() {
  std::vector<RECT> found;
  EnumDisplayMonitors(nullptr, nullptr, &AddOtherMonitor, reinterpret_cast<LPARAM>(&found));
  return found;
}

MonitorShows::MonitorShows(HWND owner) : lead_(owner) {
  for (const RECT& monitor : OtherMonitors())
    companions_.push_back(std::make_unique<ShowWindow>(lead_, monitor));
}

int RunTestShow(HWND owner) {
  int code = 0;
  {
    MonitorShows show(owner);
    if (owner != nullptr) EnableWindow(owner, FALSE);
    show.Show();
    code = show.RunMessageLoop();
    if (owner != nullptr) {
      EnableWindow(owner, TRUE);
      SetActiveWindow(owner);
    }
  }
  return code;
}

}  // namespace qm::saver
