// Reading values of ~/.xscreensaver: continued lines, comments, blanks, booleans.
#include "common/xscreensaver/xscreensaver_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qm::xscreensaver {
namespace {

TEST(SettingValueTest, TheFirstSettingOfThatNameItsLinesJoinedAndTrimmed) {
  const std::string prefs =
      "# XScreenSaver Preferences File\r\n"
      "! imageDirectory: /commented\r\n"
      "timeout:\t0:10:00\r\n"
      "imageDirectory:\t/srv/a\\\r\n"
      "/b  \r\n"
      "imageDirectory: /second\r\n"
      "programs:\t\\\n"
      "\t\"Quillmoor\" Quillmoor --root \\n\\\n"
      "\n"
      "textMode: file\n"
      "emptyValue:\n";
  const struct {
    const char* name;
    std::optional<std::string> value;
  } cases[] = {
      {"timeout", "0:10:00"},
      {"imageDirectory", "/srv/a/b"},
      {"programs", "\"Quillmoor\" Quillmoor --root \\n"},
      {"textMode", "file"},
      {"emptyValue", ""},
      {"imagedirectory", std::nullopt},  // names keep their case
      {"missing", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingValue(prefs, c.name), c.value) << c.name;
  EXPECT_EQ(SettingValue("", "timeout"), std::nullopt);
}

TEST(BooleanValueTest, TheDaemonsSpellingsInAnyCase) {
  for (const char* yes : {"True", "true", "TRUE", " on ", "Yes", "1"})
    EXPECT_EQ(BooleanValue(yes), true) << yes;
  for (const char* no : {"False", "off", "NO", "0"}) EXPECT_EQ(BooleanValue(no), false) << no;
  for (const char* neither : {"", "maybe", "2", "truely"})
    EXPECT_EQ(BooleanValue(neither), std::nullopt) << neither;
}

}  // namespace
}  // namespace qm::xscreensaver
