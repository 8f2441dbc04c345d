// The forms' texts between the program's narrow strings and the system's W functions: the
// conversions of platform/windows/wide_text.h, and the text of a window.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/windows/wide_text.h"

namespace qm::win32 {

using platform::Narrow;
using platform::Widen;

// The text of a window (a field's content, a control's caption), as the program keeps texts.
inline std::string WindowText(HWND window) {
  const int n = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return Narrow(text);
}

}  // namespace qm::win32
