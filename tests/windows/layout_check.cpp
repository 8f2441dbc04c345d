#include "tests/windows/layout_check.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "common/win32/dpi.h"
#include "common/win32/text_label.h"
#include "common/win32/wide_text.h"

namespace qm::test {

namespace {

using qm::win32::Scaled;

// A device context of `control` with its own font selected; no font is a fault of its own.
class ControlDc {
 public:
  explicit ControlDc(HWND control) : control_(control), dc_(GetDC(control)) {
    font_ = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (font_ != nullptr) old_ = SelectObject(dc_, font_);
    GetTextMetricsW(dc_, &metrics_);
  }
  ~ControlDc() {
    if (old_ != nullptr) SelectObject(dc_, old_);
    ReleaseDC(control_, dc_);
  }
  ControlDc(const ControlDc&) = delete;
  ControlDc& operator=(const ControlDc&) = delete;

  bool HasFont() const { return font_ != nullptr; }
  HDC Dc() const { return dc_; }
  int LineHeight() const { return metrics_.tmHeight; }
  // One line as a control draws it: an "&" marks the next letter and takes no room.
  SIZE Extent(const std::wstring& text, bool prefixes) const {
    RECT r{0, 0, 0, 0};
    DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | (prefixes ? 0 : DT_NOPREFIX));
    return {r.right - r.left, r.bottom - r.top};
  }

 private:
  HWND control_;
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
  TEXTMETRICW metrics_{};
};

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

std::string Name(HWND control) {
  std::string name = qm::win32::Narrow(ClassOf(control));
  const std::wstring text = TextOf(control);
  if (!text.empty()) name += " \"" + qm::win32::Narrow(text.substr(0, 40)) + "\"";
  return name + " (id " + std::to_string(GetDlgCtrlID(control)) + ")";
}

std::string Size(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

void Fits(LayoutReport& report, HWND control, const char* what, int needWidth, int needHeight,
          int width, int height) {
  report.Checked();
  if (needWidth > width || needHeight > height) {
    report.Problem(Name(control) + ": " + what + " needs " + Size(needWidth, needHeight) + " in " +
                   Size(width, height));
  }
}

void CheckLabel(LayoutReport& report, HWND label, const ControlDc& dc, const RECT& client) {
  const std::wstring text = TextOf(label);
  if (text.empty()) return;
  const int width = client.right;
  const LONG style = GetWindowLongW(label, GWL_STYLE);
  if ((style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP) {
    const SIZE line = dc.Extent(text, false);
    Fits(report, label, "its line", line.cx, dc.LineHeight(), width, client.bottom);
    return;
  }
  // No word may be wider than the label: the label would cut it.
  std::wistringstream words(text);
  std::wstring word;
  int widest = 0;
  while (words >> word) widest = std::max<int>(widest, dc.Extent(word, false).cx);
  const auto lines = static_cast<int>(qm::win32::WrapText(dc.Dc(), text, width).size());
  const std::string what = std::to_string(lines) + " lines (and its widest word)";
  Fits(report, label, what.c_str(), widest, lines * dc.LineHeight(), width, client.bottom);
}

void CheckButton(LayoutReport& report, HWND button, const ControlDc& dc, const RECT& client,
                 int dpi) {
  const LONG type = GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK;
  const std::wstring text = TextOf(button);
  const SIZE extent = text.empty() ? SIZE{0, 0} : dc.Extent(text, true);
  if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
    // The control's own measure of its box, the gap and the caption, where it has one. Wine's
    // check box draws its box at the system's scale, not the window's: its measure counts only
    // at that scale.
    SIZE ideal{};
    HDC screen = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    if (dpi == systemDpi) {
      SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal));
    }
    const int box = Scaled(13, dpi);
    const int need = std::max<int>(ideal.cx, box + (text.empty() ? 0 : Scaled(4, dpi) + extent.cx));
    const int high = std::max<int>({ideal.cy, box, static_cast<int>(extent.cy)});
    Fits(report, button, "its box and caption", need, high, client.right, client.bottom);
    return;
  }
  if (text.empty()) return;
  // Within the raised edges and the focus rectangle inside them.
  const int margin = 2 * (qm::win32::SystemMetricAt(SM_CXEDGE, dpi) + Scaled(1, dpi));
  Fits(report, button, "its caption", extent.cx + margin, extent.cy + margin, client.right,
       client.bottom);
}

void CheckTabs(LayoutReport& report, HWND tabs, const ControlDc& dc, const RECT& client) {
  const auto count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t caption[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    item.cchTextMax = 64;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    const SIZE extent = dc.Extent(caption, false);
    report.Checked();
    if (extent.cx > r.right - r.left || dc.LineHeight() > r.bottom - r.top) {
      report.Problem(Name(tabs) + ": the tab \"" + qm::win32::Narrow(caption) + "\" needs " +
                     Size(extent.cx, dc.LineHeight()) + " in " +
                     Size(r.right - r.left, r.bottom - r.top));
    }
    if (r.right > client.right) {
      report.Problem(Name(tabs) + ": the tab \"" + qm::win32::Narrow(caption) +
                     "\" ends past the tabs' row at " + std::to_string(r.right));
    }
  }
}

struct Walk {
  LayoutReport* report;
  int dpi;
};

