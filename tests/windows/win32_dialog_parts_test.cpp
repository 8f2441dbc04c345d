// The pieces of the Win32 dialogs that stand on their own: the folder list's form of a path, its
// folders of any name, and the labels' line breaking, on the system's own path and text
// functions.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/win32/text_label.h"
#include "platform/path_name.h"
#include "saver/setup/win32/folder_lists.h"
#include "tests/support/temp_home.h"

namespace {

using qm::saver::win32::DriveOf;
using qm::saver::win32::FolderListForm;

TEST(FolderListFormTest, FullPathsWithoutTrailingBackslashExceptAtTheRoot) {
  const struct {
    const char* given;
    const char* shown;
  } cases[] = {
      {"C:\\windows\\", "C:\\windows"},
      {"C:\\windows\\\\", "C:\\windows"},
      {"C:\\", "C:\\"},
      {"C:\\windows\\..\\users", "C:\\users"},
      {"c:/windows/system32", "c:\\windows\\system32"},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderListForm(c.given), c.shown) << c.given;
}

TEST(FolderListFormTest, TheDriveOfAFolderIsItsRoot) {
  EXPECT_EQ(DriveOf("C:\\Music\\Songs"), "C:\\");
  EXPECT_EQ(DriveOf("d:\\"), "d:\\");
}

TEST(FolderListsTest, FoldersOfAnyNameAreListedByTheirNameAndOpened) {
  qm::test::TempHome home;
  const std::filesystem::path music = home.Root() / "Music";
  for (const wchar_t* name : {L"Œuvres", L"Песни", L"张伟的歌"})
    std::filesystem::create_directories(music / name);
  HWND drives = CreateWindowExW(0, L"COMBOBOX", L"", CBS_DROPDOWNLIST, 0, 0, 100, 200, nullptr,
                                nullptr, nullptr, nullptr);
  HWND folders = CreateWindowExW(0, L"LISTBOX", L"", LBS_OWNERDRAWFIXED | LBS_NOTIFY, 0, 0, 100,
                                 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(drives, nullptr);
  ASSERT_NE(folders, nullptr);
  qm::saver::win32::FolderLists lists;
  lists.Attach(drives, folders);
  ASSERT_TRUE(lists.SetDirectory(qm::platform::NameOfPath(music)));

  // The subfolders follow the levels down to the current folder, "Music" the last of those.
  const int count = static_cast<int>(SendMessageW(folders, LB_GETCOUNT, 0, 0));
  std::vector<std::wstring> names;
  int musicItem = -1;
  for (int i = 0; i < count; ++i) {
    names.push_back(lists.ItemName(i));
    if (names.back() == L"Music") musicItem = i;
  }
  ASSERT_GE(musicItem, 0);
  const std::vector<std::wstring> below(names.begin() + musicItem + 1, names.end());
  EXPECT_EQ(below, (std::vector<std::wstring>{L"Œuvres", L"Песни", L"张伟的歌"}));

  ASSERT_TRUE(lists.ItemActivated(musicItem + 1));
  EXPECT_EQ(qm::platform::PathFromName(lists.Directory()), music / L"Œuvres");
  DestroyWindow(folders);
  DestroyWindow(drives);
}

class WrapTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_SWISS, L"Arial");
    old_ = SelectObject(dc_, font_);
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  int Width(const std::wstring& line) const {
    SIZE size{};
    GetTextExtentPoint32W(dc_, line.c_str(), static_cast<int>(line.size()), &size);
    return size.cx;
  }
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(WrapTextTest, LinesFitTheWidthAndKeepEveryWordInOrder) {
  const std::wstring text =
      L"Every photograph in this screensaver was taken by Elin Talvence. Businesses looking "
      L"for commissioned photographs are welcome to contact her through the photography page.";
  for (int width : {120, 200, 337}) {
    const std::vector<std::wstring> lines = qm::win32::WrapText(dc_, text, width);
    ASSERT_GT(lines.size(), 1u) << width;
    std::wstring joined;
    for (const std::wstring& line : lines) {
      EXPECT_LE(Width(line), width) << width;
      EXPECT_FALSE(line.empty());
      EXPECT_NE(line.front(), L' ') << "a line starts with the blank it was broken at";
      if (!joined.empty()) joined += L' ';
      joined += line;
    }
    EXPECT_EQ(joined, text) << width;
  }
}

TEST_F(WrapTextTest, AWordWiderThanTheLineIsBrokenAtTheEdgeAndANewlineBreaks) {
  const std::wstring word = L"Supercalifragilisticexpialidocious";
  const std::vector<std::wstring> lines = qm::win32::WrapText(dc_, word, 60);
  ASSERT_GT(lines.size(), 1u);
  std::wstring joined;
  for (const std::wstring& line : lines) {
    EXPECT_LE(Width(line), 60);
    joined += line;
  }
  EXPECT_EQ(joined, word);
  EXPECT_EQ(qm::win32::WrapText(dc_, L"one\ntwo", 400),
            (std::vector<std::wstring>{L"one", L"two"}));
}

}  // namespace
