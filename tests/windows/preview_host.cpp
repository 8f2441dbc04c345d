// A stand-in for the display settings' preview: a window of its own at (100, 100), 200 x 150,
// filled with magenta, into which it starts `Quillmoor.scr /p <window>`. After the given time it
// destroys the window and waits (ten seconds at most) for the saver to end.
//
//   preview_host <scr> <milliseconds>
// Prints "window <handle>" when the saver has been started, then "saver ended <code>"; exit code
// 0 when the saver ended after the window went, 2 when it had ended before, 3 when it did not end
// in time, 1 on a usage or start error.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

void Pump(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < milliseconds) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: preview_host <scr> <milliseconds>\n");
    return 1;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = &HostProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
  wc.lpszClassName = "QuillmoorPreviewHost";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, wc.lpszClassName, "preview", WS_POPUP | WS_VISIBLE, 100, 100,
                                200, 150, nullptr, nullptr, wc.hInstance, nullptr);
  if (window == nullptr) return 1;
  UpdateWindow(window);
  Pump(300);

  std::string command = std::string("\"") + argv[1] + "\" /p " +
                        std::to_string(reinterpret_cast<std::uintptr_t>(window));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    std::fprintf(stderr, "cannot start %s: error %lu\n", command.c_str(), GetLastError());
    return 1;
  }
  std::printf("window %llu\n",
              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  std::fflush(stdout);

  Pump(static_cast<DWORD>(std::atoi(argv[2])));
  const bool endedEarly = WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
  DestroyWindow(window);
  const DWORD waited = WaitForSingleObject(pi.hProcess, 10000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  std::printf("saver ended %lu\n", code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (endedEarly) return 2;
  return waited == WAIT_OBJECT_0 ? 0 : 3;
}
