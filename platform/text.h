// Small text helpers for the line-based file editors and the name look-ups: lines with their own
// endings, blank trimming, and ASCII-only case folding (the names this system compares are all
// ASCII; bytes outside it compare exactly, whatever the locale).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::platform {

// One line of a text, viewing that text: its characters without the ending, and the ending.
struct TextLine {
  std::string_view text;
  std::string_view eol;  // "\n", "\r\n", or "" for a last line without one
};

// The lines of `text`; joining each text and eol gives `text` back byte for byte. Only "\n" ends
// a line ("\r\n" is one ending); a "\r" anywhere else stays in the line's text.
std::vector<TextLine> SplitLines(std::string_view text);

// The ending of the first line that has one, or `fallback` when none has (so that lines added to
// a file end the way its own lines do).
std::string_view FirstLineEnding(const std::vector<TextLine>& lines, std::string_view fallback);

// A space or a tab; line breaks and other white space are not blanks.
inline bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanksLeft(std::string_view s);
std::string_view TrimBlanksRight(std::string_view s);
std::string_view TrimBlanks(std::string_view s);

inline char ToLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ToLowerAscii(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// True when `s` holds "\r", "\n" or a NUL: such a text cannot be one line of a file.
bool HasLineBreakOrNul(std::string_view s);

}  // namespace qm::platform
