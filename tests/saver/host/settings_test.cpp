#include "saver/host/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/support/file_watch.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

using platform::Registry;
using platform::RegistryError;
using platform::RegistryValueType;

const std::string kOnes30(30, '1');
const std::string kOnes20(20, '1');

// A stored value: a DWORD or a string.
struct Stored {
  const char* name;
  std::optional<std::int32_t> dword;
  std::optional<std::string> text;
};
Stored Dword(const char* name, std::int32_t v) {
  return {name, v, std::nullopt};
}
Stored Text(const char* name, std::string v) {
  return {name, std::nullopt, std::move(v)};
}

class SettingsTest : public ::testing::Test {
 protected:
  void Store(const std::vector<Stored>& values) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    for (const Stored& v : values) {
      if (v.dword)
        reg.WriteInteger(v.name, *v.dword);
      else
        reg.WriteString(v.name, *v.text);
    }
  }

  // What the store holds for one value after loading.
  Stored Read(const char* name) {
    Registry reg;
    EXPECT_TRUE(reg.OpenKey(kSettingsKey, false));
    switch (reg.GetDataType(name)) {
      case RegistryValueType::kDword:
        return Dword(name, reg.ReadInteger(name));
      case RegistryValueType::kString:
        return Text(name, reg.ReadString(name));
      default:
        return {name, std::nullopt, std::nullopt};
    }
  }

  void ExpectStored(const Stored& expected) {
    SCOPED_TRACE(expected.name);
    Stored actual = Read(expected.name);
    EXPECT_EQ(actual.dword, expected.dword);
    EXPECT_EQ(actual.text, expected.text);
  }

  std::string Home() const { return home_.Home().string(); }

  qm::test::TempHome home_;
};

TEST_F(SettingsTest, FreshAccountGetsEveryDefaultWritten) {
  LoadSettings();
  const SaverSettings& s = Settings();
  EXPECT_FALSE(s.RandomImagePosition);
  EXPECT_TRUE(s.StretchImagesToFit);
  EXPECT_EQ(s.WaitBetweenFrames, 5);
  EXPECT_TRUE(s.PlayMusic);
  EXPECT_EQ(s.MusicDir, Home() + "/kqmusic/");
  EXPECT_TRUE(s.ShowFlag);
  EXPECT_EQ(s.TransEffects, kOnes30);
  EXPECT_EQ(s.ShowPictures, kOnes20);

  EXPECT_EQ(qm::test::ReadFile(home_.RegistryFile()),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Talvence\\Quillmoor - KQ]\n"
            "\"RandomImagePosition\"=dword:00000000\n"
            "\"StretchImagesToFit\"=dword:00000001\n"
            "\"WaitBetweenFrames\"=dword:00000005\n"
            "\"PlayMusic\"=dword:00000001\n"
            "\"MusicDir\"=\"" +
                Home() +
                "/kqmusic\"\n"
                "\"ShowFlag\"=dword:00000001\n"
                "\"TransEffects\"=\"" +
                kOnes30 +
                "\"\n"
                "\"ShowPictures\"=\"" +
                kOnes20 + "\"\n");
  EXPECT_EQ(DefaultMusicDir(), Home() + "/kqmusic");
}

