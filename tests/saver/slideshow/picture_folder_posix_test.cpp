// FindPictureFiles on a folder that cannot be read, which takes POSIX permissions and, for root,
// a child process: the folder is passed over, the rest found.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "saver/slideshow/picture_folder.h"
#include "tests/support/files.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;

// Permissions do not stop root, so as root the search runs in a child process as "nobody".
TEST(PictureFolderPermissions, PassesOverAFolderItCannotRead) {
  test::TempHome home;
  const fs::path root = home.Root() / "Pictures";
  const auto Touch = [&](const fs::path& relative) { test::WriteFile(root / relative, "x"); };
  const auto Relative = [&](const std::vector<fs::path>& files) {
    std::vector<std::string> out;
    for (const fs::path& f : files) out.push_back(f.lexically_relative(root).string());
    return out;
  };
  Touch("open/a.jpg");
  Touch("closed/b.jpg");
  Touch("z.jpg");
  for (const fs::path& p : {home.Root(), root, root / "open"})
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(root / "closed", fs::perms::none);
  const std::vector<std::string> expected{"open/a.jpg", "z.jpg"};
  if (geteuid() != 0) {
    EXPECT_EQ(Relative(FindPictureFiles(root)), expected);
  } else {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      _exit(Relative(FindPictureFiles(root)) == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: other files found, 2: cannot become nobody";
  }
  fs::permissions(root / "closed", fs::perms::owner_all);
}

}  // namespace
}  // namespace qm::saver
