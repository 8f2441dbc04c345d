// "PictureFolder" beside the eight values: LoadSettings reads it and never writes it, so a fresh
// account's key keeps exactly eight values; a value of the wrong type reads as no folder and is
// left alone; saving an empty folder writes only over a value that exists.
#include "saver/settings/picture_folder_setting.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "saver/settings/settings.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

using platform::Registry;
using platform::RegistryValueType;

// Follows one optional value through loading, reading and saving, and checks what each step leaves
// in the settings key. Each test gets its own home_, so the key does not exist until a test or
// LoadSettings makes it. Results are judged from two sides: ReadPictureFolder or TypeOf for the
// value itself, and ValuesInKey for the number of entries, which also catches one written under an
// unexpected name.
class PictureFolderSetting : public ::testing::Test {
 protected:
  // The number of values the key's section holds in the store's text.
  int ValuesInKey() const {
    const std::string text = home_.KeyStoreText().value_or("");
    int values = 0;
    bool inKey = false;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      // A last line without a line break still counts: start then passes the end of the text and
      // the loop stops.
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      // Each section header sets the flag anew, so entries of a later key are not counted. The
      // closing bracket in the searched text keeps out a subkey, whose header goes on after the
      // name.
      if (!line.empty() && line[0] == '[')
        inKey = line.find("Quillmoor - KQ]") != std::string::npos;
      else if (inKey && !line.empty() && line[0] == '"')
        ++values;
      start = end + 1;
    }
    return values;
  }

  RegistryValueType TypeOf(const char* name) {
    Registry reg;
    // Opened without creating, so asking for a type never makes the key. A missing key and a
    // missing value both give kNone.
    if (!reg.OpenKey(kSettingsKey, false)) return RegistryValueType::kNone;
    return reg.GetDataType(name);
  }

  test::TempHome home_;
};

TEST_F(PictureFolderSetting, AFreshAccountKeepsEightValuesAndTheEmbeddedPictures) {
  SaverSettings s;
  // Loading has to empty a field that was already filled, or a reload would keep a folder the
  // store no longer names.
  s.PictureFolder = "left over";
  Registry reg;
  LoadSettings(reg, s);
  EXPECT_EQ(s.PictureFolder, "");
  EXPECT_EQ(ValuesInKey(), 8);
  EXPECT_EQ(TypeOf(kPictureFolderValue), RegistryValueType::kNone);
  // A second load changes nothing either.
  LoadSettings(reg, s);
  EXPECT_EQ(ValuesInKey(), 8);
}

TEST_F(PictureFolderSetting, LoadSettingsReadsTheStoredValueAndNeverWritesIt) {
  const struct {
    const char* what;
    bool asText;
    std::string text;
    std::string expected;
    RegistryValueType typeAfter;
  } cases[] = {
      {"a folder", true, "/home/ann/Pictures", "/home/ann/Pictures", RegistryValueType::kString},
      {"an empty text", true, "", "", RegistryValueType::kString},
      {"a number", false, "", "", RegistryValueType::kDword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      Registry reg;
      ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
      if (c.asText)
        reg.WriteString(kPictureFolderValue, c.text);
      else
        reg.WriteInteger(kPictureFolderValue, 7);
    }
    SaverSettings s;
    Registry reg;
    LoadSettings(reg, s);
    EXPECT_EQ(s.PictureFolder, c.expected);
    EXPECT_EQ(TypeOf(kPictureFolderValue), c.typeAfter);
    // The stored value plus the eight defaults that loading adds beside it.
    EXPECT_EQ(ValuesInKey(), 9);
    if (!c.asText) {
      Registry check;
      ASSERT_TRUE(check.OpenKey(kSettingsKey, false));
      EXPECT_EQ(check.ReadInteger(kPictureFolderValue), 7);
    }
  }
}

TEST_F(PictureFolderSetting, ReadingWithoutAKeyCreatesNone) {
  // Passed in unopened: ReadPictureFolder has to cope with a key that is not there.
  Registry reg;
  EXPECT_EQ(ReadPictureFolder(reg), "");
  Registry check;
  EXPECT_FALSE(check.OpenKey(kSettingsKey, false));
}

TEST_F(PictureFolderSetting, SavingWritesAFolderAndClearsOnlyAnExistingValue) {
  Registry reg;
  SavePictureFolder(reg, "");
  EXPECT_FALSE(Registry().OpenKey(kSettingsKey, false)) << "an empty folder made the key";

  SaverSettings s;
  LoadSettings(reg, s);
  // Now the key exists but the value does not, and the count must stay at 8.
  SavePictureFolder(reg, "");
  EXPECT_EQ(ValuesInKey(), 8);

  SavePictureFolder(reg, "/srv/photos");
  EXPECT_EQ(ReadPictureFolder(reg), "/srv/photos");
  EXPECT_EQ(ValuesInKey(), 9);

  SavePictureFolder(reg, "");
  // Clearing leaves an empty string in place instead of deleting the value.
  EXPECT_EQ(TypeOf(kPictureFolderValue), RegistryValueType::kString);
  EXPECT_EQ(ReadPictureFolder(reg), "");
}

}  // namespace
}  // namespace qm::saver
