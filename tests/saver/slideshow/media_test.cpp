// The show's media files in the private temporary folder: written whole and private, replacing
// whatever held the name (read-only files and symlinks included, without following them), only
// for the four media types; removed again by DeleteMedia; nothing left behind when writing fails.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/temp_dir.h"
#include "saver/settings/paths.h"
#include "saver/slideshow/media.h"
#include "tests/support/show_media.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;

using test::MediaFile;
using test::ShowFiles;

bool IsRegular(const fs::path& p) {
  return fs::is_regular_file(fs::symlink_status(p));
}
bool Present(const fs::path& p) {
  return fs::symlink_status(p).type() != fs::file_type::not_found;
}
unsigned Mode(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777u : 0u;
}

class MediaFiles : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path dir = GetTempDirectory();
  fs::path At(const std::string& name) const { return dir / name; }
  // Everything in the folder, by name.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(MediaFiles, FileNamesAreTheFixedOnes) {
  EXPECT_EQ(PictureFileName(1), "l3jvbfr9a1.jpg");
  EXPECT_EQ(PictureFileName(20), "l3jvbfr9a20.jpg");
  EXPECT_EQ(SongFileName(4), "b39fjxdaa4.mid");
  EXPECT_EQ(FlagsFileName(), "flags.bmp");
}

TEST_F(MediaFiles, ExtractMediaWritesTheShowAndDeleteMediaRemovesItAlone) {
  ASSERT_TRUE(dir.string().starts_with(home.Root().string())) << "the test's own private folder";
  test::WriteFile(At("jj11.bmp"), "the settings dialog's file");
  ASSERT_TRUE(ExtractMedia());
  for (const MediaFile& m : ShowFiles()) {
    SCOPED_TRACE(m.file);
    ASSERT_TRUE(IsRegular(At(m.file)));
    EXPECT_EQ(test::ReadFile(At(m.file)), test::ResourceBytes(m.name.c_str(), m.type.c_str()))
        << "written whole";
    EXPECT_EQ(Mode(At(m.file)), 0600u);
  }
  EXPECT_EQ(Listing().size(), 26u);
  ASSERT_TRUE(ExtractMedia()) << "every activation writes the files anew";
  DeleteMedia();
  EXPECT_EQ(Listing(), std::vector<std::string>{"jj11.bmp"});
  DeleteMedia();  // nothing there: no error
}

