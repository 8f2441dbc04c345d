// A screen-saver password provider for the password test, installed as PASSWORD.CPL into the
// system folder of the test's Wine prefix (which has none of its own): it lets the user back only
// over the window 0x2a.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window) {
  return window == reinterpret_cast<HWND>(0x2a) ? TRUE : FALSE;
}
