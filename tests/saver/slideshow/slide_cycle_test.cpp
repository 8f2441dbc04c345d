// The slide cycle on a fake clock, with scripted transitions whose length and interval the test
// chooses: picture order, the rhythm of transitions and pauses, the zero pause, the fatal path.
#include "saver/slideshow/slide_cycle.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/jpeg.h"
#include "platform/random.h"
#include "saver/settings/paths.h"
#include "saver/settings/settings.h"
#include "saver/slideshow/media.h"
#include "tests/saver/slideshow/scripted_transitions.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_jpeg.h"

namespace qm::saver {
namespace {

using test::Event;
using test::FakeClock;
using test::FakeTimer;
using test::Script;

class SlideCycleTest : public ::testing::Test {
 protected:
  SlideCycleTest() {
    settings.ShowPictures = std::string(20, '1');
    settings.TransEffects = std::string(30, '1');
    settings.WaitBetweenFrames = 5;
  }

  // The first activation of the window: Timer1 as designed (250 ms, on), the cycle reset and
  // the first transition started at once.
  void StartShow() {
    cycle = std::make_unique<SlideCycle>(
        engine, [this] { ++fatal; }, script.Make(clock, timer1));
    timer1.SetOnTimer([this] {
      if (cycle) cycle->Timer1Timer();
    });
    timer1.SetInterval(250);
    timer1.SetEnabled(true);
    cycle->ResetForShow();
    cycle->RestartPictureScan();
    cycle->AdvanceSlideCycle();
  }

  // Runs the clock until `starts` transitions have started (bounded).
  void RunUntilStarts(int starts) {
    for (int guard = 0; script.Starts() < starts && guard < 100000; ++guard) {
      ASSERT_TRUE(clock.RunNextTick()) << "the show stood still";
    }
    ASSERT_EQ(script.Starts(), starts);
  }

