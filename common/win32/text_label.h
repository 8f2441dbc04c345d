// The labels of the Win32 forms: static text that wraps at the control's width, drawn so that
// every glyph stands where the text's measurement put it. (The system's static control lets
// Wine draw some fonts a little wider than it measured them, which cuts the last word of a
// nearly full line.)
//
// Window class kLabelClass takes the static control's styles SS_CENTER, SS_LEFTNOWORDWRAP and
// SS_NOTIFY, WM_SETFONT and WM_SETTEXT. It asks its parent for its colours with
// WM_CTLCOLORSTATIC, as a static control does; with SS_NOTIFY a left click released over it
// sends STN_CLICKED to the parent.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace qm::win32 {

inline constexpr const wchar_t* kLabelClass = L"QuillmoorLabel";

// Registers kLabelClass once per process.
void RegisterLabelClass();

// `text` broken into lines no wider than `width` with the font selected into `dc`: at blanks,
// and inside a word only where the word alone is wider than a line.
std::vector<std::wstring> WrapText(HDC dc, std::wstring_view text, int width);

// The height that `text`, wrapped at `width` in `font`, takes.
int WrappedTextHeight(HFONT font, std::wstring_view text, int width);

}  // namespace qm::win32
