// --help and --version: only those exact first arguments, the texts on the given stream, and a
// failed write reported with exit code 1.
#include "common/program_info/program_info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qm::common {
namespace {

struct OptionCase {
  std::vector<const char*> argv;
  InfoOption expected;
};

TEST(ProgramInfo, OnlyTheExactSpellingsAsTheFirstArgumentCount) {
  const std::vector<OptionCase> cases = {
      {{"Quillmoor", "--help"}, InfoOption::kHelp},
      {{"Quillmoor", "--version"}, InfoOption::kVersion},
      {{"Quillmoor", "--help", "--version"}, InfoOption::kHelp},
      {{"Quillmoor"}, InfoOption::kNone},
      {{"Quillmoor", "/s", "--help"}, InfoOption::kNone},  // a later argument is the mode's
      {{"Quillmoor", "--folder", "--help"}, InfoOption::kNone},
      {{"Quillmoor", "--HELP"}, InfoOption::kNone},
      {{"Quillmoor", "-help"}, InfoOption::kNone},
      {{"Quillmoor", "-h"}, InfoOption::kNone},
      {{"Quillmoor", "--help=all"}, InfoOption::kNone},
      {{"Quillmoor", "--versions"}, InfoOption::kNone},
      {{"Quillmoor", "--Version"}, InfoOption::kNone},
      {{"Quillmoor", ""}, InfoOption::kNone},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(none)");
    EXPECT_EQ(InfoOptionOf(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
  }
}

TEST(ProgramInfo, TheProgramIsNamedAsItWasStarted) {
  const char* installed[] = {"/usr/bin/quillmoor-makedefault", "--help"};
  EXPECT_EQ(ProgramName(2, installed, "makedefault"), "quillmoor-makedefault");
  const char* plain[] = {"maillist"};
  EXPECT_EQ(ProgramName(1, plain, "x"), "maillist");
  const char* empty[] = {""};
  EXPECT_EQ(ProgramName(1, empty, "makedefault"), "makedefault");
  EXPECT_EQ(ProgramName(0, nullptr, "maillist"), "maillist");
}

std::string WrittenBy(InfoOption option, const char* usage, int* code) {
  std::FILE* out = std::tmpfile();
  if (out == nullptr) return "(no temporary file)";
  *code = AnswerInfoOption(option, "quillmoor-maillist", usage, out);
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  return text;
}

TEST(ProgramInfo, PrintsTheUsageOrTheNameAndVersionOnALineOfItsOwn) {
  int code = -1;
  EXPECT_EQ(WrittenBy(InfoOption::kHelp, "Usage: quillmoor-maillist\n", &code),
            "Usage: quillmoor-maillist\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(WrittenBy(InfoOption::kHelp, "Usage: x", &code), "Usage: x\n");
  EXPECT_EQ(WrittenBy(InfoOption::kVersion, "Usage: x\n", &code),
            std::string("quillmoor-maillist ") + QM_VERSION + "\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Version(), QM_VERSION);
}

TEST(ProgramInfo, AnOutputThatCannotBeWrittenEndsWithOne) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(AnswerInfoOption(InfoOption::kVersion, "Quillmoor", "", full), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  std::fclose(full);
  EXPECT_EQ(said, "Quillmoor: cannot write the version: No space left on device\n");
}

}  // namespace
}  // namespace qm::common
