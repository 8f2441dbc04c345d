// Names in any language as the programs meet them on Windows: folder and file names held as the
// program holds them (narrow, in the active code page, as the registry's strings come) crossing
// into std::filesystem, the A functions and the W functions and back; a music folder's songs; a
// folder of the user's pictures; a temporary folder. The same cases run under the UTF-8 code
// page of the programs' manifest (platform_names_test) and under an older system's ANSI code
// page, 1252 (platform_names_ansi_test), where a name outside that code page cannot be held and
// the temporary folder's short name stands in for it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/path_name.h"
#include "platform/picture.h"
#include "platform/random.h"
#include "platform/temp_dir.h"
#include "platform/windows/wide_text.h"
#include "saver/pictures/picture_folder.h"
#include "saver/settings/settings.h"
#include "saver/slideshow/music.h"
#include "tests/support/fake_player.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_jpeg.h"

namespace {

namespace fs = std::filesystem;
using qm::platform::NameOfPath;
using qm::platform::Narrow;
using qm::platform::PathFromName;
using qm::platform::Widen;

bool Utf8CodePage() {
  return GetACP() == CP_UTF8;
}

// The narrow form of a name, or nullopt where the code page has no place for one of its letters.
std::optional<std::string> Held(const std::wstring& wide) {
  bool whole = false;
  std::string narrow = Narrow(wide, &whole);
  if (!whole) return std::nullopt;
  return narrow;
}

bool ExistsA(const std::string& name) {
  return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class NamesTest : public ::testing::Test {
 protected:
  // A folder of the home's, made by its UTF-16 name.
  fs::path Folder(const std::wstring& name) {
    const fs::path folder = home_.Root() / name;
    fs::create_directories(folder);
    return folder;
  }
  qm::test::TempHome home_;
};

TEST_F(NamesTest, TheProgramsRunUnderTheCodePageTheTestIsBuiltFor) {
  EXPECT_EQ(GetACP(), QM_EXPECTED_CODE_PAGE);
}

TEST_F(NamesTest, NamesCrossIntoTheSystemAndBackWhole) {
  for (const wchar_t* name : {L"Œuvres", L"Café über.jpg", L"Fotos 张伟", L"Москва"}) {
    const fs::path path = Folder(L"names") / name;
    const std::optional<std::string> narrow = Held(path.native());
    if (!narrow) {
      EXPECT_FALSE(Utf8CodePage()) << "the UTF-8 code page holds every name";
      continue;
    }
    SCOPED_TRACE(*narrow);
    qm::test::WriteFile(path, "x");
    EXPECT_EQ(PathFromName(*narrow), path);
    EXPECT_EQ(NameOfPath(path), *narrow);
    EXPECT_TRUE(ExistsA(*narrow)) << "the A functions find what the path names";
    EXPECT_TRUE(fs::exists(PathFromName(*narrow)));
    EXPECT_EQ(Widen(*narrow), path.native());
  }
}

TEST_F(NamesTest, EverySongOfAMusicFolderWithSuchNamesIsFoundAndOpenedByItsName) {
  const std::wstring folderName = Utf8CodePage() ? L"Œuvres 张伟" : L"Œuvres";
  const fs::path folder = Folder(L"Music") / folderName;
  for (const wchar_t* song : {L"a.mid", L"Für Elise.mid", L"Canción uno.MID"})
    qm::test::WriteFile(folder / song, "MThd");
  qm::saver::SaverSettings settings;
  settings.PlayMusic = true;
  settings.MusicDir = *Held(folder.native());

  auto log = std::make_shared<qm::test::FakePlayer::Log>();
  qm::test::FakePlayer player(log);
  qm::saver::Music music(player);
  music.Start(settings);
  std::vector<std::string> found;
  for (int n = 1; n <= 3; ++n) found.push_back(music.Slot(n));
  std::sort(found.begin(), found.end());
  std::vector<std::string> expected{*Held(L"Canción uno.MID"), *Held(L"Für Elise.mid"), "a.mid"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  // What the player was handed is a file the system's A functions open.
  ASSERT_EQ(log->played.size(), 1u);
  EXPECT_TRUE(ExistsA(player.FileName())) << player.FileName();
  EXPECT_EQ(PathFromName(player.FileName()).parent_path(), folder);
}

TEST_F(NamesTest, APictureFolderWithSuchNamesShowsItsPicture) {
  const std::wstring folderName = Utf8CodePage() ? L"Fotos 张伟" : L"Fotos José";
  const fs::path file = Folder(L"Pictures") / folderName / L"Café über.jpg";
  fs::create_directories(file.parent_path());
  qm::test::WriteJpeg(NameOfPath(file), 64, 48, [](int, int) { return 0x3080c0u; });
  ASSERT_TRUE(fs::exists(file));

  qm::platform::SeededRandom random(7);
  qm::saver::PictureFolder pictures(PathFromName(*Held(file.parent_path().native())), random);
  const std::optional<std::string> next = pictures.Next();
  ASSERT_TRUE(next.has_value()) << "the folder's picture is found";
  EXPECT_EQ(PathFromName(*next), file);
  const qm::platform::Picture picture =
      qm::platform::DecodePictureFile(*next, [](qm::platform::PictureSize s) { return s; });
  EXPECT_EQ(picture.pixels.Width(), 64);
  EXPECT_EQ(picture.pixels.Height(), 48);
}

TEST_F(NamesTest, ATemporaryFolderOfAnyNameTakesTheMedia) {
  const fs::path temp = Folder(L"临时");
  ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", temp.c_str()));
  ASSERT_TRUE(SetEnvironmentVariableW(L"TEMP", temp.c_str()));
  const std::string dir = qm::platform::TempDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '\\');
  EXPECT_EQ(dir.find('?'), std::string::npos) << dir;
  if (Utf8CodePage()) {
    EXPECT_EQ(dir, *Held(temp.native()) + "\\");
  } else {
    // The folder's short name, in ASCII: the file below lands in the same folder.
    EXPECT_NE(dir, "c:\\");
    EXPECT_TRUE(ExistsA(dir)) << dir;
  }
  const std::string file = dir + "flags.bmp";
  qm::platform::WriteNewFile(file, std::as_bytes(std::span<const char>("BM", 2)));
  EXPECT_TRUE(fs::exists(temp / L"flags.bmp"));
  EXPECT_TRUE(qm::platform::RemoveFile(file));
  EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
