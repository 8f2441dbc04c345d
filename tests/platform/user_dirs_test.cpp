// The user's folders on Linux: a typed "~", "$HOME" or "${HOME}" at the start of a folder, the
// Pictures folder from the user's "user-dirs.dirs" or the environment, and the kernel's folders
// that a walk of the user's files never enters.
#include "platform/user_dirs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_home.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

TEST(UserDirs, ATypedHomeAtTheStartIsExpandedAndNothingElse) {
  test::TempHome home;
  const std::string me = UserFolder();
  const std::pair<const char*, std::string> cases[] = {
      {"~", me},
      {"~/Photos", me + "/Photos"},
      {"$HOME", me},
      {"$HOME/Photos/2024", me + "/Photos/2024"},
      {"${HOME}/Photos", me + "/Photos"},
      {"~other/Photos", "~other/Photos"},
      {"$HOMEWORK/x", "$HOMEWORK/x"},
      {"/srv/~/x", "/srv/~/x"},
      {"Photos~", "Photos~"},
      {"", ""},
  };
  for (const auto& [typed, expanded] : cases) EXPECT_EQ(ExpandUserFolder(typed), expanded) << typed;
}

TEST(UserDirs, ThePicturesFolderIsTheUsersOwnWhereItExists) {
  test::TempHome home;
  const fs::path h = UserFolder();
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(PicturesFolder(), h.string()) << "none there yet: the home";
  fs::create_directories(h / "Pictures");
  EXPECT_EQ(PicturesFolder(), (h / "Pictures").string());
  fs::create_directories(home.Root() / "elsewhere");
  setenv("XDG_PICTURES_DIR", (home.Root() / "elsewhere").c_str(), 1);
  EXPECT_EQ(PicturesFolder(), (home.Root() / "elsewhere").string());
  // The user's "user-dirs.dirs", as xdg-user-dirs writes it, comes first.
  fs::create_directories(h / "Bilder");
  test::WriteFile(home.ConfigHome() / "user-dirs.dirs",
                  "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(PicturesFolder(), (h / "Bilder").string());
  test::WriteFile(home.ConfigHome() / "user-dirs.dirs",
                  "XDG_PICTURES_DIR=\"" + (home.Root() / "elsewhere").string() + "\"\n");
  EXPECT_EQ(PicturesFolder(), (home.Root() / "elsewhere").string());
  // One that does not exist is passed over.
  test::WriteFile(home.ConfigHome() / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Gone\"\n");
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(PicturesFolder(), (h / "Pictures").string());
}

TEST(UserDirs, TheKernelsFoldersAreTheSystems) {
  for (const char* system : {"/proc", "/proc/self", "/sys", "/sys/kernel", "/dev", "/dev/shm"})
    EXPECT_TRUE(IsSystemFolder(system)) << system;
  for (const char* mine : {"/", "/home", "/tmp", "/devices", "/process", "/usr/share"})
    EXPECT_FALSE(IsSystemFolder(mine)) << mine;
}

}  // namespace
}  // namespace qm::platform
