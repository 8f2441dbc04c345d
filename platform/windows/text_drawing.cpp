// Shadowed text and dates on GDI. The text is drawn with DrawTextW into a DIB section of the box,
// copied from the surface and back: a 32-bit DIB keeps its pixels as our surfaces do (blue, green,
// red, a byte GDI leaves 0), in memory that this thread alone uses, so any thread may draw.
//
// The font is the desktop's message font (what the system's dialogs write in), antialiased
// rather than ClearType: coloured fringes would show on a photograph. Dates come in the long
// form of the user's default locale, the local time zone from the system's own rules.
#include "platform/text_drawing.h"
#include "platform/text_drawing_detail.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/windows/wide_text.h"

namespace qm::platform {

namespace {

COLORREF Gdi(Pixel p) {
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The GDI objects of one drawing, released however it ends.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  HFONT font = nullptr;
  HGDIOBJ oldFont = nullptr;
  Pixel* bits = nullptr;
  ~Canvas() {
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    if (font != nullptr) DeleteObject(font);
    if (oldBitmap != nullptr) SelectObject(dc, oldBitmap);
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (dc != nullptr) DeleteDC(dc);
  }
};

}  // namespace

Rect DrawShadowedText(Surface& surface, const Rect& box, std::string_view text, int pixelHeight) {
  const Rect r = Intersection(box, {0, 0, surface.Width(), surface.Height()});
  if (r.Empty() || text.empty() || pixelHeight <= 0) return {};
  const std::wstring line = Widen(text);
  if (line.empty()) return {};

  Canvas c;
  c.dc = CreateCompatibleDC(nullptr);
  if (c.dc == nullptr) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = r.Width();
  info.bmiHeader.biHeight = -r.Height();  // top-down, as the surface
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  c.bitmap = CreateDIBSection(c.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (c.bitmap == nullptr || bits == nullptr) return {};
  c.bits = static_cast<Pixel*>(bits);
  c.oldBitmap = SelectObject(c.dc, c.bitmap);
  for (int y = 0; y < r.Height(); ++y)
    std::memcpy(c.bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(r.Width()),
                surface.Row(r.Top + y) + r.Left,
                static_cast<std::size_t>(r.Width()) * sizeof(Pixel));

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW face{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != FALSE)
    face = metrics.lfMessageFont;
  face.lfHeight = -pixelHeight;  // the em, not the cell
  face.lfWidth = 0;
  face.lfQuality = ANTIALIASED_QUALITY;
  c.font = CreateFontIndirectW(&face);
  if (c.font == nullptr) return {};
  c.oldFont = SelectObject(c.dc, c.font);
  SetBkMode(c.dc, TRANSPARENT);

  const auto [outline, shadow] = text_drawing_detail::ShadowFor(pixelHeight);
  const int left = box.Left - r.Left + outline;
  const int top = box.Top - r.Top;
  const int right = r.Width() - shadow;
  if (right <= left) return {};
  const auto draw = [&](int dx, int dy) {
    RECT place{left + dx, top + dy, right + dx, top + box.Height() + dy};
    DrawTextW(c.dc, line.data(), static_cast<int>(line.size()), &place,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  };
  SetTextColor(c.dc, Gdi(kTextShadow));
  draw(shadow, shadow);
  for (int dy : {-outline, 0, outline})
    for (int dx : {-outline, 0, outline})
      if (dx != 0 || dy != 0) draw(dx, dy);
  SetTextColor(c.dc, Gdi(kLightText));
  draw(0, 0);
  GdiFlush();

  return text_drawing_detail::WriteBackChanged(surface, r, c.bits,
                                               static_cast<std::size_t>(r.Width()));
}

CalendarDate LocalDate(std::chrono::system_clock::time_point moment) {
  // FILETIME counts 100 ns from 1601; the system clock counts from 1970.
  constexpr long long kFrom1601 = 116444736000000000LL;
  const long long ticks =
      std::chrono::duration_cast<std::chrono::microseconds>(moment.time_since_epoch()).count() *
          10 +
      kFrom1601;
  FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal{}, local{};
  if (ticks < 0 || FileTimeToSystemTime(&utc, &universal) == FALSE ||
      SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) == FALSE)
    return {};
  return {local.wYear, local.wMonth, local.wDay};
}

std::string FormatDate(const CalendarDate& date) {
  if (!IsRealDate(date)) return {};
  SYSTEMTIME day{};
  day.wYear = static_cast<WORD>(date.year);
  day.wMonth = static_cast<WORD>(date.month);
  day.wDay = static_cast<WORD>(date.day);
  // Through a FILETIME and back, for the day of the week that the long form names.
  FILETIME time{};
  if (SystemTimeToFileTime(&day, &time) == FALSE || FileTimeToSystemTime(&time, &day) == FALSE)
    return {};
  wchar_t text[128];
  const int n =
      GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_LONGDATE, &day, nullptr, text, 128, nullptr);
  if (n <= 1) return {};
  return Narrow(std::wstring_view(text, static_cast<std::size_t>(n - 1)));
}

}  // namespace qm::platform
