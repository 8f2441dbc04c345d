// The Win32 forms at every display scale. Their layout tables count pixels at 96 dpi; a form
// multiplies each position and size by its monitor's dpi / 96, rounded once, makes its fonts for
// that dpi and draws its pictures at the scaled size. It lays itself out again when the system
// moves it to a monitor of another scale (WM_DPICHANGED).
//
// The programs run on Windows 7 and later: what later systems add for this is looked up at run
// time, and without it the screen's dpi stands for every window's.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

#include "platform/surface.h"

namespace qm::win32 {

inline constexpr int kBaseDpi = 96;  // the scale the layout tables are written for

// Sent before WM_DPICHANGED: wParam the new dpi, lParam a SIZE to be set to the window's size
// at that dpi (the headers for Windows 7 lack it).
inline constexpr UINT kGetDpiScaledSizeMessage = 0x02E4;

// The dpi that `window` is drawn at: its monitor's (GetDpiForWindow), or the screen's.
int WindowDpi(HWND window);

// `pixels` at 96 dpi, at `dpi`: rounded to the nearest pixel, halves away from zero.
inline int Scaled(int pixels, int dpi) {
  return MulDiv(pixels, dpi, kBaseDpi);
}

// A rectangle of a layout table at `dpi`: its left and top, its width and height each scaled and
// rounded once, so that neighbours stay where the table puts them.
RECT ScaledRect(const platform::Rect& at96, int dpi);

// A system metric (GetSystemMetrics) at `dpi`.
int SystemMetricAt(int index, int dpi);

// The size of a window of these styles whose client area is `client`, with its frame at `dpi`.
SIZE WindowSizeFor(SIZE client, DWORD style, DWORD exStyle, int dpi);

// Puts `window` at `rect` (screen coordinates, frame included).
void MoveWindowTo(HWND window, const RECT& rect);

// Where the window's frame turned out other than its size was reckoned for (a system that keeps
// the frame at its own scale), sizes it so that its client area is `client`; its top left stays.
// Called after MoveWindowTo with the client size of the window's scale as it is then: a move to
// a monitor of another scale may have changed it on the way (WM_DPICHANGED).
void MendClientSize(HWND window, SIZE client);

// The top left corner that centres a window of `size` on the screen, kept within the work area
// where it fits (so that its title bar stays reachable).
POINT CentredOnScreen(SIZE size);

// A form's frame: the client area its layout table gives at 96 dpi and the styles of its window.
struct FormFrame {
  int width = 0;
  int height = 0;
  DWORD style = 0;
  DWORD exStyle = 0;

  SIZE ClientAt(int dpi) const { return {Scaled(width, dpi), Scaled(height, dpi)}; }
  SIZE WindowAt(int dpi) const { return WindowSizeFor(ClientAt(dpi), style, exStyle, dpi); }

  // The form's first place: the window's dpi read into `dpi`, the dialog manager told to leave
  // the scale to the form, the client area of that scale centred on the screen. Should the move
  // take the form to a monitor of another scale, WM_DPICHANGED sizes it for that one on the way.
  void PlaceCentred(HWND form, int& dpi) const;

  // The form's answer to WM_GETDPISCALEDSIZE and WM_DPICHANGED in its dialog procedure: true
  // when `message` is one of them, and then what the procedure returns. After WM_DPICHANGED
  // `dpi` is the new scale, the form stands at the suggested place with the client area of that
  // scale, and `layOut` has laid it out again.
  bool OnDpiMessage(HWND form, UINT message, WPARAM w, LPARAM l, int& dpi,
                    const std::function<void()>& layOut) const;
};

// Tells the dialog manager of Windows 10 and later to leave the dialog's DPI changes to it: the
// dialog scales its controls itself.
void KeepDpiChangesToDialog(HWND dialog);

// A font of `family`, `pixels` high (the em height), for the screen.
HFONT CreateUiFont(std::wstring_view family, int pixels, int weight = FW_NORMAL,
                   bool underline = false);

// Draws `surface` from the device context's origin at `dpi`: pixel for pixel at 96 dpi, else
// stretched to its scaled size with the system's smoothing.
void DrawSurfaceAt(HDC dc, const platform::Surface& surface, int dpi);

}  // namespace qm::win32