BOOL CALLBACK CheckOne(HWND control, LPARAM context) {
  const auto& walk = *reinterpret_cast<const Walk*>(context);
  LayoutReport& report = *walk.report;
  const std::wstring cls = ClassOf(control);
  auto is = [&cls](const wchar_t* name) { return lstrcmpiW(cls.c_str(), name) == 0; };
  const bool label = is(qm::win32::kLabelClass);
  const bool button = is(WC_BUTTONW);
  const bool tabs = is(WC_TABCONTROLW);
  const bool edit = is(WC_EDITW);
  const bool combo = is(WC_COMBOBOXW);
  const bool list = is(WC_LISTBOXW);
  if (!label && !button && !tabs && !edit && !combo && !list) return TRUE;
  const ControlDc dc(control);
  if (!dc.HasFont()) {
    report.Problem(Name(control) + ": has no font of its own (the system's is not scaled)");
    return TRUE;
  }
  RECT client;
  GetClientRect(control, &client);
  if (label) CheckLabel(report, control, dc, client);
  if (button) CheckButton(report, control, dc, client, walk.dpi);
  if (tabs) CheckTabs(report, control, dc, client);
  if (edit)
    Fits(report, control, "a line of text", 0, dc.LineHeight(), client.right, client.bottom);
  if (combo) {
    const auto field =
        static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    Fits(report, control, "a line in its field", 0, dc.LineHeight(), client.right, field);
  }
  if (list) {
    const auto item = static_cast<int>(SendMessageW(control, LB_GETITEMHEIGHT, 0, 0));
    Fits(report, control, "a line in each item", 0, dc.LineHeight(), client.right, item);
  }
  return TRUE;
}

struct Search {
  int id;
  HWND found;
};

BOOL CALLBACK MatchId(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<Search*>(context);
  if (GetDlgCtrlID(window) != search.id) return TRUE;
  search.found = window;
  return FALSE;
}

}  // namespace

void LayoutReport::Write(const std::string& path) const {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return;
  for (const std::string& line : lines_) std::fprintf(f, "%s\n", line.c_str());
  std::fprintf(f, "%d checks, %d problems\n", checked_, problems_);
  std::fclose(f);
}

void CheckCaptions(HWND top, int dpi, LayoutReport& report) {
  Walk walk{&report, dpi};
  EnumChildWindows(top, CheckOne, reinterpret_cast<LPARAM>(&walk));
}

RECT RectInParent(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") " +
         Size(r.right - r.left, r.bottom - r.top);
}

void ExpectRect(LayoutReport& report, const std::string& name, HWND control, const RECT& expected) {
  report.Checked();
  if (control == nullptr) {
    report.Problem(name + ": no such control");
    return;
  }
  const RECT r = RectInParent(control);
  if (!EqualRect(&r, &expected)) {
    report.Problem(name + " stands at " + Describe(r) + ", not at " + Describe(expected));
  }
}

void ExpectClientSize(LayoutReport& report, HWND window, int width, int height) {
  RECT client;
  GetClientRect(window, &client);
  report.Checked();
  report.Note("client " + Size(client.right, client.bottom));
  if (client.right != width || client.bottom != height) {
    report.Problem("the client area is " + Size(client.right, client.bottom) + ", not " +
                   Size(width, height));
  }
}

HWND FindControl(HWND top, int id) {
  Search search{id, nullptr};
  EnumChildWindows(top, MatchId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void ChangeDpi(LayoutReport& report, HWND window, int dpi) {
  SIZE size{};
  report.Checked();
  if (SendMessageW(window, qm::win32::kGetDpiScaledSizeMessage, static_cast<WPARAM>(dpi),
                   reinterpret_cast<LPARAM>(&size)) == 0) {
    report.Problem("WM_GETDPISCALEDSIZE for " + std::to_string(dpi) + " dpi is not answered");
  }
  RECT now;
  GetWindowRect(window, &now);
  RECT suggested{now.left, now.top, now.left + size.cx, now.top + size.cy};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  // Under Wine the frame keeps the system's scale, so the size may be mended to keep the
  // client area; the place is the suggested one.
  RECT after;
  GetWindowRect(window, &after);
  report.Checked();
  if (after.left != suggested.left || after.top != suggested.top) {
    report.Problem("after WM_DPICHANGED to " + std::to_string(dpi) + " dpi the window is at " +
                   Describe(after) + ", not at the suggested " + Describe(suggested));
  }
}

namespace {

struct TitleSearch {
  const wchar_t* title;
  HWND found;
};

BOOL CALLBACK MatchTitle(HWND window, LPARAM search) {
  auto& s = *reinterpret_cast<TitleSearch*>(search);
  wchar_t title[128] = {};
  GetWindowTextW(window, title, 128);
  if (lstrcmpW(title, s.title) != 0 || !IsWindowVisible(window)) return TRUE;
  s.found = window;
  return FALSE;
}

}  // namespace

HWND FindThreadWindow(const wchar_t* title) {
  TitleSearch search{title, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), MatchTitle, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void CheckAtTwoScales(HWND window, const std::function<void(HWND, int, LayoutReport&)>& check,
                      const std::string& file) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  const int other = dpi < 192 ? 192 : 120;
  LayoutReport report;
  check(window, dpi, report);
  ChangeDpi(report, window, other);
  check(window, other, report);
  ChangeDpi(report, window, dpi);
  check(window, dpi, report);
  report.Write(file);
}

}  // namespace qm::test
