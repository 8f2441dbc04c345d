// The preview animation on a scripted window (order, timing in passes, ends) and the thumbnail's
// way through the temporary file. The real X window is tested end to end (tests/e2e).
#include "saver/preview/preview.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/bmp.h"
#include "platform/resources.h"
#include "saver/settings/paths.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

using State = PreviewTarget::State;

// A window whose state follows a script of check numbers: it is not viewable before check
// `appearAt`, viewable from there up to check `hideAt` (exclusive), and then `after`.
class ScriptedTarget : public PreviewTarget {
 public:
  int appearAt = 1;
  int hideAt = 1 << 30;
  State before = State::kNotViewable;
  State after = State::kNotViewable;

  struct Drawn {
    int thumbnail;
    int atCheck;
    int atSleep;
  };
  std::vector<Drawn> drawn;
  int checks = 0;
  int sleeps = 0;
  int processed = 0;

  State Check() override {
    ++checks;
    if (checks < appearAt) return before;
    return checks < hideAt ? State::kViewable : after;
  }
  void Draw(const platform::Surface& t) override {
    drawn.push_back({static_cast<int>(t.At(0, 0)), checks, sleeps});
  }
  void ProcessEvents() override { ++processed; }

  void Run() {
    RunPreviewAnimation(
        *this, [](int n) { return platform::Surface(1, 1, static_cast<platform::Pixel>(n)); },
        [this] { ++sleeps; });
  }
};

TEST(PreviewAnimationTest, ThumbnailsInOrderEveryTwoHundredPassesAndRoundAgain) {
  ScriptedTarget t;
  t.hideAt = 1 + 22 * kPassesPerThumbnail + 50;
  t.Run();

  ASSERT_EQ(t.drawn.size(), 23u);
  for (std::size_t i = 0; i < t.drawn.size(); ++i)
    EXPECT_EQ(t.drawn[i].thumbnail, static_cast<int>(i % 20) + 1) << "draw " << i;
  // The first one as soon as the window is viewable, without a pause.
  EXPECT_EQ(t.drawn[0].atCheck, 1);
  EXPECT_EQ(t.drawn[0].atSleep, 0);
  for (std::size_t i = 1; i < t.drawn.size(); ++i) {
    EXPECT_EQ(t.drawn[i].atCheck - t.drawn[i - 1].atCheck, kPassesPerThumbnail) << "draw " << i;
    EXPECT_GE(t.drawn[i].atSleep - t.drawn[i - 1].atSleep, kPassesPerThumbnail - 1) << "draw " << i;
  }
  // Every pass sleeps once and then processes events.
  EXPECT_EQ(t.processed, t.sleeps);
}

TEST(PreviewAnimationTest, HidingEndsItWithinOnePass) {
  for (State after : {State::kNotViewable, State::kGone}) {
    ScriptedTarget t;
    t.hideAt = 250;
    t.after = after;
    t.Run();
    EXPECT_EQ(t.checks, 250);  // the check that saw it hidden was the last
    EXPECT_EQ(t.sleeps, 248);
    ASSERT_EQ(t.drawn.size(), 2u);
    EXPECT_EQ(t.drawn[1].thumbnail, 2);
  }
}

TEST(PreviewAnimationTest, WaitsBoundedForTheWindowToAppear) {
  {
    ScriptedTarget late;  // appears after a few checks: thumbnail 1 at once
    late.appearAt = 4;
    late.hideAt = 10;
    late.Run();
    ASSERT_FALSE(late.drawn.empty());
    EXPECT_EQ(late.drawn[0].atCheck, 4);
    EXPECT_EQ(late.drawn[0].atSleep, 3);
  }
  {
    ScriptedTarget never;  // never viewable: gives up after the bound, nothing loaded or drawn
    never.appearAt = 1 << 30;
    never.Run();
    EXPECT_TRUE(never.drawn.empty());
    EXPECT_EQ(never.sleeps, kAppearChecks);
    EXPECT_EQ(never.checks, kAppearChecks + 1);
  }
  {
    ScriptedTarget gone;  // no such window: ends at once
    gone.appearAt = 1 << 30;
    gone.before = State::kGone;
    gone.Run();
    EXPECT_TRUE(gone.drawn.empty());
    EXPECT_EQ(gone.checks, 1);
    EXPECT_EQ(gone.sleeps, 0);
  }
}

// The thumbnail as the embedded resource decodes.
platform::Surface Resource(int n) {
  const platform::Resource* r = platform::FindResource("MINI" + std::to_string(n), "BMP");
  if (r == nullptr) throw std::runtime_error("no resource MINI" + std::to_string(n));
  platform::Surface s;
  platform::DecodeBmp(r->bytes, s);
  return s;
}

bool SamePixels(const platform::Surface& a, const platform::Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

class LoadThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override { original_ = std::filesystem::current_path(); }
  void TearDown() override { std::filesystem::current_path(original_); }
  std::filesystem::path TempFile() const {
    return std::filesystem::path(GetTempDirectory()) / kPreviewFileName;
  }
  test::TempHome home_;
  std::filesystem::path original_;
};

TEST_F(LoadThumbnailTest, LoadsThroughTheTemporaryFileAndDeletesIt) {
  // A leftover of the same name, even a read-only one, is replaced and then deleted.
  test::WriteFile(TempFile(), "not a bitmap");
  std::filesystem::permissions(TempFile(), std::filesystem::perms::owner_read);

  for (int n : {1, 2, 20}) {
    const platform::Surface t = LoadThumbnail(n);
    EXPECT_EQ(t.Width(), 153);
    EXPECT_EQ(t.Height(), 115);
    EXPECT_TRUE(SamePixels(t, Resource(n))) << "MINI" << n;
    EXPECT_FALSE(std::filesystem::exists(TempFile())) << "after MINI" << n;
  }
  // The temporary folder stays the current directory.
  EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()),
            std::filesystem::canonical(GetTempDirectory()));
}

TEST_F(LoadThumbnailTest, AFailureNamesTheFileAndLeavesNothingBehind) {
  // No such resource: nothing is written, so nothing can be loaded.
  try {
    LoadThumbnail(21);
    ADD_FAILURE() << "no error for a missing thumbnail";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(kPreviewFileName), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(TempFile()));
}

}  // namespace
}  // namespace qm::saver
