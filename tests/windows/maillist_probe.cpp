// maillist's form as the scale test looks at it from inside:
//
//   maillist_probe <layout report>
// runs the real form (RunSignUpForm) and, once it is shown, checks it at the desktop's scale
// (LOGPIXELSX): the client size and every control's rectangle are the table's times the scale,
// rounded once, and every caption fits its control (layout_check.h). Then it moves the form to
// another scale as the system does when it crosses to another monitor, checks it there, moves
// it back and checks it again, and writes what it found to the report, which ends with
// "N checks, K problems". The form then stays until it is closed as the user closes it.
#include <windows.h>

#include <string>

#include "common/win32/dpi.h"
#include "maillist/signup_layout.h"
#include "maillist/win32/tfrm_window.h"
#include "tests/windows/layout_check.h"

namespace {

using qm::maillist::SignUpControlId;
using qm::win32::Scaled;

std::string layoutReport;

void CheckLayout(HWND form, int dpi, qm::test::LayoutReport& report) {
  report.Note("dpi " + std::to_string(dpi));
  qm::test::ExpectClientSize(report, form, Scaled(qm::maillist::kSignUpWindow.width, dpi),
                             Scaled(qm::maillist::kSignUpWindow.height, dpi));
  for (const qm::maillist::SignUpRow& row : qm::maillist::SignUpLayout()) {
    qm::test::ExpectRect(report, std::string(row.name),
                         qm::test::FindControl(form, SignUpControlId(row.id)),
                         qm::win32::ScaledRect(row.place, dpi));
  }
  qm::test::CheckCaptions(form, dpi, report);
}

// Runs from the form's own loop until the form is shown, then checks it once.
void CALLBACK CheckWhenShown(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND form = qm::test::FindThreadWindow(L"Sign Onto the Mailing List");
  if (form == nullptr) return;
  KillTimer(nullptr, timer);
  qm::test::CheckAtTwoScales(form, CheckLayout, layoutReport);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  layoutReport = argv[1];
  SetTimer(nullptr, 0, 100, CheckWhenShown);
  qm::maillist::RunSignUpForm("www.example.com");
  return 0;
}
