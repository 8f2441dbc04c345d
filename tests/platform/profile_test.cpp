#include "platform/linux/xdg/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/child_process.h"
#include "tests/support/temp_home.h"

namespace qm::platform {
namespace {

using qm::test::ReadFile;
using qm::test::WriteFile;

struct EditCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class SetProfileStringTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(SetProfileStringTest, ChangesOnlyTheKey) {
  const EditCase& c = GetParam();
  EXPECT_EQ(SetProfileString(c.before, c.section, c.key, c.value), c.after);
  // The key is found again: the same write a second time changes nothing.
  EXPECT_EQ(SetProfileString(c.after, c.section, c.key, c.value), c.after);
}

const std::string kSystemIni =
    "; for 16-bit app support\r\n"
    "[386Enh]\r\n"
    "woafont=dosapp.fon\r\n"
    "SCRNSAVE.EXE=not this one\r\n"
    "\r\n"
    "[ Boot ]\r\n"
    "shell=Explorer.exe\r\n"
    "scrnsave.exe = old.scr\r\n"
    "; the drivers follow\r\n"
    "[drivers]\r\n"
    "wave=mmdrv.dll\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SetProfileStringTest,
    ::testing::Values(
        EditCase{"NewFileGetsCrlf", "", "boot", "SCRNSAVE.EXE", "/a b/q",
                 "[boot]\r\nSCRNSAVE.EXE=/a b/q\r\n"},
        EditCase{"KeyAndSectionMatchWithoutCase", kSystemIni, "boot", "SCRNSAVE.EXE", "/new",
                 "; for 16-bit app support\r\n[386Enh]\r\nwoafont=dosapp.fon\r\n"
                 "SCRNSAVE.EXE=not this one\r\n\r\n[ Boot ]\r\nshell=Explorer.exe\r\n"
                 "scrnsave.exe = /new\r\n; the drivers follow\r\n[drivers]\r\nwave=mmdrv.dll\r\n"},
        EditCase{"EmptyValueKeepsTheKey", "[boot]\nSCRNSAVE.EXE=x.scr\n", "boot", "SCRNSAVE.EXE",
                 "", "[boot]\nSCRNSAVE.EXE=\n"},
        EditCase{"MissingKeyFollowsTheSectionsLastKey",
                 "[boot]\nshell=Explorer.exe\n; about drivers\n\n[drivers]\nwave=x\n", "boot",
                 "SCRNSAVE.EXE", "/q",
                 "[boot]\nshell=Explorer.exe\nSCRNSAVE.EXE=/q\n; about drivers\n\n[drivers]\n"
                 "wave=x\n"},
        EditCase{"MissingKeyInAnEmptyLastSectionWithoutEnding", "[x]\r\na=1\r\n[boot]", "boot", "k",
                 "v", "[x]\r\na=1\r\n[boot]\r\nk=v"},
        EditCase{"MissingSectionIsAppended", "[x]\na=1", "boot", "SCRNSAVE.EXE", "/q",
                 "[x]\na=1\n\n[boot]\nSCRNSAVE.EXE=/q\n"},
        EditCase{"ByteOrderMarkStays", "\xEF\xBB\xBF[boot]\r\nk=1\r\n", "boot", "k", "2",
                 "\xEF\xBB\xBF[boot]\r\nk=2\r\n"},
        // A value is kept as given, its leading blanks too; the blanks after "=" of the line it
        // replaces are kept only before a value that has none of its own.
        EditCase{"ValueWithLeadingBlanks", "[boot]\nk=old\nj = old\n", "boot", "k", "  x",
                 "[boot]\nk=  x\nj = old\n"},
        EditCase{"ValueWithLeadingBlanksAfterSpacedEquals", "[boot]\nk = old\n", "boot", "k", " x ",
                 "[boot]\nk = x \n"},
        EditCase{"NewKeyWithLeadingBlanksInItsValue", "[boot]\n", "boot", "k", "\t x",
                 "[boot]\nk=\t x\n"},
        // Keys that would read as a comment or a section header are refused: nothing changes.
        EditCase{"SemicolonKeyRefused", kSystemIni, "boot", ";k", "v", kSystemIni},
        EditCase{"HashKeyRefused", kSystemIni, "boot", " #k", "v", kSystemIni},
        EditCase{"BracketKeyRefused", kSystemIni, "boot", "[k]", "v", kSystemIni}),
    [](const ::testing::TestParamInfo<EditCase>& param) { return std::string(param.param.name); });

class ProfileFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Ini() const { return home_.ConfigHome() / "quillmoor" / "SYSTEM.INI"; }
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Ini().parent_path()))
      names.push_back(e.path().filename().string());
    return names;
  }
  qm::test::TempHome home_;
};

TEST_F(ProfileFileTest, NameWithoutFolderLivesInTheWindowsFolder) {
  EXPECT_EQ(WindowsDirectory(), home_.ConfigHome() / "quillmoor");
  EXPECT_EQ(ProfilePath("/etc/x.ini"), std::filesystem::path("/etc/x.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "/q", "SYSTEM.INI"));
  EXPECT_EQ(ReadFile(Ini()), "[boot]\r\nSCRNSAVE.EXE=/q\r\n");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"SYSTEM.INI"});  // no temporary file left
}

