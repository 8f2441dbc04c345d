// The saver's paths on Windows: backslashes, the system's temporary folder as GetTempPathA gives
// it (its 261-character buffer, "c:\" when it gives none), and the folders the settings fall back
// to, as written.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/user_dirs.h"
#include "saver/settings/paths.h"
#include "saver/settings/settings.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

TEST(WindowsPaths, AddTrailingBackslashAppendsABackslashOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "\\"},
      {"c:\\", "c:\\"},
      {"c:\\kqmusic", "c:\\kqmusic\\"},
      {"d:\\midi\\", "d:\\midi\\"},
      {"relative", "relative\\"},
      {"c:/forward", "c:/forward\\"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(AddTrailingBackslash(in), out) << in;
}

TEST(WindowsPaths, TheSettingsFallBackToDriveC) {
  EXPECT_EQ(DefaultMusicDir(), "c:\\kqmusic");
  EXPECT_EQ(platform::RootFolder(), "c:\\");
  EXPECT_EQ(platform::kPathSeparator, '\\');
}

// "~" at the start of a typed folder is the profile folder, as in the shells of Windows; the
// command prompt's %USERPROFILE% and a "$HOME" are left to those who expand them.
TEST(WindowsPaths, ATypedTildeIsTheProfileFolder) {
  const std::string me = platform::UserFolder();
  const std::pair<const char*, std::string> cases[] = {
      {"~", me},
      {"~\\Pictures", me + "\\Pictures"},
      {"~/Pictures", me + "\\Pictures"},
      {"~other\\x", "~other\\x"},
      {"$HOME\\x", "$HOME\\x"},
      {"%USERPROFILE%\\x", "%USERPROFILE%\\x"},
      {"c:\\~\\x", "c:\\~\\x"},
  };
  for (const auto& [typed, expanded] : cases) {
    EXPECT_EQ(platform::ExpandUserFolder(typed), expanded) << typed;
  }
}

// The Pictures known folder, where the chooser of a picture folder opens: a folder that exists.
TEST(WindowsPaths, ThePicturesFolderIsAFolder) {
  const std::string pictures = platform::PicturesFolder();
  ASSERT_FALSE(pictures.empty());
  EXPECT_NE(GetFileAttributesA(pictures.c_str()), INVALID_FILE_ATTRIBUTES) << pictures;
  EXPECT_NE(GetFileAttributesA(pictures.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << pictures;
}

// The temporary folder as the system reports it, asked past our code.
std::string SystemTempPath() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathA(sizeof buffer, buffer);
  return std::string(buffer, n <= MAX_PATH ? n : 0);
}

TEST(WindowsPaths, TheTemporaryFolderIsTheSystemsWithABackslash) {
  test::TempHome home;  // TMP and TEMP point into it
  const std::string own = (home.Root() / "tmp").string();
  ASSERT_EQ(SystemTempPath(), own + "\\");
  EXPECT_EQ(GetTempDirectory(), own + "\\");

  // A variable that already ends in a backslash gives one backslash, not two.
  SetEnvironmentVariableA("TMP", (own + "\\").c_str());
  EXPECT_EQ(GetTempDirectory(), own + "\\");
}

TEST(WindowsPaths, ATemporaryFolderTooLongForTheBufferGivesDriveC) {
  test::TempHome home;
  // 300 characters: the system cannot fit it into the 261 characters the saver gives it.
  const std::string longPath = "c:\\" + std::string(296, 'x');
  SetEnvironmentVariableA("TMP", longPath.c_str());
  SetEnvironmentVariableA("TEMP", longPath.c_str());
  // Windows answers with the length it would need, Wine with 0 (its failure): none of it fits.
  char probe[261] = {};
  const DWORD length = GetTempPathA(sizeof probe, probe);
  ASSERT_TRUE(length == 0 || length > sizeof probe) << "the system fitted it after all";
  EXPECT_EQ(GetTempDirectory(), "c:\\");
}

}  // namespace
}  // namespace qm::saver