  test::TempHome home;
  SaverSettings settings;
  platform::SeededRandom random;
  FakeClock clock;
  FakeTimer timer1{clock};
  transition::Engine engine{settings, random, timer1};
  Script script;
  std::unique_ptr<SlideCycle> cycle;
  int fatal = 0;
};

struct OrderCase {
  const char* name;
  std::string show_pictures;
  std::vector<int> expected;
  friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

class PictureOrderTest : public SlideCycleTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(PictureOrderTest, FollowsShowPictures) {
  settings.ShowPictures = GetParam().show_pictures;
  StartShow();
  RunUntilStarts(static_cast<int>(GetParam().expected.size()));
  EXPECT_EQ(script.Pictures(), GetParam().expected);
  EXPECT_EQ(fatal, 0);
}

std::string Marked(std::initializer_list<int> pictures) {
  std::string s(20, '0');
  for (int p : pictures) s[static_cast<std::size_t>(p - 1)] = '1';
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, PictureOrderTest,
    ::testing::Values(OrderCase{"AllTwenty", std::string(20, '1'), {1,  2,  3,  4,  5,  6,  7,  8,
                                                                    9,  10, 11, 12, 13, 14, 15, 16,
                                                                    17, 18, 19, 20, 1,  2}},
                      OrderCase{"FiveAndNine", Marked({5, 9}), {5, 9, 5, 9, 5}},
                      OrderCase{"OnlySeven", Marked({7}), {7, 7, 7}},
                      OrderCase{"None", std::string(20, '0'), {1, 1, 1}},
                      OrderCase{"FourCharacters", "0001", {4, 4, 4}},
                      OrderCase{"OnlyTwenty", Marked({20}), {20, 20}},
                      // Characters after the twentieth are never looked at.
                      OrderCase{"OnlyBeyondTwenty", std::string(20, '0') + "1111", {1, 1}},
                      OrderCase{"Empty", "", {1, 1}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SlideCycleTest, FileNameIsThePictureInTheTemporaryFolder) {
  settings.ShowPictures = Marked({12});
  StartShow();
  ASSERT_EQ(script.files.size(), 1u);
  EXPECT_EQ(script.files[0], GetTempDirectory() + "l3jvbfr9a12.jpg");
}

TEST_F(SlideCycleTest, ANewActivationStartsAgainFromTheFirstShownPicture) {
  settings.ShowPictures = Marked({5, 9, 12});
  StartShow();
  RunUntilStarts(2);  // 5, 9
  cycle->RestartPictureScan();
  RunUntilStarts(3);
  EXPECT_EQ(script.Pictures(), (std::vector<int>{5, 9, 5}));
}

// Three steps of 40 ms, pauses of 5 s: the first step comes with the first tick after the show's
// activation; the pause runs from the tick of the last step to the tick that starts and steps the
// next transition.
TEST_F(SlideCycleTest, PausesWaitBetweenFramesSecondsBetweenTransitions) {
  StartShow();
  RunUntilStarts(3);
  const std::vector<Event> expected{{Event::kStart, 0, 0, 1},     {Event::kStep, 40, 1, 0},
                                    {Event::kStep, 80, 2, 0},     {Event::kStep, 120, 3, 0},
                                    {Event::kStart, 5120, 4, 2},  {Event::kStep, 5120, 4, 0},
                                    {Event::kStep, 5160, 5, 0},   {Event::kStep, 5200, 6, 0},
                                    {Event::kStart, 10200, 7, 3}, {Event::kStep, 10200, 7, 0}};
  EXPECT_EQ(script.events, expected);
}

TEST_F(SlideCycleTest, StateDuringPauseAndTransition) {
  StartShow();
  clock.Advance(50);  // one step done
  EXPECT_FALSE(cycle->PausePending);
  EXPECT_EQ(cycle->SlidePhase, 1);
  EXPECT_EQ(engine.state.ActiveEffect, 13);
  EXPECT_TRUE(engine.state.EffectRunning);
  EXPECT_EQ(timer1.Interval(), 40);

  clock.Advance(100);  // finished at 120, pausing
  EXPECT_TRUE(cycle->PausePending);
  EXPECT_EQ(cycle->SlidePhase, 2);
  EXPECT_EQ(cycle->PictureIndex, 1);
  EXPECT_EQ(engine.state.ActiveEffect, 0);
  EXPECT_FALSE(engine.state.EffectRunning);
  EXPECT_TRUE(timer1.Enabled());
  EXPECT_EQ(timer1.Interval(), 5000);
  EXPECT_EQ(timer1.Due(), 5120);

  // Nothing happens while a phase runs.
  cycle->AdvanceSlideCycle();
  EXPECT_EQ(cycle->SlidePhase, 2);
  EXPECT_EQ(timer1.Due(), 5120);
}

// A pause of 0 s ends at the timer's next turn: a tick of its own, at the same moment.
TEST_F(SlideCycleTest, ZeroPauseGoesOnAtTheNextTick) {
  settings.WaitBetweenFrames = 0;
  StartShow();
  RunUntilStarts(2);
  ASSERT_GE(script.events.size(), 6u);
  EXPECT_EQ(script.events[3], (Event{Event::kStep, 120, 3, 0}));
  EXPECT_EQ(script.events[4], (Event{Event::kStart, 120, 4, 2}));
  EXPECT_EQ(script.events[5], (Event{Event::kStep, 120, 4, 0}));
  EXPECT_EQ(timer1.Interval(), 40);
  // The show keeps going: a transition every 80 ms (its first step comes with its start).
  clock.Advance(15 * 80);
  EXPECT_EQ(script.Starts(), 2 + 15);
}

// A start that leaves no effect running (every effect disabled) goes straight on to the pause.
TEST_F(SlideCycleTest, AStartWithoutEffectGoesOnToThePause) {
  script.cut = true;
  StartShow();
  EXPECT_TRUE(cycle->PausePending);
  EXPECT_EQ(timer1.Interval(), 5000);
  RunUntilStarts(3);
  EXPECT_EQ(script.events, (std::vector<Event>{{Event::kStart, 0, 0, 1},
                                               {Event::kStart, 5000, 1, 2},
                                               {Event::kStart, 10000, 2, 3}}));
}

TEST_F(SlideCycleTest, AStartWithoutEffectAndZeroPauseNeverStandsStill) {
  script.cut = true;
  settings.WaitBetweenFrames = 0;
  StartShow();
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(clock.RunNextTick());
  EXPECT_EQ(script.Starts(), 26);
  EXPECT_EQ(script.Pictures()[20], 1);
  EXPECT_EQ(fatal, 0);
}

TEST_F(SlideCycleTest, AnUndecodablePictureEndsTheShowOnce) {
  script.failing = {3};
  StartShow();
  clock.Advance(60'000);
  EXPECT_EQ(fatal, 1);
  EXPECT_TRUE(cycle->Failed());
  EXPECT_FALSE(timer1.Enabled());
  EXPECT_EQ(script.Pictures(), (std::vector<int>{1, 2}));
  EXPECT_EQ(script.files.size(), 3u);

  // A stray tick or advance after the end does nothing.
  cycle->Timer1Timer();
  cycle->AdvanceSlideCycle();
  EXPECT_EQ(fatal, 1);
  EXPECT_EQ(script.files.size(), 3u);
}

TEST_F(SlideCycleTest, AnUndecodableFirstPictureEndsTheShowAtActivation) {
  script.failing = {1};
  StartShow();
  EXPECT_EQ(fatal, 1);
  EXPECT_FALSE(timer1.Enabled());
  clock.Advance(10'000);
  EXPECT_EQ(script.files.size(), 1u);
}

// The owner closes the show inside the report; the cycle touches nothing afterwards (ASan).
TEST_F(SlideCycleTest, TheFatalHandlerMayDestroyTheCycle) {
  script.failing = {2};
  cycle = std::make_unique<SlideCycle>(
      engine,
      [this] {
        ++fatal;
        cycle.reset();
      },
      script.Make(clock, timer1));
  timer1.SetOnTimer([this] {
    if (cycle) cycle->Timer1Timer();
  });
  timer1.SetInterval(250);
  timer1.SetEnabled(true);
  cycle->AdvanceSlideCycle();
  clock.Advance(30'000);
  EXPECT_EQ(fatal, 1);
  EXPECT_EQ(cycle, nullptr);
  EXPECT_FALSE(timer1.Enabled());
}

// The user's own pictures: answers scripted in order (then kTaken for good), each call's time
// kept; a frame taken is marked in the surface handed over, which must be the engine's copypic.
struct FolderScript {
  std::vector<FolderFrame> answers;
  std::vector<std::int64_t> asked;
  std::size_t next = 0;
  SlideCycle::FolderPictures Make(const FakeClock& clock, transition::Engine& engine) {
    return [this, &clock, &engine](platform::Surface& frame) {
      asked.push_back(clock.Now());
      const FolderFrame answer = next < answers.size() ? answers[next++] : FolderFrame::kTaken;
      if (answer == FolderFrame::kTaken) {
        EXPECT_EQ(&frame, &engine.surfaces.copypic);
        frame.Resize(4, 4, 0x00FF00);
      }
      return answer;
    };
  }
};

TEST_F(SlideCycleTest, FolderFramesNotReadyKeepThePauseAndAreAskedForAgainSoon) {
  FolderScript folder;
  folder.answers = {FolderFrame::kNotReady, FolderFrame::kTaken, FolderFrame::kNotReady,
                    FolderFrame::kNotReady, FolderFrame::kTaken};
  cycle = std::make_unique<SlideCycle>(
      engine, [this] { ++fatal; }, script.Make(clock, timer1));
  cycle->UseFolderPictures(folder.Make(clock, engine));
  timer1.SetOnTimer([this] { cycle->Timer1Timer(); });
  timer1.SetInterval(250);
  timer1.SetEnabled(true);
  cycle->ResetForShow();
  cycle->AdvanceSlideCycle();
  // Not ready at the activation: a short pause, then the frame, its first step at once.
  EXPECT_TRUE(cycle->PausePending);
  EXPECT_EQ(cycle->SlidePhase, 2);
  EXPECT_EQ(timer1.Interval(), SlideCycle::kFolderRetryInterval);
  RunUntilStarts(2);
  const int r = SlideCycle::kFolderRetryInterval;
  // Three steps 40 ms apart from the start, the 5 s pause, then two more retries before the
  // second frame.
  const std::int64_t pauseEnd = r + 80 + 5000;
  EXPECT_EQ(folder.asked,
            (std::vector<std::int64_t>{0, r, pauseEnd, pauseEnd + r, pauseEnd + 2 * r}));
  EXPECT_EQ(script.events[0], (Event{Event::kStart, r, 1, 0}));
  EXPECT_EQ(script.events[1], (Event{Event::kStep, r, 1, 0}));
  EXPECT_EQ(script.Pictures(), (std::vector<int>{0, 0}));
  EXPECT_TRUE(script.files.empty()) << "no embedded photograph was composed";
  EXPECT_EQ(engine.surfaces.copypic.At(0, 0), 0x00FF00u);
  EXPECT_EQ(fatal, 0);
}

TEST_F(SlideCycleTest, AFolderWithNothingToShowGivesWayToTheEmbeddedPhotographsForGood) {
  FolderScript folder;
  folder.answers = {FolderFrame::kTaken, FolderFrame::kNotReady, FolderFrame::kNone};
  cycle = std::make_unique<SlideCycle>(
      engine, [this] { ++fatal; }, script.Make(clock, timer1));
  cycle->UseFolderPictures(folder.Make(clock, engine));
  timer1.SetOnTimer([this] { cycle->Timer1Timer(); });
  timer1.SetInterval(250);
  timer1.SetEnabled(true);
  cycle->ResetForShow();
  cycle->AdvanceSlideCycle();
  RunUntilStarts(4);
  EXPECT_EQ(script.Pictures(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(folder.asked.size(), 3u);
  EXPECT_FALSE(cycle->ShowsFolderPictures());
  EXPECT_EQ(fatal, 0);
}

// The cycle on the real engine: pictures decoded from the temporary folder, revealed by one
// enabled effect to the last pixel, paused, and the show ended by a picture that is missing.
class SlideCycleOnTheEngineTest : public ::testing::Test {
 protected:
  SlideCycleOnTheEngineTest() {
    settings.ShowPictures = "111";
    settings.WaitBetweenFrames = 2;
    settings.TransEffects = std::string(30, '0');
    settings.TransEffects[12] = '1';  // "Wipe - Horizontal" only
    for (int n = 1; n <= 2; ++n) {
      test::WriteJpeg(GetTempDirectory() + "l3jvbfr9a" + std::to_string(n) + ".jpg", 1024, 768,
                      [n](int x, int y) {
                        return static_cast<platform::Pixel>((x * n) & 0xFF) << 16 |
                               static_cast<platform::Pixel>(y & 0xFF);
                      });
    }
    transition::ClearDisplay(engine, 1024, 768);
    timer1.SetOnTimer([this] { cycle.Timer1Timer(); });
    timer1.SetInterval(250);
    timer1.SetEnabled(true);
  }

  // Runs the clock until the cycle is in its next pause (bounded).
  void RunToPause() {
    for (int guard = 0; guard < 100000 && !cycle.Failed(); ++guard) {
      ASSERT_TRUE(clock.RunNextTick());
      if (cycle.PausePending) return;
    }
    FAIL() << "no pause came";
  }

  test::TempHome home;
  SaverSettings settings;
  platform::SeededRandom random{7};
  FakeClock clock;
  FakeTimer timer1{clock};
  transition::Engine engine{settings, random, timer1};
  int fatal = 0;
  SlideCycle cycle{engine, [this] { ++fatal; }};
};

TEST_F(SlideCycleOnTheEngineTest, RevealsEachPictureWholeThenPauses) {
  cycle.ResetForShow();
  cycle.AdvanceSlideCycle();
  for (int picture = 1; picture <= 2; ++picture) {
    SCOPED_TRACE(picture);
    RunToPause();
    EXPECT_EQ(cycle.PictureIndex, picture);
    EXPECT_EQ(engine.state.ActiveEffect, 0);
    platform::Surface decoded;
    platform::DecodeJpegFile(GetTempDirectory() + PictureFileName(picture), decoded);
    ASSERT_EQ(engine.surfaces.Image1.Width(), 1024);
    bool same = true;
    for (int y = 0; y < 768 && same; ++y) {
      for (int x = 0; x < 1024 && same; ++x)
        same = engine.surfaces.Image1.At(x, y) == decoded.At(x, y);
    }
    EXPECT_TRUE(same) << "the screen does not show the whole picture";
    const std::int64_t pause_start = clock.Now();
    EXPECT_EQ(clock.NextDue(), pause_start + 2000);
    clock.Advance(1999);
    EXPECT_TRUE(cycle.PausePending);
  }
  // Picture 3 was never written: the show ends there.
  clock.Advance(1);
  EXPECT_EQ(fatal, 1);
  EXPECT_TRUE(cycle.Failed());
  EXPECT_FALSE(timer1.Enabled());
}

TEST(SlideCycleNextPicture, WrapsAfterTwenty) {
  const std::string all(20, '1');
  EXPECT_EQ(SlideCycle::NextPicture(0, all), 1);
  EXPECT_EQ(SlideCycle::NextPicture(19, all), 20);
  EXPECT_EQ(SlideCycle::NextPicture(20, all), 1);
  EXPECT_EQ(SlideCycle::NextPicture(20, "00000000000000000001"), 20);
  EXPECT_EQ(SlideCycle::NextPicture(9, "1000000010"), 1);  // shorter than 20: wraps too
}

}  // namespace
}  // namespace qm::saver