TEST_F(ProfileFileTest, KeepsModeAndSymlink) {
  std::filesystem::path real = home_.Root() / "elsewhere.ini";
  WriteFile(real, "[boot]\nSCRNSAVE.EXE=old\n");
  ::chmod(real.c_str(), 0640);
  std::filesystem::create_directories(Ini().parent_path());
  std::filesystem::create_symlink(real, Ini());

  ASSERT_TRUE(WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "new", "SYSTEM.INI"));
  EXPECT_TRUE(std::filesystem::is_symlink(Ini()));
  EXPECT_EQ(ReadFile(real), "[boot]\nSCRNSAVE.EXE=new\n");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileFileTest, RefusesWhatWouldCorruptTheFile) {
  const std::string before = "[boot]\nSCRNSAVE.EXE=old\n";
  WriteFile(Ini(), before);
  EXPECT_FALSE(WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "a\n[evil]", "SYSTEM.INI"));
  EXPECT_FALSE(WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "a\rb", "SYSTEM.INI"));
  EXPECT_FALSE(WritePrivateProfileStringA("bo]ot", "k", "v", "SYSTEM.INI"));
  EXPECT_FALSE(WritePrivateProfileStringA("boot", "k=x", "v", "SYSTEM.INI"));
  EXPECT_FALSE(WritePrivateProfileStringA("", "k", "v", "SYSTEM.INI"));
  for (const char* key : {";k", "#k", "[k", "  ;k"})
    EXPECT_FALSE(WritePrivateProfileStringA("boot", key, "v", "SYSTEM.INI")) << key;
  EXPECT_EQ(ReadFile(Ini()), before);

  // A file that cannot be read is never replaced by one holding only the new key.
  std::filesystem::create_directories(Ini().parent_path() / "OTHER.INI");
  EXPECT_FALSE(WritePrivateProfileStringA("boot", "k", "v", "OTHER.INI"));
  EXPECT_TRUE(std::filesystem::is_directory(Ini().parent_path() / "OTHER.INI"));
}

TEST_F(ProfileFileTest, ReadWholeFileGivesEveryByteOrTheReason) {
  std::string content(200000, 'x');  // more than one read's buffer
  content[7] = '\0';
  content.back() = '\n';
  WriteFile(Ini(), content);
  EXPECT_EQ(ReadWholeFile(Ini()), content);

  int error = 0;
  EXPECT_EQ(ReadWholeFile(home_.Root() / "missing.ini", &error), std::nullopt);
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(ReadWholeFile(home_.Root(), &error), std::nullopt);  // opens, but cannot be read
  EXPECT_EQ(error, EISDIR);
}

TEST_F(ProfileFileTest, NewFoldersAndFilesArePrivateWhateverTheUmask) {
  const mode_t old = ::umask(022);
  const std::filesystem::path deep = home_.Root() / "a" / "b" / "X.INI";
  const bool wroteDefault = WritePrivateProfileStringA("boot", "k", "v", "SYSTEM.INI");
  const bool wroteDeep = WritePrivateProfileStringA("boot", "k", "v", deep.string());
  ::umask(old);
  ASSERT_TRUE(wroteDefault);
  ASSERT_TRUE(wroteDeep);
  auto mode = [](const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777u;
  };
  EXPECT_EQ(mode(Ini().parent_path()), 0700u);
  EXPECT_EQ(mode(Ini()), 0600u);
  EXPECT_EQ(mode(home_.Root() / "a"), 0700u);
  EXPECT_EQ(mode(home_.Root() / "a" / "b"), 0700u);
  EXPECT_EQ(mode(deep), 0600u);
}

// A FIFO in the file's place is neither read nor waited on (in a child, so that a wait fails the
// test instead of hanging it).
TEST_F(ProfileFileTest, FifoIsRefusedAtOnce) {
  std::filesystem::create_directories(Ini().parent_path());
  ASSERT_EQ(::mkfifo(Ini().c_str(), 0600), 0);
  qm::test::ScopedChild child([this] {
    int error = 0;
    if (ReadWholeFile(Ini(), &error) || error != EINVAL) return 2;
    if (WritePrivateProfileStringA("boot", "k", "v", "SYSTEM.INI")) return 3;
    return 0;
  });
  EXPECT_EQ(qm::test::ExitCode(child.Wait(std::chrono::seconds(20))), 0);
  EXPECT_EQ(std::filesystem::status(Ini()).type(), std::filesystem::file_type::fifo);
}

TEST_F(ProfileFileTest, WritersAtOnceLoseNothing) {
  constexpr int kWriters = 4, kKeys = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    children.push_back(qm::test::ForkChild([w] {
      for (int k = 0; k < kKeys; ++k) {
        std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
        if (!WritePrivateProfileStringA("s", key, "v", "SYSTEM.INI")) return 1;
      }
      return 0;
    }));
  }
  for (pid_t pid : children) EXPECT_EQ(qm::test::ExitCode(qm::test::WaitChild(pid)), 0);
  std::string text = ReadFile(Ini());
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kKeys; ++k)
      EXPECT_NE(text.find("w" + std::to_string(w) + "k" + std::to_string(k) + "=v\r\n"),
                std::string::npos)
          << w << "/" << k;
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"SYSTEM.INI"});
}

}  // namespace
}  // namespace qm::platform
