// The flag animation against the slide cycle on a fake clock: the frames that reach the slot of
// the visible picture, when they come, and what stays untouched.
#include "saver/slideshow/flag.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/random.h"
#include "saver/settings/settings.h"
#include "tests/saver/slideshow/scripted_transitions.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

using platform::Pixel;
using platform::Rect;

constexpr Pixel kBackground = 0x123456;
constexpr Pixel kStripEdge = 0xFFFFFF;      // last column and row of every frame: never shown
constexpr Rect kSlot{804, 618, 1004, 734};  // the slot on a 1024 x 768 screen

Pixel FrameColour(int f) {
  return 0xAA0000u | static_cast<Pixel>(f);
}

// The frame whose colour fills the whole slot, or 0 when the slot is not one frame's colour
// (an edge pixel, a mixture, the background).
int FrameInSlot(const platform::Surface& image) {
  const Pixel first = image.At(kSlot.Left, kSlot.Top);
  for (int y = kSlot.Top; y < kSlot.Bottom; ++y) {
    for (int x = kSlot.Left; x < kSlot.Right; ++x) {
      if (image.At(x, y) != first) return 0;
    }
  }
  for (int f = 1; f <= 8; ++f) {
    if (first == FrameColour(f)) return f;
  }
  return 0;
}

bool BorderUntouched(const platform::Surface& image) {
  for (int x = kSlot.Left - 1; x <= kSlot.Right; ++x) {
    if (image.At(x, kSlot.Top - 1) != kBackground || image.At(x, kSlot.Bottom) != kBackground)
      return false;
  }
  for (int y = kSlot.Top - 1; y <= kSlot.Bottom; ++y) {
    if (image.At(kSlot.Left - 1, y) != kBackground || image.At(kSlot.Right, y) != kBackground)
      return false;
  }
  return true;
}

struct FlagTick {
  bool pause_pending;
  int frame_before;
  int frame_after;
  bool damaged;
  int frame_in_slot;
};

class FlagTest : public ::testing::Test {
 protected:
  FlagTest() {
    settings.ShowPictures = std::string(20, '1');
    settings.WaitBetweenFrames = 2;
    settings.ShowFlag = true;
    engine.surfaces.Image1.Resize(1024, 768, kBackground);
    engine.surfaces.flags.Resize(1600, 116);
    for (int f = 1; f <= 8; ++f) {
      const int left = 200 * (f - 1);
      engine.surfaces.flags.Fill({left, 0, left + 200, 116}, FrameColour(f));
      engine.surfaces.flags.Fill({left + 199, 0, left + 200, 116}, kStripEdge);
    }
    engine.surfaces.flags.Fill({0, 115, 1600, 116}, kStripEdge);
    engine.state.FlagX = kSlot.Left;
    engine.state.FlagY = kSlot.Top;
  }

  void StartShow(SlideCycle::FolderPictures folder = {}) {
    cycle = std::make_unique<SlideCycle>(
        engine, [] {}, script.Make(clock, timer1));
    if (folder) cycle->UseFolderPictures(std::move(folder));
    flag = std::make_unique<FlagAnimation>(engine, *cycle);
    timer1.SetOnTimer([this] { cycle->Timer1Timer(); });
    flagTimer.SetOnTimer([this] {
      engine.damage.Clear();
      FlagTick t{cycle->PausePending, flag->FlagFrame, 0, false, 0};
      flag->flagTimerTimer();
      t.frame_after = flag->FlagFrame;
      t.damaged = !engine.damage.Empty();
      t.frame_in_slot = FrameInSlot(engine.surfaces.Image1);
      if (t.damaged) {
        EXPECT_EQ(engine.damage.Rects().size(), 1u);
        EXPECT_EQ(engine.damage.Rects()[0], kSlot);
      }
      ticks.push_back(t);
    });
    timer1.SetInterval(250);
    timer1.SetEnabled(true);
    flagTimer.SetEnabled(true);
    cycle->ResetForShow();
    cycle->RestartPictureScan();
    flag->ResetForShow();
    cycle->AdvanceSlideCycle();
  }

  test::TempHome home;
  SaverSettings settings;
  platform::SeededRandom random;
  test::FakeClock clock;
  test::FakeTimer timer1{clock};
  test::FakeTimer flagTimer{clock, {}, 150};
  transition::Engine engine{settings, random, timer1};
  test::Script script;
  std::unique_ptr<SlideCycle> cycle;
  std::unique_ptr<FlagAnimation> flag;
  std::vector<FlagTick> ticks;
};

