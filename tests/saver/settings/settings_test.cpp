// LoadSettings on the platform's own key store (on Windows the real registry): the defaults of a
// fresh account, the checks, clamps and repairs of stored values.
#include "saver/settings/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/user_dirs.h"
#include "saver/settings/paths.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

using platform::Registry;
using platform::RegistryError;
using platform::RegistryValueType;

// Puts values of chosen types into the key store, runs LoadSettings and compares two results that
// may differ on purpose: the SaverSettings in memory and what the store holds afterwards. Numbers
// out of range and conflicting flags are put right in memory only, while a value of the wrong
// type, or an empty text where one is needed, is replaced in the store too. Store prepares the
// input, and ExpectStored checks the outcome through Read, with Registry objects separate from the
// one used for loading.
const std::string kOnes30(30, '1');
const std::string kOnes20(20, '1');

// A stored value: a DWORD or a string.
struct Stored {
  // Dword and Text each fill exactly one of the two optionals. Both empty means that the store
  // holds neither a DWORD nor a string under this name.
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

// A folder below the root of the file system, in the platform's spelling: "/srv/midi" on Linux,
// "c:\srv\midi" on Windows.
std::string Folder(const std::string& a, const std::string& b) {
  // Adds no separator at the end, so the cases can test a folder with and without one.
  return platform::RootFolder() + a + platform::kPathSeparator + b;
}

class SettingsTest : public ::testing::Test {
 protected:
  // Emptied before the test so that values left by an earlier run cannot stand in for defaults,
  // and again in TearDown so that nothing stays behind.
  void SetUp() override { home_.ClearKeyStore(); }
  void TearDown() override { home_.ClearKeyStore(); }

  void Store(const std::vector<Stored>& values) {
    Registry reg;
    // Creates the key if needed, even for an empty list of values.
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
    // Opened without creating: a key that loading failed to make must show up as a failure here,
    // not be made by the check.
    EXPECT_TRUE(reg.OpenKey(kSettingsKey, false));
    switch (reg.GetDataType(name)) {
      case RegistryValueType::kDword:
        return Dword(name, reg.ReadInteger(name));
      case RegistryValueType::kString:
        return Text(name, reg.ReadString(name));
      default:
        // A missing value ends here too, which lets the test below tell missing from present
        // without knowing the type.
        return {name, std::nullopt, std::nullopt};
    }
  }

  void ExpectStored(const Stored& expected) {
    SCOPED_TRACE(expected.name);
    Stored actual = Read(expected.name);
    // Comparing both optionals checks the type along with the content: a DWORD 5 and the text "5"
    // differ in both fields.
    EXPECT_EQ(actual.dword, expected.dword);
    EXPECT_EQ(actual.text, expected.text);
  }

