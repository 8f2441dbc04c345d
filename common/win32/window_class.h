// The window classes of our own Win32 controls: an arrow cursor, no background brush (each
// control paints its own), the program's instance.
#pragma once

#include <windows.h>

namespace qm::win32 {

inline void RegisterWindowClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = proc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  c.lpszClassName = name;
  RegisterClassExW(&c);
}

}  // namespace qm::win32
