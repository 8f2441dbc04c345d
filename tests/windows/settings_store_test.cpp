// LoadSettings on the real registry: a fresh account's eight values as the system holds them
// (REG_DWORD numbers, REG_SZ strings with their terminating zero), and the error that names the
// value when the key cannot be created.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "saver/settings/settings.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

class WindowsSettingsStore : public ::testing::Test {
 protected:
  void SetUp() override { home_.ClearKeyStore(); }
  void TearDown() override { home_.ClearKeyStore(); }
  qm::test::TempHome home_;
};

TEST_F(WindowsSettingsStore, AFreshAccountGetsTheEightValuesInTheirTypes) {
  LoadSettings();
  HKEY key = nullptr;
  ASSERT_EQ(
      RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Talvence\\Quillmoor - KQ", 0, KEY_READ, &key),
      ERROR_SUCCESS);
  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;
  };
  const std::string dword1("\1\0\0\0", 4), dword0("\0\0\0\0", 4), dword5("\5\0\0\0", 4);
  const Case cases[] = {
      {"RandomImagePosition", REG_DWORD, dword0},
      {"StretchImagesToFit", REG_DWORD, dword1},
      {"WaitBetweenFrames", REG_DWORD, dword5},
      {"PlayMusic", REG_DWORD, dword1},
      {"MusicDir", REG_SZ, std::string("c:\\kqmusic") + '\0'},
      {"ShowFlag", REG_DWORD, dword1},
      {"TransEffects", REG_SZ, std::string(30, '1') + '\0'},
      {"ShowPictures", REG_SZ, std::string(20, '1') + '\0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    std::string bytes(size, '\0');
    ASSERT_EQ(
        RegQueryValueExA(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(bytes, c.bytes);
  }
  RegCloseKey(key);
  EXPECT_EQ(Settings().MusicDir, "c:\\kqmusic\\");
}

TEST_F(WindowsSettingsStore, ADefaultThatCannotBeWrittenNamesTheValue) {
  // Below a volatile key the system refuses to create the lasting settings key.
  HKEY parent = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Talvence", 0, nullptr,
                            REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &parent, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(parent);
  SaverSettings s;
  platform::Registry reg;
  try {
    LoadSettings(reg, s);
    ADD_FAILURE() << "LoadSettings did not fail";
  } catch (const platform::RegistryError& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'RandomImagePosition'");
  }
}

}  // namespace
}  // namespace qm::saver
