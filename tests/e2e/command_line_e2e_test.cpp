// The Linux command-line conventions on the real programs: --help and --version print and end
// with 0 before any display is needed, other spellings keep their old meaning, and a missing
// display ends the programs with one line on stderr and 1 (never Qt's abort).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/files.h"

namespace qm::e2e {
namespace {

namespace fs = std::filesystem;

struct Program {
  const char* path;
  const char* name;  // the name it starts as, in its usage and version
};

const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
      {QM_QUILLMOOR, "Quillmoor"}, {QM_MAKEDEFAULT, "makedefault"}, {QM_MAILLIST, "maillist"}};
  return programs;
}

class CommandLineTest : public ::testing::Test {
 protected:
  // Runs the program without a display and waits for its end.
  std::unique_ptr<Process> Run(const std::string& program, const std::vector<std::string>& args,
                               std::vector<std::string> extraEnv = {}) {
    auto p = Process::Start(program, args, home_.EnvironmentWithoutDisplay(std::move(extraEnv)),
                            home_.Logs());
    exit_ = p->WaitExit(60s);
    return p;
  }

  Sandbox home_;
  std::optional<int> exit_;
};

TEST_F(CommandLineTest, HelpAndVersionPrintAndEndWithoutADisplayOrAnyChange) {
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.name);
    auto help = Run(program.path, {"--help"});
    EXPECT_EQ(exit_, 0) << help->Stderr();
    EXPECT_EQ(help->Stdout().rfind(std::string("Usage: ") + program.name, 0), 0u) << help->Stdout();
    EXPECT_NE(help->Stdout().find("--version"), std::string::npos);
    EXPECT_EQ(help->Stderr(), "");

    // Further arguments change nothing: makedefault takes none of them as its file.
    auto version = Run(program.path, {"--version", "/some/screensaver"});
    EXPECT_EQ(exit_, 0) << version->Stderr();
    EXPECT_EQ(version->Stdout(), std::string(program.name) + " " + QM_VERSION + "\n");
    EXPECT_EQ(version->Stderr(), "");
  }
  // Nothing was stored: no key store, no SYSTEM.INI, no ~/.xscreensaver.
  EXPECT_TRUE(fs::is_empty(home_.ConfigHome()));
  EXPECT_FALSE(fs::exists(home_.Home() / ".xscreensaver"));
}

// Any other spelling is what it was before: for the saver a switch that runs the show (which
// needs the display), for makedefault the screensaver file.
TEST_F(CommandLineTest, OtherSpellingsKeepTheirMeaning) {
  for (const char* spelling : {"--HELP", "-help", "-h", "--help=all", "--Version", "-v"}) {
    SCOPED_TRACE(spelling);
    auto saver = Run(QM_QUILLMOOR, {spelling});
    EXPECT_EQ(exit_, 1);
    EXPECT_EQ(saver->Stdout(), "");
    EXPECT_EQ(saver->Stderr(), "Quillmoor: cannot open the X display: DISPLAY is not set\n");

    auto makedefault = Run(QM_MAKEDEFAULT, {spelling});
    EXPECT_EQ(exit_, 0);
    EXPECT_EQ(makedefault->Stdout(), "");
    // No such file: the default screensaver becomes the empty value.
    const std::string ini = test::ReadFile(home_.ConfigHome() / "quillmoor" / "SYSTEM.INI");
    const std::size_t value = ini.find("SCRNSAVE.EXE=");
    ASSERT_NE(value, std::string::npos) << ini;
    EXPECT_EQ(ini.find_first_not_of("\r\n", value + 13), std::string::npos) << ini;
  }
}

TEST_F(CommandLineTest, WithoutADisplayTheWindowedProgramsSayOneLineAndEndWithOne) {
  struct Case {
    const char* path;
    const char* name;
  };
  for (const Case& c : {Case{QM_MAILLIST, "maillist"}, Case{QM_QUILLMOOR, "Quillmoor"}}) {
    SCOPED_TRACE(c.name);
    auto unset = Run(c.path, {});
    EXPECT_EQ(exit_, 1);
    EXPECT_EQ(unset->Stderr(),
              std::string(c.name) + ": cannot open the X display: DISPLAY is not set\n");
    // A display that no server serves (display numbers go up to a few hundred here).
    auto unserved = Run(c.path, {}, {"DISPLAY=:9999"});
    EXPECT_EQ(exit_, 1);
    EXPECT_EQ(unserved->Stderr(), std::string(c.name) + ": cannot open the X display ':9999'\n");
    EXPECT_EQ(unserved->Stdout(), "");
  }
}

}  // namespace
}  // namespace qm::e2e