TEST_F(FlagTest, FramesRunOneToEightAcrossPausesAndRestDuringTransitions) {
  // Transitions of 10 steps at 40 ms (400 ms), so that flag ticks fall into them too.
  script.steps = 10;
  StartShow();
  clock.Advance(9400);  // four transitions, three pauses and most of a fourth

  int expected = 0;
  int draws = 0;
  int draws_while_transition = 0;
  for (const FlagTick& t : ticks) {
    if (t.pause_pending) {
      expected = expected % 8 + 1;
      EXPECT_EQ(t.frame_after, expected);
      EXPECT_TRUE(t.damaged);
      EXPECT_EQ(t.frame_in_slot, expected) << "frame " << expected << " not drawn whole";
      ++draws;
    } else {
      EXPECT_EQ(t.frame_after, t.frame_before);
      EXPECT_FALSE(t.damaged);
      ++draws_while_transition;
    }
  }
  EXPECT_GE(draws, 3 * 13);  // thirteen or fourteen frames in each pause of 2 s
  EXPECT_GE(draws_while_transition, 4);
  EXPECT_EQ(script.Starts(), 4);
  EXPECT_TRUE(BorderUntouched(engine.surfaces.Image1));
}

TEST_F(FlagTest, NothingBeforeTheFirstPauseThenFrameOne) {
  script.steps = 10;
  StartShow();
  clock.Advance(399);  // the first transition runs until 400 ms
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(flag->FlagFrame, 0);
  EXPECT_EQ(FrameInSlot(engine.surfaces.Image1), 0);
  const std::size_t before = ticks.size();
  clock.Advance(150);
  ASSERT_EQ(ticks.size(), before + 1);
  EXPECT_EQ(flag->FlagFrame, 1);
  EXPECT_EQ(FrameInSlot(engine.surfaces.Image1), 1);
}

// Until the first picture of the user's folder is ready the cycle waits as in a pause, on a black
// screen that has no flag slot yet: no flag is drawn (the slot would be at 0, 0, which only the
// composing of a picture moves). With the picture, the flag comes in its slot.
TEST_F(FlagTest, NoFlagWhileTheFirstPictureOfAFolderIsPrepared) {
  engine.state.FlagX = 0;
  engine.state.FlagY = 0;
  bool ready = false;
  StartShow([&](platform::Surface&) {
    if (!ready) return FolderFrame::kNotReady;
    engine.state.FlagX = kSlot.Left;  // as composing the frame sets them
    engine.state.FlagY = kSlot.Top;
    return FolderFrame::kTaken;
  });
  clock.Advance(3000);
  ASSERT_GE(ticks.size(), 19u);
  for (const FlagTick& t : ticks) ASSERT_FALSE(t.damaged) << "a flag on the black screen";
  EXPECT_EQ(flag->FlagFrame, 0);
  EXPECT_EQ(engine.surfaces.Image1.At(0, 0), kBackground);

  ready = true;
  clock.Advance(25 + 3 * 40 + 1000);  // the frame taken, its transition, half its pause
  EXPECT_GE(flag->FlagFrame, 6);
  EXPECT_EQ(FrameInSlot(engine.surfaces.Image1), flag->FlagFrame);
  EXPECT_EQ(engine.surfaces.Image1.At(0, 0), kBackground);
}

TEST_F(FlagTest, AFiveSecondPauseShowsAboutThirtyThreeFrames) {
  settings.WaitBetweenFrames = 5;
  StartShow();
  clock.Advance(120 + 5000);  // the first transition and its pause
  int draws = 0;
  for (const FlagTick& t : ticks) draws += t.damaged ? 1 : 0;
  EXPECT_NEAR(draws, 33, 1);
}

TEST_F(FlagTest, ShowFlagClearDrawsNothing) {
  settings.ShowFlag = false;
  StartShow();
  clock.Advance(3 * 2120);
  ASSERT_GE(ticks.size(), 30u);
  for (const FlagTick& t : ticks) {
    EXPECT_FALSE(t.damaged);
    EXPECT_EQ(t.frame_after, 0);
  }
  for (int y = 0; y < 768; y += 7) {
    for (int x = 0; x < 1024; x += 7) ASSERT_EQ(engine.surfaces.Image1.At(x, y), kBackground);
  }
}

}  // namespace
}  // namespace qm::saver
