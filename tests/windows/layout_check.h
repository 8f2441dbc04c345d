// What the dialogs' probes check from inside the running program, at the scale the form is laid
// out for: that every caption fits its control, measured with the control's own font, and that
// each control stands where its layout table puts it, times the scale.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace qm::test {

class LayoutReport {
 public:
  // What was measured, one line.
  void Note(const std::string& line) { lines_.push_back(line); }
  // A fault found, one line.
  void Problem(const std::string& what) {
    lines_.push_back("problem: " + what);
    ++problems_;
  }
  void Checked() { ++checked_; }
  int ProblemCount() const { return problems_; }

  // Writes the lines and a last one, "N checks, K problems", to `path`.
  void Write(const std::string& path) const;

 private:
  std::vector<std::string> lines_;
  int problems_ = 0;
  int checked_ = 0;
};

// Every caption among the descendants of `top`, on hidden pages too: a label's lines (broken as
// it breaks them, no word cut) within its height, a check box's box and text, a button's text
// within its edges, each tab's caption within its tab and the tabs in one row, the text height
// of fields, drop-down lists and list items within them.
void CheckCaptions(HWND top, int dpi, LayoutReport& report);

// `control`'s rectangle within its parent's client area.
RECT RectInParent(HWND control);

// Reports unless `control` stands exactly at `expected` (within its parent).
void ExpectRect(LayoutReport& report, const std::string& name, HWND control, const RECT& expected);

// Reports unless `window`'s client area is `width` x `height`; notes its size.
void ExpectClientSize(LayoutReport& report, HWND window, int width, int height);

// The descendant of `top` with this dialog item id, or null.
HWND FindControl(HWND top, int id);

// Moves `window` to `dpi` as the system does when it crosses to a monitor of that scale: asks
// it for its size there (WM_GETDPISCALEDSIZE), then sends WM_DPICHANGED with that size at its
// place. Reports unless the window then stands at the suggested place.
void ChangeDpi(LayoutReport& report, HWND window, int dpi);

std::string Describe(const RECT& r);

// The visible top-level window of this thread with this title, or null.
HWND FindThreadWindow(const wchar_t* title);

// `check` of `window` at the screen's dpi, at another scale after a move there (ChangeDpi), and
// again at the screen's after the move back; the report written to `file` at the end.
void CheckAtTwoScales(HWND window, const std::function<void(HWND, int, LayoutReport&)>& check,
                      const std::string& file);

}  // namespace qm::test
