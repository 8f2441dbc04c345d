#include "common/win32/text_label.h"

#include "common/win32/window_class.h"

namespace qm::win32 {

namespace {

int TextWidth(HDC dc, std::wstring_view text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// Draws one line with each glyph at its measured place.
void DrawLine(HDC dc, int x, int y, const std::wstring& line) {
  if (line.empty()) return;
  const int n = static_cast<int>(line.size());
  std::vector<int> ends(line.size());
  SIZE size{};
  int fit = 0;
  GetTextExtentExPointW(dc, line.c_str(), n, 0, &fit, ends.data(), &size);
  std::vector<int> advances(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) advances[i] = ends[i] - (i == 0 ? 0 : ends[i - 1]);
  ExtTextOutW(dc, x, y, 0, nullptr, line.c_str(), static_cast<UINT>(n), advances.data());
}

LRESULT CALLBACK LabelProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SETFONT:
      SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(w));
      if (LOWORD(l) != 0) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(window, GWLP_USERDATA);
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, w, l);
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    case WM_NCHITTEST:
      if ((GetWindowLongW(window, GWL_STYLE) & SS_NOTIFY) == 0) return HTTRANSPARENT;
      return HTCLIENT;
    case WM_LBUTTONUP: {
      RECT r;
      GetClientRect(window, &r);
      const POINT at{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
      if ((GetWindowLongW(window, GWL_STYLE) & SS_NOTIFY) != 0 && PtInRect(&r, at)) {
        SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), STN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT r;
      GetClientRect(window, &r);
      SetBkMode(dc, OPAQUE);
      auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window), WM_CTLCOLORSTATIC,
                                                         reinterpret_cast<WPARAM>(dc),
                                                         reinterpret_cast<LPARAM>(window)));
      FillRect(dc, &r, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
      SetBkMode(dc, TRANSPARENT);
      HGDIOBJ old = nullptr;
      if (auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        old = SelectObject(dc, font);
      }
      const LONG style = GetWindowLongW(window, GWL_STYLE);
      const int length = GetWindowTextLengthW(window);
      std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
      text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
      const bool wraps = (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP;
      const bool centred = (style & SS_TYPEMASK) == SS_CENTER;
      std::vector<std::wstring> lines;
      if (wraps) {
        lines = WrapText(dc, text, r.right);
      } else {
        lines.push_back(text);
      }
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      int y = 0;
      for (const std::wstring& line : lines) {
        const int x = centred ? (r.right - TextWidth(dc, line)) / 2 : 0;
        DrawLine(dc, x, y, line);
        y += metrics.tmHeight;
      }
      if (old != nullptr) SelectObject(dc, old);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace

void RegisterLabelClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterWindowClass(kLabelClass, LabelProc);
}

std::vector<std::wstring> WrapText(HDC dc, std::wstring_view text, int width) {
  std::vector<std::wstring> lines;
  std::wstring line;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == L'\n') {
      lines.push_back(line);
      line.clear();
      ++at;
      continue;
    }
    // The next word, with the blanks before it.
    std::size_t end = at;
    while (end < text.size() && text[end] == L' ') ++end;
    while (end < text.size() && text[end] != L' ' && text[end] != L'\n') ++end;
    const std::wstring_view word = text.substr(at, end - at);
    std::wstring candidate = line + std::wstring(word);
    if (line.empty() || TextWidth(dc, candidate) <= width) {
      line = std::move(candidate);
    } else {
      lines.push_back(line);
      const std::size_t first = word.find_first_not_of(L' ');
      line = std::wstring(word.substr(first == std::wstring_view::npos ? word.size() : first));
    }
    // A word wider than a whole line is broken where it reaches the edge.
    while (TextWidth(dc, line) > width && line.size() > 1) {
      int fit = 0;
      SIZE size{};
      GetTextExtentExPointW(dc, line.c_str(), static_cast<int>(line.size()), width, &fit, nullptr,
                            &size);
      const std::size_t cut = fit < 1 ? 1 : static_cast<std::size_t>(fit);
      lines.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
    at = end;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

int WrappedTextHeight(HFONT font, std::wstring_view text, int width) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const auto lines = static_cast<int>(WrapText(dc, text, width).size());
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return lines * metrics.tmHeight;
}

}  // namespace qm::win32
