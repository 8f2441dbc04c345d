// WriteFileAtomically on both platforms: the old file replaced whole, nothing left beside it, a
// refusal that changes nothing, and the fixed temporary name of the key store's locked writes.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

class WriteFileAtomicallyTest : public ::testing::TestWithParam<ReplacedMode> {
 protected:
  void TearDown() override { test::RemoveTree(dir_); }

  // The names in the test's folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  const fs::path dir_ = test::MakePrivateFolder("qm-files-");
  const fs::path file_ = dir_ / "store.txt";
};

TEST_P(WriteFileAtomicallyTest, ReplacesTheWholeFileAndLeavesNothingBeside) {
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file_, "a first and longer content\r\n", &error, GetParam()))
      << error;
  EXPECT_EQ(test::ReadFile(file_), "a first and longer content\r\n");
  ASSERT_TRUE(WriteFileAtomically(file_, "short", &error, GetParam())) << error;
  EXPECT_EQ(test::ReadFile(file_), "short");
  ASSERT_TRUE(WriteFileAtomically(file_, "", &error, GetParam())) << error;
  EXPECT_TRUE(fs::exists(file_));
  EXPECT_EQ(test::ReadFile(file_), "");
  EXPECT_EQ(Names(), std::vector<std::string>{"store.txt"});
}

TEST_P(WriteFileAtomicallyTest, RefusesAFolderOrAMissingFolderAndChangesNothing) {
  fs::create_directory(file_);
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(file_, "text", &error, GetParam()));
  EXPECT_NE(error.find("store.txt"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(file_));
  EXPECT_EQ(Names(), std::vector<std::string>{"store.txt"});

  error.clear();
  EXPECT_FALSE(WriteFileAtomically(dir_ / "missing" / "store.txt", "text", &error, GetParam()));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

INSTANTIATE_TEST_SUITE_P(Modes, WriteFileAtomicallyTest,
                         ::testing::Values(ReplacedMode::kKeepExisting,
                                           ReplacedMode::kLockedPrivate),
                         [](const ::testing::TestParamInfo<ReplacedMode>& mode) {
                           return mode.param == ReplacedMode::kKeepExisting ? "KeepExisting"
                                                                            : "LockedPrivate";
                         });

TEST(WriteFileAtomicallyLocked, ReplacesWhatAKilledWriterLeftUnderTheFixedName) {
  const fs::path dir = test::MakePrivateFolder("qm-files-");
  const fs::path file = dir / "user.reg";
  test::WriteFile(file, "old");
  test::WriteFile(dir / "user.reg.tmp", "half a write of a killed writer");
  std::string error;
  EXPECT_TRUE(WriteFileAtomically(file, "new", &error, ReplacedMode::kLockedPrivate)) << error;
  EXPECT_EQ(test::ReadFile(file), "new");
  EXPECT_FALSE(fs::exists(dir / "user.reg.tmp"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  test::RemoveTree(dir);
}

// Only a regular file within the size is read, and of it no more than asked for; its size is
// the one it had when opened. (A FIFO in a file's place: song_fifo_test.cpp.)
TEST(ReadRegularFile, ReadsTheStartOfARegularFileWithinTheSizeOnly) {
  const fs::path dir = test::MakePrivateFolder("qm-read-");
  test::WriteFile(dir / "ten", "0123456789");
  fs::create_directory(dir / "folder");
  const std::string ten = (dir / "ten").string();
  const struct {
    const char* what;
    std::string path;
    std::uintmax_t maxSize;
    std::size_t readAtMost;
    std::optional<std::string> bytes;  // nullopt: nothing read
  } cases[] = {
      {"whole", ten, 10, 100, "0123456789"},
      {"its start", ten, 10, 4, "0123"},
      {"larger than the size", ten, 9, 100, std::nullopt},
      {"a folder", (dir / "folder").string(), 100, 100, std::nullopt},
      {"missing", (dir / "missing").string(), 100, 100, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<FileStart> got = ReadRegularFile(c.path, c.maxSize, c.readAtMost);
    ASSERT_EQ(got.has_value(), c.bytes.has_value());
    if (!got) continue;
    EXPECT_EQ(got->bytes, *c.bytes);
    EXPECT_EQ(got->size, 10u);
  }
  test::RemoveTree(dir);
}

}  // namespace
}  // namespace qm::platform
