// makedefault.exe end to end under Wine: it writes the short path of the saver into [boot] of the
// prefix's system.ini, keeping every other line, and switches the screensaver on with a timeout
// that is not zero, through SystemParametersInfoA, whose changes a probe process reads back while
// the same Wine server runs. It always ends with 0.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/path_name.h"
#include "tests/support/temp_home.h"
#include "tests/windows/child_process.h"

namespace {

using qm::test::ProgramFolder;
using qm::test::ReadFile;
using qm::test::RunProgram;
using qm::test::WriteFile;

std::string Makedefault() {
  return ProgramFolder() + "..\\..\\makedefault\\makedefault.exe";
}
std::string Probe() {
  return ProgramFolder() + "spi_probe.exe";
}

std::string SystemIni() {
  char buffer[MAX_PATH] = {};
  const UINT n = GetWindowsDirectoryA(buffer, MAX_PATH);
  return std::string(buffer, n) + "\\system.ini";
}

struct Switch {
  int active = -1;
  int timeout = -1;
};

class WindowsMakeDefault : public ::testing::Test {
 protected:
  void SetUp() override { original_ = ReadFile(SystemIni()); }
  void TearDown() override {
    WriteFile(SystemIni(), original_);
    RunProgram(Probe(), {"set", "1", "300"});
  }

  // The screensaver's switch as a fresh process sees it.
  Switch Seen() {
    const std::string file = (home_.Root() / "switch.txt").string();
    Switch s;
    if (RunProgram(Probe(), {"get", file}) != 0u) return s;
    std::istringstream(ReadFile(file)) >> s.active >> s.timeout;
    return s;
  }

  void SetSwitch(int active, int timeout) {
    ASSERT_EQ(RunProgram(Probe(), {"set", std::to_string(active), std::to_string(timeout)}), 0u);
    const Switch s = Seen();
    ASSERT_EQ(s.active, active);
    ASSERT_EQ(s.timeout, timeout);
  }

  void RunMakedefault(const std::vector<std::string>& args) {
    EXPECT_EQ(RunProgram(Makedefault(), args), 0u);
  }

  // The value of SCRNSAVE.EXE in [boot] as the system reads it.
  static std::string BootSaver() {
    char value[512] = {};
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "<none>", value, sizeof value, "SYSTEM.INI");
    return value;
  }

  std::string original_;
  qm::test::TempHome home_;
};

TEST_F(WindowsMakeDefault, TheShortPathGoesIntoBootAndEveryOtherLineStays) {
  const std::filesystem::path saver = home_.Root() / "My Screen Savers" / "Photo Show Saver.scr";
  WriteFile(saver, "MZ");
  char shortForm[MAX_PATH] = {};
  ASSERT_GT(GetShortPathNameA(saver.string().c_str(), shortForm, MAX_PATH), 0u);
  ASSERT_NE(std::string(shortForm), saver.string());
  ASSERT_EQ(std::string(shortForm).find(' '), std::string::npos);

  WriteFile(SystemIni(), original_ +
                             "[boot]\r\nshell=Explorer.exe\r\nSCRNSAVE.EXE=c:\\old.scr\r\n"
                             "; keep me\r\n[drivers]\r\nwave=mmdrv.dll\r\n");
  const std::string before = ReadFile(SystemIni());
  RunMakedefault({saver.string(), "further arguments are ignored"});
  EXPECT_EQ(BootSaver(), shortForm);

  // Every line but the key's is still there, in its order.
  std::string expected = before;
  expected.replace(expected.find("c:\\old.scr"), std::string("c:\\old.scr").size(), shortForm);
  EXPECT_EQ(ReadFile(SystemIni()), expected);
}

TEST_F(WindowsMakeDefault, ASaverInAFolderOfAnyNameGoesInByItsShortPath) {
  // As a user's temporary or downloads folder under a Chinese or Russian name would hold it.
  for (const wchar_t* folder : {L"临时", L"Загрузки", L"Café"}) {
    const std::filesystem::path saver = home_.Root() / folder / L"Quillmoor.scr";
    WriteFile(saver, "MZ");
    const std::string name = qm::platform::NameOfPath(saver);
    SCOPED_TRACE(name);
    char shortForm[3 * MAX_PATH + 1] = {};
    ASSERT_GT(GetShortPathNameA(name.c_str(), shortForm, sizeof shortForm), 0u);
    RunMakedefault({name});
    EXPECT_EQ(BootSaver(), shortForm);
    EXPECT_NE(GetFileAttributesA(BootSaver().c_str()), INVALID_FILE_ATTRIBUTES)
        << "the path written leads to the saver";
  }
}

TEST_F(WindowsMakeDefault, WithoutASaverTheKeyStaysEmptyAndTheScreensaverIsOn) {
  const std::string missing = (home_.Root() / "no such saver.scr").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{missing}}) {
    SCOPED_TRACE(args.empty() ? "no argument" : missing);
    WriteFile(SystemIni(), original_);
    SetSwitch(0, 0);
    RunMakedefault(args);
    EXPECT_EQ(BootSaver(), "");
    EXPECT_NE(ReadFile(SystemIni()).find("[boot]\r\nSCRNSAVE.EXE=\r\n"), std::string::npos)
        << ReadFile(SystemIni());
    EXPECT_EQ(ReadFile(SystemIni()).rfind(original_, 0), 0u) << "the other sections stay";
    const Switch s = Seen();
    EXPECT_EQ(s.active, 1);
    EXPECT_EQ(s.timeout, 5) << "a zero timeout becomes five seconds";
  }
}

TEST_F(WindowsMakeDefault, ANonZeroTimeoutIsKeptAndTheSwitchAlwaysGoesOn) {
  struct Case {
    int active, timeout;
    int timeoutAfter;
  };
  for (Case c : {Case{0, 600, 600}, Case{1, 0, 5}, Case{1, 42, 42}}) {
    SCOPED_TRACE(std::to_string(c.active) + " " + std::to_string(c.timeout));
    SetSwitch(c.active, c.timeout);
    RunMakedefault({});
    const Switch s = Seen();
    EXPECT_EQ(s.active, 1);
    EXPECT_EQ(s.timeout, c.timeoutAfter);
  }
}

}  // namespace
