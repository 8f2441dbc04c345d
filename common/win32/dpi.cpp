#include "common/win32/dpi.h"

#include <string>

#include "platform/windows/dib.h"

namespace qm::win32 {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, int, int);
constexpr int kDialogDpiChangesDisabled = 1;  // DDC_DISABLE_ALL

// A function of user32 that only later systems have, or null.
template <typename Fn>
Fn User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  // GetProcAddress gives every entry point the same type; the caller names the real one.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSX) : kBaseDpi;
  if (dc != nullptr) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : kBaseDpi;
}

}  // namespace

int WindowDpi(HWND window) {
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpiForWindow != nullptr && window != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi != 0) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

RECT ScaledRect(const platform::Rect& at96, int dpi) {
  const int left = Scaled(at96.Left, dpi);
  const int top = Scaled(at96.Top, dpi);
  return {left, top, left + Scaled(at96.Width(), dpi), top + Scaled(at96.Height(), dpi)};
}

int SystemMetricAt(int index, int dpi) {
  static const auto forDpi = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
  if (forDpi != nullptr) return forDpi(index, static_cast<UINT>(dpi));
  // The system's metrics are at the screen's dpi.
  return MulDiv(GetSystemMetrics(index), dpi, ScreenDpi());
}

SIZE WindowSizeFor(SIZE client, DWORD style, DWORD exStyle, int dpi) {
  static const auto adjustForDpi =
      User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, client.cx, client.cy};
  if (adjustForDpi == nullptr ||
      !adjustForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  }
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void MoveWindowTo(HWND window, const RECT& rect) {
  SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MendClientSize(HWND window, SIZE client) {
  RECT got;
  RECT frame;
  GetClientRect(window, &got);
  if (got.right == client.cx && got.bottom == client.cy) return;
  GetWindowRect(window, &frame);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + client.cx - got.right,
               frame.bottom - frame.top + client.cy - got.bottom,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

POINT CentredOnScreen(SIZE size) {
  POINT at{(GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2,
           (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2};
  RECT work{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    if (at.x + size.cx > work.right) at.x = work.right - size.cx;
    if (at.y + size.cy > work.bottom) at.y = work.bottom - size.cy;
    if (at.x < work.left) at.x = work.left;
    if (at.y < work.top) at.y = work.top;
  }
  return at;
}

void KeepDpiChangesToDialog(HWND dialog) {
  static const auto setBehaviour =
      User32Function<SetDialogDpiChangeBehaviorFn>("SetDialogDpiChangeBehavior");
  if (setBehaviour != nullptr) {
    setBehaviour(dialog, kDialogDpiChangesDisabled, kDialogDpiChangesDisabled);
  }
}

HFONT CreateUiFont(std::wstring_view family, int pixels, int weight, bool underline) {
  const std::wstring name(family);
  return CreateFontW(-pixels, 0, 0, 0, weight, FALSE, underline ? TRUE : FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, name.c_str());
}

void DrawSurfaceAt(HDC dc, const platform::Surface& surface, int dpi) {
  if (surface.IsEmpty()) return;
  if (dpi == kBaseDpi) {
    platform::DrawSurface(dc, surface);
    return;
  }
  const BITMAPINFO info = platform::TopDownDibInfo(surface.Width(), surface.Height());
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  POINT oldOrigin{};
  SetBrushOrgEx(dc, 0, 0, &oldOrigin);  // HALFTONE needs it after the mode is set
  StretchDIBits(dc, 0, 0, Scaled(surface.Width(), dpi), Scaled(surface.Height(), dpi), 0, 0,
                surface.Width(), surface.Height(), surface.Data(), &info, DIB_RGB_COLORS, SRCCOPY);
  SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  SetStretchBltMode(dc, oldMode);
}

void FormFrame::PlaceCentred(HWND form, int& dpi) const {
  dpi = WindowDpi(form);
  KeepDpiChangesToDialog(form);
  const SIZE size = WindowAt(dpi);
  const POINT at = CentredOnScreen(size);
  MoveWindowTo(form, {at.x, at.y, at.x + size.cx, at.y + size.cy});
  MendClientSize(form, ClientAt(dpi));
}

bool FormFrame::OnDpiMessage(HWND form, UINT message, WPARAM w, LPARAM l, int& dpi,
                             const std::function<void()>& layOut) const {
  if (message == kGetDpiScaledSizeMessage) {  // the size the system suggests with WM_DPICHANGED
    *reinterpret_cast<SIZE*>(l) = WindowAt(static_cast<int>(w));
    SetWindowLongPtrW(form, DWLP_MSGRESULT, TRUE);
    return true;
  }
  if (message != WM_DPICHANGED) return false;
  // Moved to a monitor of another scale.
  const auto* suggested = reinterpret_cast<const RECT*>(l);
  if (LOWORD(w) == 0 || suggested == nullptr) return false;
  dpi = LOWORD(w);
  MoveWindowTo(form, *suggested);
  MendClientSize(form, ClientAt(dpi));
  layOut();
  return true;
}

}  // namespace qm::win32
