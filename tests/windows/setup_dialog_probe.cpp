// The settings dialog of Configure mode as the end-to-end test drives it: loads the settings,
// runs RunSetupDialog with a stand-in for the show, and says how the dialog ended.
//
//   setup_dialog_probe <record file>
// The stand-in show covers the screen in black with the caption "Quillmoor test show", appends
// "test show: TestMode=<0|1>" to the record file and closes on a key or a mouse click.
#include <windows.h>

#include <cstdio>
#include <string>

#include "saver/host/run_mode.h"
#include "saver/settings/settings.h"
#include "saver/setup/win32/setup_window.h"

namespace {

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
  qm::saver::LoadSettings();
  const int result = qm::saver::RunSetupDialog(nullptr, [&] { StandInShow(record); });
  std::printf("dialog closed: %s\n", result == IDOK ? "OK" : "Cancel");
  std::fflush(stdout);
  return 0;
}
