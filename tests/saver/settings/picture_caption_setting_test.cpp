// "ShowPictureCaptions" beside the eight values: off unless stored as a DWORD that is not 0;
// LoadSettings reads it and never writes it, so a fresh account's key keeps exactly eight values;
// saving writes it on, and off only over a value that exists.
#include "saver/settings/picture_caption_setting.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "saver/settings/settings.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

using platform::Registry;
using platform::RegistryValueType;

class PictureCaptionSetting : public ::testing::Test {
 protected:
  // The number of values that the settings key holds in the store's text.
  int ValuesInKey() const {
    const std::string text = home_.KeyStoreText().value_or("");
    int values = 0;
    bool inKey = false;
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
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
    if (!reg.OpenKey(kSettingsKey, false)) return RegistryValueType::kNone;
    return reg.GetDataType(name);
  }

  test::TempHome home_;
};

TEST_F(PictureCaptionSetting, AFreshAccountKeepsEightValuesAndNoCaptions) {
  SaverSettings s;
  s.ShowPictureCaptions = true;
  Registry reg;
  LoadSettings(reg, s);
  EXPECT_FALSE(s.ShowPictureCaptions);
  EXPECT_EQ(ValuesInKey(), 8);
  EXPECT_EQ(TypeOf(kShowPictureCaptionsValue), RegistryValueType::kNone);
  LoadSettings(reg, s);
  EXPECT_EQ(ValuesInKey(), 8);
}

TEST_F(PictureCaptionSetting, LoadSettingsReadsTheStoredValueAndNeverWritesIt) {
  const struct {
    const char* what;
    bool asText;
    int number;
    bool expected;
    RegistryValueType typeAfter;
  } cases[] = {
      {"on", false, 1, true, RegistryValueType::kDword},
      {"off", false, 0, false, RegistryValueType::kDword},
      {"any other number", false, 7, true, RegistryValueType::kDword},
      {"a text", true, 0, false, RegistryValueType::kString},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    home_.ClearKeyStore();
    {
      Registry reg;
      ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
      if (c.asText)
        reg.WriteString(kShowPictureCaptionsValue, "1");
      else
        reg.WriteInteger(kShowPictureCaptionsValue, c.number);
    }
    SaverSettings s;
    s.ShowPictureCaptions = !c.expected;
    Registry reg;
    LoadSettings(reg, s);
    EXPECT_EQ(s.ShowPictureCaptions, c.expected);
    EXPECT_EQ(TypeOf(kShowPictureCaptionsValue), c.typeAfter);
    EXPECT_EQ(ValuesInKey(), 9);
    if (!c.asText) {
      Registry check;
      ASSERT_TRUE(check.OpenKey(kSettingsKey, false));
      EXPECT_EQ(check.ReadInteger(kShowPictureCaptionsValue), c.number);
    }
  }
}

TEST_F(PictureCaptionSetting, SavingWritesOnAndOffOnlyOverAnExistingValue) {
  Registry reg;
  SavePictureCaptions(reg, false);
  EXPECT_FALSE(Registry().OpenKey(kSettingsKey, false)) << "off made the key";

  SaverSettings s;
  LoadSettings(reg, s);
  SavePictureCaptions(reg, false);
  EXPECT_EQ(ValuesInKey(), 8);

  SavePictureCaptions(reg, true);
  LoadSettings(reg, s);
  EXPECT_TRUE(s.ShowPictureCaptions);
  EXPECT_EQ(ValuesInKey(), 9);

  SavePictureCaptions(reg, false);
  EXPECT_EQ(TypeOf(kShowPictureCaptionsValue), RegistryValueType::kDword);
  LoadSettings(reg, s);
  EXPECT_FALSE(s.ShowPictureCaptions);
  EXPECT_EQ(ValuesInKey(), 9);
}

}  // namespace
}  // namespace qm::saver
