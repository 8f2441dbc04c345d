// LoadSettings on the Linux key store: what a fresh account's file holds, line by line, how often
// it reads and replaces the file, and the error that names the value when the file cannot take a
// default.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/registry.h"
#include "saver/settings/settings.h"
#include "tests/support/file_watch.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

using platform::Registry;
using platform::RegistryError;

// Runs LoadSettings against a store file in a temporary home and judges it mainly by that file:
// its whole text, how often it is opened and replaced, and the error raised when it cannot be
// written. Defaults go in by a fixed order, so a failed write names the first value the store
// lacks. kOnes30 and kOnes20 are the default texts of TransEffects and ShowPictures.
const std::string kOnes30(30, '1');
const std::string kOnes20(20, '1');

TEST(SettingsStoreFile, FreshAccountWritesTheEightValuesInOrder) {
  qm::test::TempHome home;
  LoadSettings();
  const std::string music = (home.Home() / "kqmusic").string();
  // Comparing the whole text pins the header, the order and the spelling at once: a wait of 5 is
  // written as eight hex digits, 00000005. MusicDir is stored without a trailing separator.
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

// Each pass over the store costs a pass over every other program's keys in it: the settings are
// read from one reading of it, and the defaults they lack go back in one replacement (read once
// more under the write lock, for what another process may have written meanwhile).
TEST(SettingsStoreFile, ReadsTheStoreOnceAndWritesTheDefaultsInOneGo) {
  qm::test::TempHome home;
  struct Case {
    const char* what;
    std::vector<platform::RegistryValue> stored;
    int opens, replacements;
  };
  // With nothing missing, one open is enough and the file is not replaced. As soon as a default is
  // missing there is a second open and one replacement, however many values are added: six in the
  // second case, eight in the last.
  const std::vector<Case> cases = {
      {"all eight present",
       {{"RandomImagePosition", 0},
        {"StretchImagesToFit", 1},
        {"WaitBetweenFrames", 5},
        {"PlayMusic", 1},
        {"MusicDir", std::string("/m")},
        {"ShowFlag", 1},
        {"TransEffects", kOnes30},
        {"ShowPictures", kOnes20}},
       1,
       0},
      {"six defaults to write",
       {{"StretchImagesToFit", 0}, {"ShowPictures", std::string("1")}},
       2,
       1},
      {"no key yet", {}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The home is shared by the cases, so the file of the case before has to go first.
    std::filesystem::remove(home.RegistryFile());
    {
      Registry reg;
      if (c.stored.empty()) {
        ASSERT_TRUE(reg.OpenKey("Software\\Other", true));
      }
      ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
      for (const platform::RegistryValue& v : c.stored) {
        // The alternative held by the variant decides the stored type: a number becomes a DWORD, a
        // text becomes a string.
        if (const std::int32_t* n = std::get_if<std::int32_t>(&v.data))
          reg.WriteInteger(v.name, *n);
        else
          reg.WriteString(v.name, std::get<std::string>(v.data));
      }
    }
    // Started only after the values are in place, so the opens and replacements of the preparation
    // are not counted.
    qm::test::FileWatch watch(home.RegistryFile());
    SaverSettings s;
    Registry reg;
    LoadSettings(reg, s);
    // Taken before the check below opens the store again, which would add to the opens.
    const qm::test::FileWatch::Counts counts = watch.Take();
    EXPECT_EQ(counts.opens, c.opens);
    EXPECT_EQ(counts.replacements, c.replacements);
    Registry check;
    ASSERT_TRUE(check.OpenKey(kSettingsKey, false));
    for (const char* name : {"RandomImagePosition", "StretchImagesToFit", "WaitBetweenFrames",
                             "PlayMusic", "MusicDir", "ShowFlag", "TransEffects", "ShowPictures"})
      EXPECT_TRUE(check.ValueExists(name)) << name << " is missing";
  }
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
         // The first five values in writing order are present, so the first default still to be
         // written is the sixth, ShowFlag, and the error has to name that one.
         Registry reg;
         ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
         reg.WriteInteger("RandomImagePosition", 0);
         reg.WriteInteger("StretchImagesToFit", 1);
         reg.WriteInteger("WaitBetweenFrames", 5);
         reg.WriteInteger("PlayMusic", 1);
         reg.WriteString("MusicDir", "/m");
         std::filesystem::path lock = home.RegistryFile().string() + ".lock";
         // The writes above may have left a lock file, and a folder cannot be created over a file.
         // With a folder at that path the lock cannot be opened for writing, while the store
         // itself stays readable.
         std::filesystem::remove(lock);
         std::filesystem::create_directory(lock);
       },
       "Failed to set data for 'ShowFlag'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case leaves a plain file at this path, the second needs a folder there. remove_all
    // clears either, and breakStore must run after it.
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
    // Ends the capture and drops the text. GoogleTest allows one stderr capture at a time, so the
    // next case could not start its own without this.
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace
}  // namespace qm::saver
