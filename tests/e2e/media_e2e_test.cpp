// The show's media on the real binary under Xvfb: the 25 files are in the private temporary
// folder, byte for byte the embedded resources, while the show runs, and none is left once it has
// ended by a key or by SIGTERM; when they cannot be written the program ends at once, without a
// window and without leaving anything.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "tests/e2e/harness.h"

namespace qm::e2e {
namespace {

namespace fs = std::filesystem;

struct MediaFile {
  std::string file, name, type;
};

std::vector<MediaFile> ShowFiles() {
  std::vector<MediaFile> files;
  for (int n = 1; n <= 20; ++n)
    files.push_back({"l3jvbfr9a" + std::to_string(n) + ".jpg", "IMAGE" + std::to_string(n), "JPG"});
  files.push_back({"flags.bmp", "FLAGS", "BMP"});
  for (int n = 1; n <= 4; ++n)
    files.push_back({"b39fjxdaa" + std::to_string(n) + ".mid", "SONG" + std::to_string(n), "MID"});
  return files;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShowMedia : public ::testing::Test {
 protected:
  void SetUp() override { x_ = XServer::Start({.width = 1024, .height = 768, .depth = 24}); }

  std::unique_ptr<Process> Start(std::vector<std::string> extraEnvironment = {}) {
    return Process::Start(QM_QUILLMOOR, {"/s"}, home_.Environment(*x_, std::move(extraEnvironment)),
                          home_.Logs());
  }

  // The private temporary folder of the sandbox ($XDG_RUNTIME_DIR/quillmoor).
  fs::path TempFolder() const { return home_.RuntimeDir() / "quillmoor"; }

  // Files of the show anywhere in the sandbox.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(home_.Root(), ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      for (const MediaFile& m : ShowFiles())
        if (it->path().filename() == m.file) found.push_back(it->path().string());
    }
    return found;
  }

  // Waits for the full-screen window, then for all 25 files with their whole content.
  ::testing::AssertionResult WaitForMedia(Process& p) {
    if (!WaitForWindow(*x_, AllOf({OfProcess(p.Pid()), CoveringScreen(*x_)}), 30s))
      return ::testing::AssertionFailure() << "no full-screen window; stderr:\n" << p.Stderr();
    for (const MediaFile& m : ShowFiles()) {
      const platform::Resource* r = platform::FindResource(m.name, m.type);
      if (r == nullptr) return ::testing::AssertionFailure() << "no resource " << m.name;
      const std::string expected(reinterpret_cast<const char*>(r->bytes.data()), r->bytes.size());
      if (!WaitUntil([&] { return Slurp(TempFolder() / m.file) == expected; }, 10s))
        return ::testing::AssertionFailure() << m.file << " is not the resource " << m.name;
    }
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<XServer> x_;
  Sandbox home_;
};

TEST_F(ShowMedia, AreThereDuringTheShowAndGoneAfterAKey) {
  auto p = Start();
  ASSERT_TRUE(WaitForMedia(*p));
  // The grab must be held before the key can reach the show.
  ASSERT_TRUE(WaitUntil([&] { return KeyboardGrabbedByOther(*x_); }, 10s));
  Key(*x_, "Escape");
  EXPECT_EQ(p->WaitExit(10s), 0) << p->Stderr();
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(ShowMedia, AreGoneAfterSigterm) {
  auto p = Start();
  ASSERT_TRUE(WaitForMedia(*p));
  p->Signal(SIGTERM);
  EXPECT_EQ(p->WaitExit(10s), 0) << p->Stderr();
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(ShowMedia, ThatCannotBeWrittenEndTheProgramAtOnceLeavingNothing) {
  // Every candidate for the private temporary folder is a plain file: no folder can be made, so
  // the first medium already cannot be written.
  const fs::path blocker = home_.Root() / "not-a-folder";
  std::ofstream(blocker).put('x');
  auto p = Start({"XDG_RUNTIME_DIR=" + blocker.string(), "TMPDIR=" + blocker.string(),
                  "XDG_CACHE_HOME=" + blocker.string()});
  const auto code = p->WaitExit(20s);
  ASSERT_TRUE(code.has_value()) << "the program must end by itself; stderr:\n" << p->Stderr();
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  EXPECT_FALSE(WaitForWindow(*x_, OfProcess(p->Pid()), 0ms).has_value());
}

}  // namespace
}  // namespace qm::e2e