TEST_F(SettingsTest, StoredValuesAreCheckedClampedAndRepaired) {
  struct Case {
    const char* what;
    std::vector<Stored> stored;
    std::function<void(const SaverSettings&)> inMemory;
    std::vector<Stored> afterwards;  // what the store holds after loading
  };
  const std::string home = Home();
  const std::vector<Case> cases = {
      {"wait above the range",
       {Dword("WaitBetweenFrames", 100)},
       [](const SaverSettings& s) { EXPECT_EQ(s.WaitBetweenFrames, 60); },
       {Dword("WaitBetweenFrames", 100)}},
      {"wait below the range",
       {Dword("WaitBetweenFrames", -3)},
       [](const SaverSettings& s) { EXPECT_EQ(s.WaitBetweenFrames, 0); },
       {Dword("WaitBetweenFrames", -3)}},
      {"wait at both ends",
       {Dword("WaitBetweenFrames", 60)},
       [](const SaverSettings& s) { EXPECT_EQ(s.WaitBetweenFrames, 60); },
       {Dword("WaitBetweenFrames", 60)}},
      {"wait stored as a string",
       {Text("WaitBetweenFrames", "7")},
       [](const SaverSettings& s) { EXPECT_EQ(s.WaitBetweenFrames, 5); },
       {Dword("WaitBetweenFrames", 5)}},
      {"both placement flags",
       {Dword("RandomImagePosition", 1), Dword("StretchImagesToFit", 1)},
       [](const SaverSettings& s) {
         EXPECT_TRUE(s.RandomImagePosition);
         EXPECT_FALSE(s.StretchImagesToFit);
       },
       {Dword("RandomImagePosition", 1), Dword("StretchImagesToFit", 1)}},
      {"any non-zero DWORD is true",
       {Dword("PlayMusic", 7), Dword("ShowFlag", 0), Dword("StretchImagesToFit", 0)},
       [](const SaverSettings& s) {
         EXPECT_TRUE(s.PlayMusic);
         EXPECT_FALSE(s.ShowFlag);
         EXPECT_FALSE(s.StretchImagesToFit);
       },
       {Dword("PlayMusic", 7), Dword("ShowFlag", 0)}},
      {"booleans stored as strings",
       {Text("ShowFlag", "0"), Text("RandomImagePosition", "1")},
       [](const SaverSettings& s) {
         EXPECT_TRUE(s.ShowFlag);
         EXPECT_FALSE(s.RandomImagePosition);
       },
       {Dword("ShowFlag", 1), Dword("RandomImagePosition", 0)}},
      {"music folder stored as a DWORD",
       {Dword("MusicDir", 3)},
       [](const SaverSettings& s) { EXPECT_EQ(s.MusicDir, "/"); },
       {Text("MusicDir", "/")}},
      {"empty music folder",
       {Text("MusicDir", "")},
       [home](const SaverSettings& s) { EXPECT_EQ(s.MusicDir, home + "/kqmusic/"); },
       {Text("MusicDir", home + "/kqmusic")}},
      {"music folder without a trailing slash",
       {Text("MusicDir", "/srv/midi")},
       [](const SaverSettings& s) { EXPECT_EQ(s.MusicDir, "/srv/midi/"); },
       {Text("MusicDir", "/srv/midi")}},
      {"music folder with a trailing slash",
       {Text("MusicDir", "/srv/midi/")},
       [](const SaverSettings& s) { EXPECT_EQ(s.MusicDir, "/srv/midi/"); },
       {Text("MusicDir", "/srv/midi/")}},
      {"empty effect and picture lists",
       {Text("TransEffects", ""), Text("ShowPictures", "")},
       [](const SaverSettings& s) {
         EXPECT_EQ(s.TransEffects, kOnes30);
         EXPECT_EQ(s.ShowPictures, kOnes20);
       },
       {Text("TransEffects", kOnes30), Text("ShowPictures", kOnes20)}},
      {"effect and picture lists of another type",
       {Dword("TransEffects", 1), Dword("ShowPictures", 0)},
       [](const SaverSettings& s) {
         EXPECT_EQ(s.TransEffects, kOnes30);
         EXPECT_EQ(s.ShowPictures, kOnes20);
       },
       {Text("TransEffects", kOnes30), Text("ShowPictures", kOnes20)}},
      {"short lists are kept as they are",
       {Text("TransEffects", "101"), Text("ShowPictures", "0")},
       [](const SaverSettings& s) {
         EXPECT_EQ(s.TransEffects, "101");
         EXPECT_EQ(s.ShowPictures, "0");
       },
       {Text("TransEffects", "101"), Text("ShowPictures", "0")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(home_.RegistryFile());
    Store(c.stored);
    SaverSettings s;
    Registry reg;
    LoadSettings(reg, s);
    c.inMemory(s);
    for (const Stored& v : c.afterwards) ExpectStored(v);
    // Every one of the eight is in the store afterwards.
    for (const char* name : {"RandomImagePosition", "StretchImagesToFit", "WaitBetweenFrames",
                             "PlayMusic", "MusicDir", "ShowFlag", "TransEffects", "ShowPictures"}) {
      Stored v = Read(name);
      EXPECT_TRUE(v.dword || v.text) << name << " is missing";
    }
  }
}

// Each pass over the store costs a pass over every other program's keys in it: the settings are
// read from one reading of it, and the defaults they lack go back in one replacement (read once
// more under the write lock, for what another process may have written meanwhile).
TEST_F(SettingsTest, ReadsTheStoreOnceAndWritesTheDefaultsInOneGo) {
  struct Case {
    const char* what;
    std::vector<Stored> stored;
    int opens, replacements;
  };
  const std::vector<Case> cases = {
      {"all eight present",
       {Dword("RandomImagePosition", 0), Dword("StretchImagesToFit", 1),
        Dword("WaitBetweenFrames", 5), Dword("PlayMusic", 1), Text("MusicDir", "/m"),
        Dword("ShowFlag", 1), Text("TransEffects", kOnes30), Text("ShowPictures", kOnes20)},
       1,
       0},
      {"six defaults to write", {Dword("StretchImagesToFit", 0), Text("ShowPictures", "1")}, 2, 1},
      {"no key yet", {}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(home_.RegistryFile());
    if (c.stored.empty()) {
      Registry reg;
      ASSERT_TRUE(reg.OpenKey("Software\\Other", true));
    }
    Store(c.stored);
    qm::test::FileWatch watch(home_.RegistryFile());
    SaverSettings s;
    Registry reg;
    LoadSettings(reg, s);
    const qm::test::FileWatch::Counts counts = watch.Take();
    EXPECT_EQ(counts.opens, c.opens);
    EXPECT_EQ(counts.replacements, c.replacements);
    for (const char* name : {"RandomImagePosition", "StretchImagesToFit", "WaitBetweenFrames",
                             "PlayMusic", "MusicDir", "ShowFlag", "TransEffects", "ShowPictures"}) {
      Stored v = Read(name);
      EXPECT_TRUE(v.dword || v.text) << name << " is missing";
    }
  }
}

TEST_F(SettingsTest, DefaultThatCannotBeWrittenNamesTheValue) {
  struct Case {
    const char* what;
    std::function<void()> breakStore;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"no config folder can be made",
       [this] { qm::test::WriteFile(home_.ConfigHome() / "quillmoor", "not a folder"); },
       "Failed to set data for 'RandomImagePosition'"},
      {"the store is readable but cannot be written",
       [this] {
         Store({Dword("RandomImagePosition", 0), Dword("StretchImagesToFit", 1),
                Dword("WaitBetweenFrames", 5), Dword("PlayMusic", 1), Text("MusicDir", "/m")});
         std::filesystem::path lock = home_.RegistryFile().string() + ".lock";
         std::filesystem::remove(lock);
         std::filesystem::create_directory(lock);
       },
       "Failed to set data for 'ShowFlag'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(home_.ConfigHome() / "quillmoor");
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
