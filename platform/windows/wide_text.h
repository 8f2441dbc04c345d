// The program's narrow texts (names, the forms' captions, what the user typed) as the UTF-16
// strings of the system's W functions, and back: both in the active code page, the one the A
// functions, the registry's strings and the file names speak (UTF-8 under our manifest). The one
// place where narrow and wide texts are converted on Windows.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace qm::platform {

inline std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// `lossless`, when given, tells whether every character had a place in the code page (the rest
// become "?").
inline std::string Narrow(std::wstring_view wide, bool* lossless = nullptr) {
  if (lossless != nullptr) *lossless = true;
  if (wide.empty()) return {};
  // The UTF-8 code page holds every character; only the others take the default-character flag.
  const bool utf8 = GetACP() == CP_UTF8;
  BOOL defaulted = FALSE;
  BOOL* usedDefault = utf8 || lossless == nullptr ? nullptr : &defaulted;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int n = WideCharToMultiByte(CP_ACP, flags, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, usedDefault);
  if (n <= 0) {
    if (lossless != nullptr) *lossless = false;
    return {};
  }
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, usedDefault);
  if (lossless != nullptr && defaulted) *lossless = false;
  return out;
}

}  // namespace qm::platform
