// The settings dialog of Configure mode as the end-to-end test drives it: loads the settings,
// runs RunSetupDialog with a stand-in for the show, and says how the dialog ended.
//
//   setup_dialog_probe <record file> [<layout report>]
// The stand-in show covers the screen in black with the caption "Quillmoor test show", appends
// "test show: TestMode=<0|1>" to the record file and closes on a key or a mouse click.
//
// With a layout report, once the dialog has become active the probe checks it from inside at
// the desktop's scale (LOGPIXELSX): the client size and every control's rectangle are the
// table's times the scale, rounded once, the lists' items are as high, and every caption fits
// its control (layout_check.h). Then it moves the dialog to another scale as the system does
// when it crosses to another monitor, checks it there, moves it back and checks it again, and
// writes what it found to the report, which ends with "N checks, K problems".
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "common/win32/dpi.h"
#include "common/win32/wide_text.h"
#include "saver/mode/run_mode.h"
#include "saver/settings/settings.h"
#include "saver/setup/setup_layout.h"
#include "saver/setup/setup_model.h"
#include "saver/setup/win32/setup_window.h"
#include "tests/windows/layout_check.h"

namespace {

using qm::saver::ControlKind;
using qm::saver::SetupControl;
using qm::saver::SetupControlId;
using qm::win32::Scaled;

std::string layoutReport;

// The arrows that step `edit`.
HWND ArrowsOf(HWND edit) {
  for (HWND w = GetWindow(GetParent(edit), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    GetClassNameW(w, cls, 32);
    if (lstrcmpiW(cls, UPDOWN_CLASSW) == 0 &&
        reinterpret_cast<HWND>(SendMessageW(w, UDM_GETBUDDY, 0, 0)) == edit) {
      return w;
    }
  }
  return nullptr;
}

void CheckLayout(HWND dialog, int dpi, qm::test::LayoutReport& report) {
  report.Note("dpi " + std::to_string(dpi));
  qm::test::ExpectClientSize(report, dialog, Scaled(qm::saver::kSetupWindow.width, dpi),
                             Scaled(qm::saver::kSetupWindow.height, dpi));
  for (const qm::saver::ControlLayout& row : qm::saver::SetupLayout()) {
    if (row.kind == ControlKind::kPage) continue;  // the tab control's display area
    const std::string name(row.name);
    HWND control = qm::test::FindControl(dialog, SetupControlId(row.id));
    RECT expected = qm::win32::ScaledRect(row.place, dpi);
    if (control != nullptr && (row.flags & qm::saver::kHeightFollowsText) != 0) {
      expected.bottom = qm::test::RectInParent(control).bottom;  // CheckCaptions sees it fits
    }
    if (control != nullptr && row.kind == ControlKind::kSpinBox) {
      // The field and its arrows together.
      HWND arrows = ArrowsOf(control);
      RECT field = qm::test::RectInParent(control);
      const RECT steps = arrows != nullptr ? qm::test::RectInParent(arrows) : field;
      RECT joint;
      UnionRect(&joint, &field, &steps);
      report.Checked();
      if (arrows == nullptr) report.Problem(name + ": no arrows");
      if (!EqualRect(&joint, &expected)) {
        report.Problem(name + " spans " + qm::test::Describe(joint) + ", not " +
                       qm::test::Describe(expected));
      }
      continue;
    }
    if (control != nullptr && row.kind == ControlKind::kDriveList) {
      // A closed drop-down list is no lower than its font makes it (Wine's is 22 pixels at
      // 96 dpi, the table's 21); at most that much higher.
      const RECT r = qm::test::RectInParent(control);
      const int high = r.bottom - r.top;
      const int want = expected.bottom - expected.top;
      if (high >= want && high <= want + 2) expected.bottom = r.bottom;
    }
    qm::test::ExpectRect(report, name, control, expected);
    if (control != nullptr && row.itemHeight != 0) {
      const auto height = static_cast<int>(SendMessageW(control, LB_GETITEMHEIGHT, 0, 0));
      report.Checked();
      if (height != Scaled(row.itemHeight, dpi)) {
        report.Problem(name + "'s items are " + std::to_string(height) + " high, not " +
                       std::to_string(Scaled(row.itemHeight, dpi)));
      }
    }
  }
  qm::test::CheckCaptions(dialog, dpi, report);
}

// Runs from the dialog's own loop until the dialog has become active (its Pictures page then
// says how many pictures there are), then checks it once.
void CALLBACK CheckWhenActive(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = qm::test::FindThreadWindow(L"Quillmoor Setup");
  if (dialog == nullptr) return;
  HWND contains =
      qm::test::FindControl(dialog, SetupControlId(SetupControl::lblScreensaverContains));
  if (contains == nullptr || GetWindowTextLengthW(contains) == 0) return;
  KillTimer(nullptr, timer);
  // The line under the picture folder's field says nothing until a folder is counted: for the
  // check it holds the longest line it says.
  HWND count = qm::test::FindControl(dialog, SetupControlId(SetupControl::lblPictureFolderCount));
  if (count != nullptr && GetWindowTextLengthW(count) == 0) {
    const qm::saver::FolderCount most{"", qm::saver::RootState::kReadable, 100000, true};
    SetWindowTextW(count, qm::win32::Widen(qm::saver::DescribeFolderCount(most)).c_str());
  }
  qm::test::CheckAtTwoScales(dialog, CheckLayout, layoutReport);
}

LRESULT CALLBACK ShowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      return 0;
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

void StandInShow(const std::string& record) {
  if (FILE* f = std::fopen(record.c_str(), "a")) {
    std::fprintf(f, "test show: TestMode=%d\n", qm::saver::TestMode ? 1 : 0);
    std::fclose(f);
  }
  WNDCLASSW c{};
  c.lpfnWndProc = ShowProc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  c.lpszClassName = L"QuillmoorStandInShow";
  RegisterClassW(&c);
  HWND show =
      CreateWindowExW(WS_EX_TOPMOST, c.lpszClassName, L"Quillmoor test show", WS_POPUP | WS_VISIBLE,
                      0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                      nullptr, c.hInstance, nullptr);
  SetForegroundWindow(show);
  SetFocus(show);
  MSG msg;
  while (IsWindow(show) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string record = argc > 1 ? argv[1] : "NUL";
  if (argc > 2) {
    layoutReport = argv[2];
    SetTimer(nullptr, 0, 100, CheckWhenActive);
  }
  qm::saver::LoadSettings();
  const int result = qm::saver::RunSetupDialog(nullptr, [&] { StandInShow(record); });
  std::printf("dialog closed: %s\n", result == IDOK ? "OK" : "Cancel");
  std::fflush(stdout);
  return 0;
}