TEST_F(MediaFiles, ReplacesAReadOnlyLeftover) {
  test::WriteFile(At("flags.bmp"), "left over from a crashed show");
  fs::permissions(At("flags.bmp"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ExtractResourceToFile("FLAGS", At("flags.bmp").string(), "BMP");
  EXPECT_EQ(test::ReadFile(At("flags.bmp")), test::ResourceBytes("FLAGS", "BMP"));
  EXPECT_EQ(Mode(At("flags.bmp")), 0600u);
}

TEST_F(MediaFiles, ReplacesASymlinkWithoutWritingThroughIt) {
  const fs::path victim = home.Root() / "victim.txt",
                 nowhere = home.Root() / "created-through-link";
  test::WriteFile(victim, "must stay");
  fs::create_symlink(victim, At("flags.bmp"));
  fs::create_symlink(nowhere, At(SongFileName(1)));  // dangling
  ExtractResourceToFile("FLAGS", At("flags.bmp").string(), "BMP");
  ExtractResourceToFile("SONG1", At(SongFileName(1)).string(), "MID");
  EXPECT_EQ(test::ReadFile(victim), "must stay");
  EXPECT_FALSE(Present(nowhere));
  EXPECT_TRUE(IsRegular(At("flags.bmp")));
  EXPECT_EQ(test::ReadFile(At("flags.bmp")), test::ResourceBytes("FLAGS", "BMP"));
  EXPECT_EQ(test::ReadFile(At(SongFileName(1))), test::ResourceBytes("SONG1", "MID"));
}

TEST_F(MediaFiles, WritesNothingForAMissingResourceOrAnotherType) {
  struct Case {
    const char* name;
    const char* type;
  };
  // The look-up ignores letter case, the type filter does not: "jpg" finds IMAGE1 but is not
  // one of the four types that are written; NOTE is a resource of type TXT.
  const Case cases[] = {{"NOSUCH", "BMP"}, {"IMAGE21", "JPG"}, {"IMAGE1", "BMP"},
                        {"NOTE", "TXT"},   {"IMAGE1", "jpg"},  {"FLAGS", "Bmp"}};
  ASSERT_NE(platform::FindResource("NOTE", "TXT"), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.type);
    test::WriteFile(At("target"), "an older file of that name");
    ASSERT_NO_THROW(ExtractResourceToFile(c.name, At("target").string(), c.type));
    EXPECT_FALSE(Present(At("target"))) << "deleted, and nothing written";
  }
  ExtractResourceToFile("image1", At("target").string(), "JPG");
  EXPECT_EQ(test::ReadFile(At("target")), test::ResourceBytes("IMAGE1", "JPG"))
      << "names compare without case";
}

TEST_F(MediaFiles, AFileThatCannotBeReplacedFailsTheShowCleanly) {
  // A folder standing where a picture goes can be neither deleted nor overwritten.
  fs::create_directory(At(PictureFileName(3)));
  EXPECT_THROW(ExtractResourceToFile("IMAGE3", At(PictureFileName(3)).string(), "JPG"),
               std::runtime_error);
  EXPECT_FALSE(ExtractMedia());
  EXPECT_EQ(Listing(), std::vector<std::string>{PictureFileName(3)})
      << "what was written is deleted again";
}

TEST_F(MediaFiles, DeleteMediaSkipsWhatItCannotDelete) {
  ASSERT_TRUE(ExtractMedia());
  fs::remove(At(PictureFileName(7)));
  fs::create_directories(At(PictureFileName(7)) / "inside");
  DeleteMedia();
  EXPECT_EQ(Listing(), std::vector<std::string>{PictureFileName(7)});
}

TEST_F(MediaFiles, NoWritableFolderMakesExtractMediaFail) {
  // With every candidate for the private folder a plain file, no folder can be made at all.
  const fs::path blocker = home.Root() / "not-a-folder";
  test::WriteFile(blocker, "");
  for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME", "HOME"})
    setenv(var, blocker.c_str(), 1);
  EXPECT_FALSE(ExtractMedia());
  DeleteMedia();
  for (const auto& e : fs::recursive_directory_iterator(home.Root())) {
    for (const MediaFile& m : ShowFiles())
      EXPECT_NE(e.path().filename().string(), m.file) << e.path();
  }
}

TEST_F(MediaFiles, ADiskFullHalfWayLeavesNothingBehind) {
  // In a child process whose files may not grow past 200 KB: the pictures fit, the flag strip
  // (over 500 KB) does not, so the failure comes after twenty files were written.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{200'000, 200'000};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(ExtractMedia() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "ExtractMedia must report the failure";
  EXPECT_TRUE(Listing().empty());
}

// The toolkit ends the program through exit() when its display connection breaks; the media the
// show had written must not outlive it. Only media still out are deleted then.
TEST_F(MediaFiles, AProgramThatExitsWithTheMediaOutDeletesThem) {
  for (const bool deletedBefore : {false, true}) {
    SCOPED_TRACE(deletedBefore);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!ExtractMedia()) _exit(2);
      if (deletedBefore) {
        DeleteMedia();
        test::WriteFile(At(FlagsFileName()), "written after the show ended");
      }
      std::exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(Listing(), deletedBefore ? std::vector<std::string>{FlagsFileName()}
                                       : std::vector<std::string>{});
    fs::remove(At(FlagsFileName()));
  }
}

// A show with a folder of its own (one of several under a screensaver daemon) leaves neither its
// files nor the folder.
TEST_F(MediaFiles, AShowsOwnFolderGoesWithItsMedia) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string own = platform::UseProcessTempSubfolder();
    if (own.empty() || GetTempDirectory() != own ||
        fs::path(own).parent_path().parent_path() != dir.parent_path())
      _exit(2);
    if (!ExtractMedia() || !fs::exists(own + PictureFileName(1))) _exit(3);
    DeleteMedia();
    if (fs::exists(own)) _exit(4);
    if (!ExtractMedia() || !fs::exists(own + PictureFileName(1))) _exit(5);  // made anew
    std::exit(0);                                                            // the media still out
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Listing().empty());
}

}  // namespace
}  // namespace qm::saver
