// The run mode chosen by the first argument, and the window handle of /p and /a.
#include "saver/mode/run_mode.h"

#include <gtest/gtest.h>

namespace qm::saver {
namespace {

// Checks three pure text functions: ModeFromArgument, UpperCase and ParseWindowHandle. Two of them
// run as parameterized suites, in which each row of a Values list becomes a test of its own, so
// one failing row does not hide the others. A row pairs the text with the expected result, and the
// PrintTo overloads make GoogleTest name a row by its text.
struct ModeCase {
  const char* argument;
  RunModeKind mode;
};

// GoogleTest finds this overload through the namespace of ModeCase, so it has to stay beside the
// struct. Without it a row would be printed as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << '"' << c.argument << '"';
}

class ModeFromArgumentTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeFromArgumentTest, PicksTheModeByPrefix) {
  EXPECT_EQ(ModeFromArgument(GetParam().argument), GetParam().mode) << GetParam().argument;
}

// At most one leading "/" or "-" is skipped before the deciding letter. "/a:99" is therefore
// decided by its "a", while "//c" has a second slash in that place and " /c" starts with a blank,
// so both fall through to Saver.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ModeFromArgumentTest,
    ::testing::Values(
        // No argument opens the settings.
        ModeCase{"", RunModeKind::Configure},
        // Configure: any "/C", "-C" or leading "C"; only the first characters count.
        ModeCase{"/c:1234", RunModeKind::Configure}, ModeCase{"C", RunModeKind::Configure},
        ModeCase{"-c", RunModeKind::Configure}, ModeCase{"config", RunModeKind::Configure},
        ModeCase{"c:\\pictures", RunModeKind::Configure}, ModeCase{"/C", RunModeKind::Configure},
        // The show: its own switches and anything no other test claims.
        ModeCase{"/S", RunModeKind::Saver}, ModeCase{"-s", RunModeKind::Saver},
        ModeCase{"/s", RunModeKind::Saver}, ModeCase{"x", RunModeKind::Saver},
        ModeCase{"/q", RunModeKind::Saver}, ModeCase{"/", RunModeKind::Saver},
        ModeCase{"-", RunModeKind::Saver}, ModeCase{"//c", RunModeKind::Saver},
        ModeCase{" /c", RunModeKind::Saver}, ModeCase{"screensaver.scr", RunModeKind::Saver},
        // Password change and preview.
        ModeCase{"apple", RunModeKind::ChangePassword}, ModeCase{"/a", RunModeKind::ChangePassword},
        ModeCase{"-A", RunModeKind::ChangePassword}, ModeCase{"/a:99", RunModeKind::ChangePassword},
        ModeCase{"picture", RunModeKind::Preview}, ModeCase{"/p", RunModeKind::Preview},
        ModeCase{"-P", RunModeKind::Preview}, ModeCase{"/p1234", RunModeKind::Preview},
        // Lower and upper case alike.
        ModeCase{"/A", RunModeKind::ChangePassword}, ModeCase{"Picture", RunModeKind::Preview},
        ModeCase{"cONFIG", RunModeKind::Configure}));

// The bytes C3 A9 are one "é" in UTF-8. Changing either of them as if it were a letter would
// damage the character, so only the "t" between the two changes.
TEST(UpperCaseTest, ChangesAsciiLettersOnly) {
  EXPECT_EQ(UpperCase("/c:abc-z09"), "/C:ABC-Z09");
  EXPECT_EQ(UpperCase("\xc3\xa9t\xc3\xa9"), "\xc3\xa9T\xc3\xa9");  // UTF-8 bytes stay as they are
  EXPECT_EQ(UpperCase(""), "");
}

// An empty optional means that the text was refused. This keeps a refusal apart from 0, which is a
// valid handle.
struct HandleCase {
  const char* text;
  std::optional<std::int32_t> handle;
};

void PrintTo(const HandleCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class ParseWindowHandleTest : public ::testing::TestWithParam<HandleCase> {};

// The whole text has to be one number, with at most one sign and no blanks, that fits in 32 signed
// bits.
TEST_P(ParseWindowHandleTest, AcceptsDecimalIntegersOnly) {
  EXPECT_EQ(ParseWindowHandle(GetParam().text), GetParam().handle) << '"' << GetParam().text << '"';
}

// The limits are tested on both sides of the edge at the top: 2147483647 passes and 2147483648,
// one more, is refused rather than wrapped to a negative handle. "+-3" fails on its second sign.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseWindowHandleTest,
    ::testing::Values(HandleCase{"1234", 1234}, HandleCase{"0", 0}, HandleCase{"-5", -5},
                      HandleCase{"+7", 7}, HandleCase{"2147483647", 2147483647},
                      HandleCase{"-2147483648", INT32_MIN},
                      // Garbage window handles.
                      HandleCase{"", std::nullopt}, HandleCase{"ABC", std::nullopt},
                      HandleCase{"12X", std::nullopt}, HandleCase{"0X1F", std::nullopt},
                      HandleCase{"$1F", std::nullopt}, HandleCase{" 7", std::nullopt},
                      HandleCase{"7 ", std::nullopt}, HandleCase{"-", std::nullopt},
                      HandleCase{"+", std::nullopt}, HandleCase{"+-3", std::nullopt},
                      HandleCase{"2147483648", std::nullopt},
                      HandleCase{"99999999999", std::nullopt}, HandleCase{"1.5", std::nullopt}));

}  // namespace
}  // namespace qm::saver
