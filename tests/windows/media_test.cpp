// The show's media files on Windows, in the system's temporary folder: the resources of the
// executable written whole, a read-only leftover replaced (its attribute cleared first), only the
// four media types written, the files deleted again, and nothing left when writing fails; a show
// with a folder of its own leaves neither.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "saver/settings/paths.h"
#include "saver/slideshow/media.h"
#include "tests/support/show_media.h"
#include "tests/support/temp_home.h"
#include "tests/windows/child_process.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;

using test::MediaFile;
using test::ShowFiles;

bool ReadOnly(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

void MakeReadOnly(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
}

class WindowsMedia : public ::testing::Test {
 protected:
  test::TempHome home;
  std::string dir = GetTempDirectory();
  std::string At(const std::string& name) const { return dir + name; }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(WindowsMedia, ExtractMediaWritesTheShowAndDeleteMediaRemovesItAlone) {
  ASSERT_EQ(dir, (home.Root() / "tmp").string() + "\\") << "the system's folder, the test's own";
  test::WriteFile(At("jj11.bmp"), "the settings dialog's file");
  ASSERT_TRUE(ExtractMedia());
  for (const MediaFile& m : ShowFiles()) {
    SCOPED_TRACE(m.file);
    ASSERT_FALSE(test::ResourceBytes(m.name.c_str(), m.type.c_str()).empty())
        << "a resource of the program";
    EXPECT_EQ(test::ReadFile(At(m.file)), test::ResourceBytes(m.name.c_str(), m.type.c_str()));
    EXPECT_FALSE(ReadOnly(At(m.file)));
  }
  EXPECT_EQ(Listing().size(), 26u);
  ASSERT_TRUE(ExtractMedia()) << "every activation writes the files anew";
  DeleteMedia();
  EXPECT_EQ(Listing(), std::vector<std::string>{"jj11.bmp"});
  DeleteMedia();  // nothing there: no error
}

TEST_F(WindowsMedia, AReadOnlyLeftoverIsReplaced) {
  test::WriteFile(At("flags.bmp"), "left over from a crashed show");
  MakeReadOnly(At("flags.bmp"));
  ExtractResourceToFile("FLAGS", At("flags.bmp"), "BMP");
  EXPECT_EQ(test::ReadFile(At("flags.bmp")), test::ResourceBytes("FLAGS", "BMP"));
  EXPECT_FALSE(ReadOnly(At("flags.bmp")));
}

TEST_F(WindowsMedia, OnlyTheFourMediaTypesAreWritten) {
  struct Case {
    const char* name;
    const char* type;
  };
  const Case cases[] = {{"NOSUCH", "BMP"},
                        {"IMAGE21", "JPG"},
                        {"IMAGE1", "BMP"},
                        {"IMAGE1", "jpg"},
                        {"FLAGS", "Bmp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.type);
    test::WriteFile(At("target"), "an older file of that name");
    ASSERT_NO_THROW(ExtractResourceToFile(c.name, At("target"), c.type));
    EXPECT_FALSE(fs::exists(At("target"))) << "deleted, and nothing written";
  }
  ExtractResourceToFile("image1", At("target"), "JPG");
  EXPECT_EQ(test::ReadFile(At("target")), test::ResourceBytes("IMAGE1", "JPG"))
      << "names compare without case";
}

TEST_F(WindowsMedia, AFileThatCannotBeReplacedFailsTheShowCleanly) {
  // A folder standing where a picture goes can be neither deleted nor overwritten.
  fs::create_directory(At(PictureFileName(3)));
  EXPECT_THROW(ExtractResourceToFile("IMAGE3", At(PictureFileName(3)), "JPG"), std::runtime_error);
  EXPECT_FALSE(ExtractMedia());
  EXPECT_EQ(Listing(), std::vector<std::string>{PictureFileName(3)})
      << "what was written is deleted again";
}

TEST_F(WindowsMedia, DeleteMediaSkipsWhatTheSystemWillNotDelete) {
  ASSERT_TRUE(ExtractMedia());
  MakeReadOnly(At(PictureFileName(7)));  // DeleteFileA refuses read-only files
  DeleteMedia();
  EXPECT_EQ(Listing(), std::vector<std::string>{PictureFileName(7)});
  SetFileAttributesA(At(PictureFileName(7)).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsMedia, WithoutATemporaryFolderTheMediaGoToDriveCAndAreDeletedFromThere) {
  // A temporary folder the system cannot hand over (too long for the saver's buffer).
  const std::string longPath = "c:\\" + std::string(296, 'x');
  SetEnvironmentVariableA("TMP", longPath.c_str());
  SetEnvironmentVariableA("TEMP", longPath.c_str());
  ASSERT_EQ(GetTempDirectory(), "c:\\");
  ASSERT_TRUE(ExtractMedia());
  for (const MediaFile& m : ShowFiles()) EXPECT_TRUE(fs::exists("c:\\" + m.file)) << m.file;
  DeleteMedia();
  for (const MediaFile& m : ShowFiles()) EXPECT_FALSE(fs::exists("c:\\" + m.file)) << m.file;
}

// A show with a folder of its own (one of several under a screensaver daemon) leaves neither its
// files nor the folder, also when it ends with its media out; two such shows get two folders.
TEST_F(WindowsMedia, AShowsOwnFolderGoesWithItsMedia) {
  const std::string probe = test::ProgramFolder() + "own_folder_probe.exe";
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(test::RunProgram(probe, {}), std::optional<DWORD>(0))
        << "2 folder, 3 first media, 4 folder left, 5 second media";
    EXPECT_TRUE(Listing().empty());
  }
}

}  // namespace
}  // namespace qm::saver
