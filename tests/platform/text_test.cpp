// The shared text helpers: line splitting that gives the text back byte for byte, blank trimming
// that leaves line breaks alone, and case folding of ASCII letters only.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::platform {
namespace {

std::string Join(const std::vector<TextLine>& lines) {
  std::string out;
  for (const TextLine& l : lines) {
    out.append(l.text);
    out.append(l.eol);
  }
  return out;
}

TEST(TextTest, SplitLinesKeepsEachLinesOwnEnding) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, std::string>> lines;  // text, eol
  };
  const Case cases[] = {
      {"", {}},
      {"a", {{"a", ""}}},
      {"a\n", {{"a", "\n"}}},
      {"a\r\nb\nc", {{"a", "\r\n"}, {"b", "\n"}, {"c", ""}}},
      {"\n\r\n", {{"", "\n"}, {"", "\r\n"}}},
      // A carriage return that ends no line is part of the text.
      {"a\rb\r\r\nc\r", {{"a\rb\r", "\r\n"}, {"c\r", ""}}},
  };
  for (const Case& c : cases) {
    const std::vector<TextLine> lines = SplitLines(c.text);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, c.lines[i].first) << c.text << " line " << i;
      EXPECT_EQ(lines[i].eol, c.lines[i].second) << c.text << " line " << i;
    }
    EXPECT_EQ(Join(lines), c.text);
  }
}

TEST(TextTest, FirstLineEndingIsTheFirstOneTheTextHas) {
  EXPECT_EQ(FirstLineEnding(SplitLines("a\r\nb\n"), "\n"), "\r\n");
  EXPECT_EQ(FirstLineEnding(SplitLines("a\nb\r\n"), "\r\n"), "\n");
  EXPECT_EQ(FirstLineEnding(SplitLines("no ending"), "\r\n"), "\r\n");
  EXPECT_EQ(FirstLineEnding({}, "\n"), "\n");
}

TEST(TextTest, TrimBlanksStripsSpacesAndTabsOnly) {
  EXPECT_EQ(TrimBlanks(" \t a b \t "), "a b");
  EXPECT_EQ(TrimBlanksLeft(" \ta "), "a ");
  EXPECT_EQ(TrimBlanksRight(" a\t "), " a");
  EXPECT_EQ(TrimBlanks(" \t "), "");
  EXPECT_EQ(TrimBlanks("\r a \n"), "\r a \n");
  EXPECT_EQ(TrimBlanks("\v\fa"), "\v\fa");
}

TEST(TextTest, CaseFoldingTouchesAsciiLettersOnly) {
  EXPECT_EQ(ToLowerAscii("Luna.MSStyles [@Z`]"), "luna.msstyles [@z`]");
  EXPECT_EQ(ToLowerAscii("\xC3\x84\xC0"), "\xC3\x84\xC0");  // bytes beyond ASCII stay
  EXPECT_TRUE(EqualsIgnoreCase("Window-ID", "window-id"));
  EXPECT_TRUE(EqualsIgnoreCase("", ""));
  EXPECT_FALSE(EqualsIgnoreCase("root", "roots"));
  EXPECT_FALSE(EqualsIgnoreCase("[", "{"));  // 0x5B and 0x7B differ by the case bit only
  EXPECT_FALSE(EqualsIgnoreCase("\xC0", "\xE0"));
}

TEST(TextTest, LineBreaksAndNulAreFound) {
  EXPECT_FALSE(HasLineBreakOrNul("a b\tc"));
  EXPECT_TRUE(HasLineBreakOrNul("a\rb"));
  EXPECT_TRUE(HasLineBreakOrNul("a\n"));
  EXPECT_TRUE(HasLineBreakOrNul(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace qm::platform
