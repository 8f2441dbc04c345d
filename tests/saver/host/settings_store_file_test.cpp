// LoadSettings on the Linux key store: what a fresh account's file holds, line by line, and the
// error that names the value when the file cannot take a default.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "saver/host/settings.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

using platform::Registry;
using platform::RegistryError;

const std::string kOnes30(30, '1');
const std::string kOnes20(20, '1');

TEST(SettingsStoreFile, FreshAccountWritesTheEightValuesInOrder) {
  qm::test::TempHome home;
  LoadSettings();
  const std::string music = (home.Home() / "kqmusic").string();
  EXPECT_EQ(qm::test::ReadFile(home.RegistryFile()),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Talvence\\Quillmoor - KQ]\n"
            "\"RandomImagePosition\"=dword:00000000\n"
            "\"StretchImagesToFit\"=dword:00000001\n"
            "\"WaitBetweenFrames\"=dword:00000005\n"
            "\"PlayMusic\"=dword:00000001\n"
            "\"MusicDir\"=\"" +
                music +
                "\"\n"
                "\"ShowFlag\"=dword:00000001\n"
                "\"TransEffects\"=\"" +
                kOnes30 +
                "\"\n"
                "\"ShowPictures\"=\"" +
                kOnes20 + "\"\n");
  EXPECT_EQ(DefaultMusicDir(), music);
}

TEST(SettingsStoreFile, DefaultThatCannotBeWrittenNamesTheValue) {
  qm::test::TempHome home;
  struct Case {
    const char* what;
    std::function<void()> breakStore;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"no config folder can be made",
       [&] { qm::test::WriteFile(home.ConfigHome() / "quillmoor", "not a folder"); },
       "Failed to set data for 'RandomImagePosition'"},
      {"the store is readable but cannot be written",
       [&] {
         Registry reg;
         ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
         reg.WriteInteger("RandomImagePosition", 0);
         reg.WriteInteger("StretchImagesToFit", 1);
         reg.WriteInteger("WaitBetweenFrames", 5);
         reg.WriteInteger("PlayMusic", 1);
         reg.WriteString("MusicDir", "/m");
         std::filesystem::path lock = home.RegistryFile().string() + ".lock";
         std::filesystem::remove(lock);
         std::filesystem::create_directory(lock);
       },
       "Failed to set data for 'ShowFlag'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(home.ConfigHome() / "quillmoor");
    c.breakStore();
    testing::internal::CaptureStderr();
    SaverSettings s;
    Registry reg;
    try {
      LoadSettings(reg, s);
      ADD_FAILURE() << "LoadSettings did not fail";
    } catch (const RegistryError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace
}  // namespace qm::saver
