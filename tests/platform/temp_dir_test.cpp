#include "platform/linux/xdg/private_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/support/temp_home.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}

class TempDirTest : public ::testing::Test {
 protected:
  fs::path Runtime() const { return home_.RuntimeDir() / "quillmoor"; }
  fs::path Tmp() const { return home_.Root() / "tmp" / ("quillmoor-" + std::to_string(getuid())); }
  fs::path Cache() const { return home_.Root() / "cache" / "quillmoor" / "tmp"; }

  qm::test::TempHome home_;
};

TEST_F(TempDirTest, MadePrivateInTheRuntimeFolder) {
  EXPECT_EQ(PrivateTempDirectory(), Runtime().string() + "/");
  EXPECT_EQ(ModeOf(Runtime()), S_IFDIR | 0700);
  EXPECT_EQ(PrivateTempDirectory(), Runtime().string() + "/");  // found again as it is
}

TEST_F(TempDirTest, WithoutAUsableRuntimeVariableUsesTmpdir) {
  for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run"}) {
    SCOPED_TRACE(runtime ? runtime : "(unset)");
    if (runtime)
      setenv("XDG_RUNTIME_DIR", runtime, 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(PrivateTempDirectory(), Tmp().string() + "/");
    EXPECT_EQ(ModeOf(Tmp()), S_IFDIR | 0700);
  }
}

TEST_F(TempDirTest, RefusesAFolderThatIsNotPrivate) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
    bool needsRoot;
  };
  const Case cases[] = {
      {"a symlink to a private folder",
       [this](const fs::path& p) {
         fs::create_directory(home_.Root() / "elsewhere");
         fs::permissions(home_.Root() / "elsewhere", fs::perms::owner_all);
         fs::create_directory_symlink(home_.Root() / "elsewhere", p);
       },
       false},
      {"a world-writable folder",
       [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms::all);
       },
       false},
      {"a folder others can read",
       [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
       },
       false},
      {"a folder of another user",
       [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms::owner_all);
         if (chown(p.c_str(), 65534, 65534) != 0) throw std::runtime_error("chown");
       },
       true},
      {"a file", [](const fs::path& p) { qm::test::WriteFile(p, "x"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) continue;  // only root can give a folder away
    fs::remove_all(Runtime());
    fs::remove_all(Tmp());
    c.plant(Runtime());
    mode_t planted = ModeOf(Runtime());
    testing::internal::CaptureStderr();
    std::string dir = PrivateTempDirectory();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dir, Tmp().string() + "/");
    EXPECT_EQ(ModeOf(Runtime()), planted) << "the planted folder was changed";

    // The same thing in place of the second candidate leaves only the cache fallback.
    fs::remove_all(Tmp());
    c.plant(Tmp());
    testing::internal::CaptureStderr();
    EXPECT_EQ(PrivateTempDirectory(), "");
    testing::internal::GetCapturedStderr();
  }
}

TEST_F(TempDirTest, CacheFallbackIsPrivate) {
  EXPECT_EQ(PrivateCacheDirectory(), Cache().string() + "/");
  EXPECT_EQ(ModeOf(Cache()), S_IFDIR | 0700);
  EXPECT_EQ(ModeOf(Cache().parent_path()), S_IFDIR | 0700);

  fs::remove_all(Cache());
  fs::create_directory_symlink(home_.Root() / "tmp", Cache());
  testing::internal::CaptureStderr();
  EXPECT_EQ(PrivateCacheDirectory(), "");
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace qm::platform