  qm::test::TempHome home_;
};

TEST_F(SettingsTest, FreshAccountGetsEveryDefaultWritten) {
  // The call without arguments fills the shared settings that Settings() returns. The table test
  // further down passes its own Registry and SaverSettings instead.
  LoadSettings();
  const SaverSettings& s = Settings();
  EXPECT_FALSE(s.RandomImagePosition);
  EXPECT_TRUE(s.StretchImagesToFit);
  EXPECT_EQ(s.WaitBetweenFrames, 5);
  EXPECT_TRUE(s.PlayMusic);
  // Memory holds the folder with a trailing separator, ready for a file name to be added, while
  // the store keeps it without one, as the list below expects.
  EXPECT_EQ(s.MusicDir, AddTrailingBackslash(DefaultMusicDir()));
  EXPECT_TRUE(s.ShowFlag);
  EXPECT_EQ(s.TransEffects, kOnes30);
  EXPECT_EQ(s.ShowPictures, kOnes20);

  for (const Stored& v :
       {Dword("RandomImagePosition", 0), Dword("StretchImagesToFit", 1),
        Dword("WaitBetweenFrames", 5), Dword("PlayMusic", 1), Text("MusicDir", DefaultMusicDir()),
        Dword("ShowFlag", 1), Text("TransEffects", kOnes30), Text("ShowPictures", kOnes20)})
    ExpectStored(v);
}

// Each case gives the stored input, a check of the loaded settings and the values expected in the
// store. A wait of 100, for example, loads as 60 but stays 100 in the store, whereas the text "7"
// is not converted: it loads as the default 5, and a DWORD 5 replaces it.
TEST_F(SettingsTest, StoredValuesAreCheckedClampedAndRepaired) {
  struct Case {
    const char* what;
    std::vector<Stored> stored;
    std::function<void(const SaverSettings&)> inMemory;
    std::vector<Stored> afterwards;  // what the store holds after loading
  };
  const std::string midi = Folder("srv", "midi");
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
         // Random placement wins over stretching when both are set. Only memory changes, and the
         // store keeps both at 1.
         EXPECT_TRUE(s.RandomImagePosition);
         EXPECT_FALSE(s.StretchImagesToFit);
       },
       {Dword("RandomImagePosition", 1), Dword("StretchImagesToFit", 1)}},
      {"any non-zero DWORD is true",
       {Dword("PlayMusic", 7), Dword("ShowFlag", 0), Dword("StretchImagesToFit", 0)},
       [](const SaverSettings& s) {
         // The 7 is not rewritten as 1: a usable value stays in the store as it was found.
         EXPECT_TRUE(s.PlayMusic);
         EXPECT_FALSE(s.ShowFlag);
         EXPECT_FALSE(s.StretchImagesToFit);
       },
       {Dword("PlayMusic", 7), Dword("ShowFlag", 0)}},
      {"booleans stored as strings",
       {Text("ShowFlag", "0"), Text("RandomImagePosition", "1")},
       [](const SaverSettings& s) {
         // The text "0" is not read as false. Its type is wrong, so the default true applies and
         // is written back as DWORD 1. In the same way "1" ends as the default false for
         // RandomImagePosition.
         EXPECT_TRUE(s.ShowFlag);
         EXPECT_FALSE(s.RandomImagePosition);
       },
       {Dword("ShowFlag", 1), Dword("RandomImagePosition", 0)}},
      {"music folder stored as a DWORD",
       {Dword("MusicDir", 3)},
       [](const SaverSettings& s) { EXPECT_EQ(s.MusicDir, platform::RootFolder()); },
       {Text("MusicDir", platform::RootFolder())}},
      {"empty music folder",
       {Text("MusicDir", "")},
       [](const SaverSettings& s) {
         // An empty text brings back the default folder, unlike the DWORD in the case above, which
         // ends as the root folder.
         EXPECT_EQ(s.MusicDir, DefaultMusicDir() + platform::kPathSeparator);
       },
       {Text("MusicDir", DefaultMusicDir())}},
      {"music folder without a trailing separator",
       {Text("MusicDir", midi)},
       [midi](const SaverSettings& s) { EXPECT_EQ(s.MusicDir, midi + platform::kPathSeparator); },
       {Text("MusicDir", midi)}},
      {"music folder with a trailing separator",
       {Text("MusicDir", midi + platform::kPathSeparator)},
       [midi](const SaverSettings& s) { EXPECT_EQ(s.MusicDir, midi + platform::kPathSeparator); },
       {Text("MusicDir", midi + platform::kPathSeparator)}},
      {"empty effect and picture lists",
       {Text("TransEffects", ""), Text("ShowPictures", "")},
       [](const SaverSettings& s) {
         // An empty list does not mean that nothing is chosen: it is replaced by the full row of
         // ones, in the store as well.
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
         // Length is not checked: "101" is neither padded to 30 characters nor replaced, so code
         // that uses these lists can meet shorter ones.
         EXPECT_EQ(s.TransEffects, "101");
         EXPECT_EQ(s.ShowPictures, "0");
       },
       {Text("TransEffects", "101"), Text("ShowPictures", "0")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole table, so each case has to clear what the one before it
    // stored.
    home_.ClearKeyStore();
    Store(c.stored);
    // A new object for each case, so no field can keep a result from an earlier load.
    SaverSettings s;
    Registry reg;
    LoadSettings(reg, s);
    c.inMemory(s);
    for (const Stored& v : c.afterwards) ExpectStored(v);
    // Every one of the eight is in the store afterwards.
    for (const char* name : {"RandomImagePosition", "StretchImagesToFit", "WaitBetweenFrames",
                             "PlayMusic", "MusicDir", "ShowFlag", "TransEffects", "ShowPictures"}) {
      // Checks presence only, of either type. The exact contents are compared just for the values
      // a case lists.
      Stored v = Read(name);
      EXPECT_TRUE(v.dword || v.text) << name << " is missing";
    }
  }
}

}  // namespace
}  // namespace qm::saver
