// How the programs list of ~/.xscreensaver is read and extended: which entry runs our file, how
// entries are counted, and how a path is written so that sh and the list read it back.
#include "makedefault/xscreensaver_prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include <string>

#include "tests/support/temp_home.h"

namespace qm::makedefault {
namespace {

// These tests feed small preference texts to SelectProgram and compare the text it returns, so no
// real settings file is touched. Most cases are rows of two tables: one checks which entry is
// recognised as running kSaver, the other how an entry is added after a last entry left open. The
// single tests cover quoting, missing lists, line endings, timeouts and comments. The XScreenSaver
// test instead changes PATH and the working directory of the whole process, and puts both back.
// The blank in kSaver's folder name is deliberate, since it makes quoting matter in nearly each
// list.
const std::filesystem::path kSaver = "/opt/photo show/Quillmoor";

// Gives the value of the first "selected" line after the edit. The 10 skipped characters are the
// nine of "selected:" and its tab. The bracketed words cannot be mistaken for an index, so a
// refusal or a missing line shows up plainly in a failed comparison.
std::string SelectedOf(const std::string& prefs) {
  std::optional<std::string> out = SelectProgram(prefs, kSaver);
  if (!out) return "(refused)";
  std::size_t at = out->find("selected:\t");
  if (at == std::string::npos) return "(none)";
  return out->substr(at + 10, out->find('\n', at) - at - 10);
}

struct EntryCase {
  const char* name;
  const char* list;  // the lines after "programs:\t\\\n"
  const char* selected;
  bool appended;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramsListTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ProgramsListTest, FindsTheEntryThatRunsTheFile) {
  const EntryCase& c = GetParam();
  // The -1 matches no expected index, so a case passes only if the line was really rewritten.
  std::string prefs = std::string("selected:\t-1\nprograms:\t\\\n") + c.list + "\n";
  std::optional<std::string> out = SelectProgram(prefs, kSaver);
  ASSERT_TRUE(out);
  EXPECT_EQ(SelectedOf(prefs), c.selected);
  // Entries written by SelectProgram have a tab between -root and the list's \n, while the lists
  // in the table use a space there. Finding the tab form therefore means that an entry was added;
  // keep it out of new cases' lists.
  EXPECT_EQ(out->find("-root\t\\n") != std::string::npos, c.appended) << *out;
}

// Indexes count from 0 and include entries disabled by a leading "-", but not blank ones. In
// OtherProgramsOnlyAppend three entries take 0 to 2, so ours becomes 3: one path merely starts
// like ours, one splits at its unquoted blank, and one only passes our path to xterm. In
// DisabledWithVisualCounts the doubled backslash is reduced once by the list and once by sh,
// leaving a plain blank in the path.
INSTANTIATE_TEST_SUITE_P(
    Forms, ProgramsListTest,
    ::testing::Values(
        EntryCase{"NamedAndQuoted",
                  "  maze -root \\n\\\n  \"Q\" '/opt/photo show/Quillmoor' -root \\n", "1", false},
        EntryCase{"DisabledWithVisualCounts",
                  "- GL: \t\tsuperquadrics --root \\n\\\n"
                  "-\tGL:\t\"/opt/photo show/Quillmoor\"\t/opt/photo\\\\ show/Quillmoor \\n",
                  "1", false},
        EntryCase{"BlankEntriesDoNotCount",
                  "  maze -root \\n\\\n  \\n\\\n \\n\\n\\\n"
                  "  \"Q\" \"/opt/photo show/../photo show/Quillmoor\" -root \\n",
                  "1", false},
        EntryCase{"OtherProgramsOnlyAppend",
                  "  '/opt/photo show/Quillmoor2' -root \\n\\\n"
                  "  /opt/photo show/Quillmoor -root \\n\\\n"  // runs "/opt/photo"
                  "  xterm -e '/opt/photo show/Quillmoor' \\n",
                  "3", true},
        EntryCase{"LastEntryWithoutItsEnding", "  maze -root", "1", true}),
    [](const ::testing::TestParamInfo<EntryCase>& param) { return std::string(param.param.name); });

// Lists whose last entry is still open (no "\n" after it), in every way a file can leave it: our
// entry must follow as an entry of its own, exactly once, with "selected" pointing at it.
struct LayoutCase {
  const char* name;
  std::string list;      // what follows "programs:"
  std::string expected;  // that after the edit
  const char* selected;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class OpenLastEntryTest : public ::testing::TestWithParam<LayoutCase> {};

// The entry ends with the list's own two-character \n, not with a line end. What follows differs
// by layout, so each case adds its own continuation or line end.
const std::string kEntry = "\t\t\t\t\"Quillmoor\" '/opt/photo show/Quillmoor' -root\t\\n";

TEST_P(OpenLastEntryTest, EntryIsAddedAsItsOwnLineOnce) {
  const LayoutCase& c = GetParam();
  // Mode is already "one" here, so only the index and the list may differ in the result.
  const std::string prefs = "mode:\t\tone\nselected:\t-1\nprograms:" + c.list;
  std::optional<std::string> out = SelectProgram(prefs, kSaver);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out,
            std::string("mode:\t\tone\nselected:\t") + c.selected + "\nprograms:" + c.expected);
  // A second pass must recognise the entry just written and change nothing, which also proves that
  // the index stays put.
  EXPECT_EQ(SelectProgram(*out, kSaver), out) << "not found again";
}

// An open entry is closed with \n and a continuation before ours is added. In
// EscapedBackslashBeforeAnN the text ends in two backslashes and an n: that is an escaped
// backslash followed by a letter, so the entry still counts as open and gets its own \n.
// Continuations that already followed the list are kept after our entry, and CRLF files get CRLF
// after the inserted continuation.
INSTANTIATE_TEST_SUITE_P(
    Layouts, OpenLastEntryTest,
    ::testing::Values(
        LayoutCase{"ContinuedIntoTheBlankLineThatEndsTheList",
                   "\t\\\n  maze -root \\n\\\n  xmatrix -root \\\n\n",
                   "\t\\\n  maze -root \\n\\\n  xmatrix -root \\n\\\n" + kEntry + "\\\n\n", "2"},
        LayoutCase{"ContinuedIntoTheEndOfTheFile", "\t\\\n  maze -root \\n\\\n  xmatrix -root \\",
                   "\t\\\n  maze -root \\n\\\n  xmatrix -root \\n\\\n" + kEntry + "\n", "2"},
        LayoutCase{"ContinuedIntoTheEndOfTheFileAfterALineEnd", "\t\\\n  xmatrix -root \\\n",
                   "\t\\\n  xmatrix -root \\n\\\n" + kEntry + "\n", "1"},
        LayoutCase{"ContinuedIntoBlankContinuations", "\t\\\n  xmatrix -root \\\n  \\\n\\\n\n",
                   "\t\\\n  xmatrix -root \\n\\\n" + kEntry + "\\\n  \\\n\\\n\n", "1"},
        LayoutCase{"NotContinued", "\t\\\n  maze -root \\n\\\n  xmatrix -root\n",
                   "\t\\\n  maze -root \\n\\\n  xmatrix -root\\n\\\n" + kEntry + "\n", "2"},
        LayoutCase{"NotContinuedNoLineEndTrailingBlanks", "\t\\\n  xmatrix -root  ",
                   "\t\\\n  xmatrix -root  \\n\\\n" + kEntry + "\n", "1"},
        LayoutCase{"OnTheListsOwnLine", " xmatrix -root\n", " xmatrix -root\\n\\\n" + kEntry + "\n",
                   "1"},
        LayoutCase{"EscapedBackslashBeforeAnN", "\t\\\n  xmatrix -root \\\\n\n",
                   "\t\\\n  xmatrix -root \\\\n\\n\\\n" + kEntry + "\n", "1"},
        LayoutCase{"CrlfLines", "\t\\\r\n  xmatrix -root \\\r\n\r\n",
                   "\t\\\r\n  xmatrix -root \\n\\\r\n" + kEntry + "\\\r\n\r\n", "1"},
        LayoutCase{"EmptyList", "\n", "\\\n" + kEntry + "\n", "0"},
        LayoutCase{"EmptyContinuedList", "\t\\\n\n", "\t\\\n" + kEntry + "\\\n\n", "0"}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) {
      return std::string(param.param.name);
    });

TEST(ProgramsList, AppendedEntryReadsBackAsThePath) {
  // Quotes and backslashes in the path survive sh and the list's own escapes.
  std::filesystem::path odd = "/opt/it's a \"back\\slash\"/Quillmoor.scr";
  std::optional<std::string> command = HackCommand(odd);
  ASSERT_TRUE(command);
  // Two layers of escaping apply in turn. For sh, the apostrophe closes the quotes, is written as
  // \' and opens them again; the list then doubles each backslash, giving '\\''. The backslash
  // inside the path needs nothing from sh within single quotes and is only doubled for the list.
  // The displayed name drops the .scr extension.
  EXPECT_EQ(*command, "\"Quillmoor\" '/opt/it'\\\\''s a \"back\\\\slash\"/Quillmoor.scr' -root");
  std::optional<std::string> once = SelectProgram("programs:\t\\\n  maze -root \\n\\\n\n", odd);
  ASSERT_TRUE(once);
  EXPECT_EQ(SelectProgram(*once, odd), once);  // found again, so not added twice

  // A path holding a newline or a tab is refused outright: there is no command, and SelectProgram
  // returns no text instead of a partly edited one.
  EXPECT_FALSE(HackCommand("/opt/new\nline"));
  EXPECT_FALSE(SelectProgram("mode:\trandom\n", "/opt/tab\there"));
}

TEST(ProgramsList, PlainPathStaysUnquotedSoTheSettingsProgramFindsItsDescription) {
  const std::filesystem::path plain = "/usr/libexec/xscreensaver/Quillmoor";
  EXPECT_EQ(*HackCommand(plain), "\"Quillmoor\" /usr/libexec/xscreensaver/Quillmoor -root");
  std::optional<std::string> once = SelectProgram("programs:\t\\\n  maze -root \\n\\\n\n", plain);
  ASSERT_TRUE(once);
  EXPECT_EQ(SelectProgram(*once, plain), once);  // the unquoted entry is recognised as ours
}

TEST(ProgramsList, FileWithoutAListGetsOne) {
  // The input has no final line end, so one is supplied before the blank line that sets the new
  // block apart. Our entry is the only one and gets index 0.
  EXPECT_EQ(*SelectProgram("lock:\tFalse", kSaver),
            "lock:\tFalse\n\nmode:\t\tone\nselected:\t0\nprograms:\t\\\n"
            "\t\t\t\t\"Quillmoor\" '/opt/photo show/Quillmoor' -root\t\\n\\\n\n");
}

TEST(ProgramsList, SingleLineListAndCrlfEndings) {
  // Each setting keeps its own separator, here a space instead of a tab, and the added line takes
  // over the file's CRLF. With maze at 0, the index moves to 1.
  EXPECT_EQ(*SelectProgram("mode: one\r\nselected: 0\r\nprograms: maze -root \\n\r\n", kSaver),
            "mode: one\r\nselected: 1\r\nprograms: maze -root \\n\\\r\n"
            "\t\t\t\t\"Quillmoor\" '/opt/photo show/Quillmoor' -root\t\\n\r\n");
}

TEST(XScreenSaver, InstalledWhenItsDaemonIsAProgramOnThePath) {
  qm::test::TempHome home;
  const std::filesystem::path root = home.Root();
  qm::test::WriteFile(root / "real" / "xscreensaver", "#!/bin/sh\n");
  ::chmod((root / "real" / "xscreensaver").c_str(), 0755);
  qm::test::WriteFile(root / "plain" / "xscreensaver", "not a program");
  ::chmod((root / "plain" / "xscreensaver").c_str(), 0644);
  // A directory normally carries execute permission too, so a test of the permission bits alone
  // would take this one for the daemon.
  std::filesystem::create_directories(root / "folder" / "xscreensaver");
  std::filesystem::create_directories(root / "empty");
  const char* old = std::getenv("PATH");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  struct Case {
    std::string path;
    bool installed;
  };
  const Case cases[] = {
      {(root / "empty").string() + ":" + (root / "real").string(), true},
      {(root / "plain").string() + ":" + (root / "folder").string(), false},
      {"::" + (root / "empty").string() + ":", false},
      {"real", false},  // relative to wherever makedefault runs: not where programs are installed
  };
  const std::filesystem::path cwd = std::filesystem::current_path();
  // From here the relative entry "real" does lead to an executable daemon, so its false result
  // shows that relative entries are ignored, not that nothing was there.
  std::filesystem::current_path(root);
  for (const Case& c : cases) {
    setenv("PATH", c.path.c_str(), 1);
    EXPECT_EQ(XScreenSaverInstalled(), c.installed) << c.path;
  }
  // Directory and PATH belong to the whole process and later tests share them. The loop uses only
  // EXPECT, so a failed case still reaches this restoration.
  std::filesystem::current_path(cwd);
  setenv("PATH", saved.c_str(), 1);
}

TEST(ProgramsList, ZeroTimeoutsBecomeOneMinute) {
  for (const char* zero : {"0:00:00", "0", "00:00", "0:0:0 "}) {
    std::string out = *SelectProgram(std::string("timeout:\t") + zero + "\n", kSaver);
    // Only the first line is compared, because SelectProgram also adds the settings and the list
    // that this text lacks.
    EXPECT_EQ(out.substr(0, out.find('\n')), "timeout:\t0:01:00") << zero;
  }
  // A short but nonzero time stays, and so does a value that is not a time at all.
  for (const char* kept : {"0:00:30", "10", "1:00:00", "soon"}) {
    std::string out = *SelectProgram(std::string("timeout:\t") + kept + "\n", kSaver);
    EXPECT_EQ(out.substr(0, out.find('\n')), std::string("timeout:\t") + kept) << kept;
  }
}

TEST(ProgramsList, CommentsAndContinuedValuesAreNotSettings) {
  std::string prefs =
      "# mode: random\n"
      "textLiteral:\tsome text \\\n"
      "mode: random\n"  // still the text's value
      "mode:\t\trandom\n";
  // Of the three lines naming mode only the last is a setting, so it alone changes to "one". The
  // comparison stops there because a new list follows.
  const std::string head =
      "# mode: random\ntextLiteral:\tsome text \\\nmode: random\nmode:\t\tone\n";
  EXPECT_EQ(SelectProgram(prefs, kSaver)->substr(0, head.size()), head);
}

}  // namespace
}  // namespace qm::makedefault
