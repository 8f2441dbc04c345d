// maillist on Windows: the sign-up form for the maker's announcement list. It ends after a
// subscription has been handed to the browser, after Cancel with Yes, or when its window is
// closed.
#include <windows.h>

#include "maillist/web_host.h"
#include "maillist/win32/tfrm_window.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  qm::maillist::RunSignUpForm(qm::maillist::ReadWebHost());
  return 0;
}
