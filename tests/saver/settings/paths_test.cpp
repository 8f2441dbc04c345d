#include "saver/settings/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

TEST(PathsTest, AddTrailingBackslashAppendsTheSeparatorOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "/"},
      {"/", "/"},
      {"/srv/midi", "/srv/midi/"},
      {"/srv/midi/", "/srv/midi/"},
      {"rel", "rel/"},
      {"c:\\kqmusic", "c:\\kqmusic/"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(AddTrailingBackslash(in), out) << in;
}

TEST(PathsTest, TempDirectoryFallsBackToThePrivateCacheFolder) {
  qm::test::TempHome home;
  EXPECT_EQ(GetTempDirectory(), (home.RuntimeDir() / "quillmoor").string() + "/");

  // Neither the runtime folder nor TMPDIR gives a private folder.
  setenv("XDG_RUNTIME_DIR", (home.Root() / "missing").c_str(), 1);
  std::filesystem::create_directory_symlink(
      home.Root(), home.Root() / "tmp" / ("quillmoor-" + std::to_string(getuid())));
  testing::internal::CaptureStderr();
  EXPECT_EQ(GetTempDirectory(), (home.Root() / "cache" / "quillmoor" / "tmp").string() + "/");

  // Not even the cache folder: a folder where no file can be made, never the root or a shared one.
  std::filesystem::remove_all(home.Root() / "cache");
  qm::test::WriteFile(home.Root() / "cache", "a file where the cache folder should be");
  std::string dir = GetTempDirectory();
  testing::internal::GetCapturedStderr();
  EXPECT_NE(dir, "/");
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_FALSE(std::ofstream(dir + "probe").is_open()) << dir;
}

}  // namespace
}  // namespace qm::saver
