// The show's rules without any window system: a fake frontend records what the show asks of its
// window, its timers run on the fake clock, a fake media player records the music. The first
// activation, the input rules, the close request with the password check, the clean-up, the
// cycle and the flag in time, a daemon's window, a screen that changes size, media errors; a
// folder of the user's own pictures (generated here), and one with nothing to show.
#include "saver/slideshow/show_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/media_player.h"
#include "platform/password.h"
#include "platform/registry.h"
#include "platform/trace_log.h"
#include "saver/mode/run_mode.h"
#include "saver/settings/paths.h"
#include "saver/settings/settings.h"
#include "saver/slideshow/media.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_player.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_pictures.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Rect;

constexpr platform::NativeWindow kHandle = 0x4242;

// The window as the show sees it: every request is recorded; Close closes at once, as the Qt
// window does, and so calls FormClose.
class FakeFrontend final : public ShowFrontend {
  test::FakeClock& clock_;

 public:
  FakeFrontend(test::FakeClock& clock, ScreenSize size) : clock_(clock), screen(size) {}

  bool InDaemonWindow() const override { return daemon; }
  void CoverScreen() override { calls.push_back("cover"); }
  ScreenSize Screen() const override { return screen; }
  void Present(const platform::Surface& picture, std::span<const Rect> changed) override {
    presented = &picture;
    presents.emplace_back(changed.begin(), changed.end());
    // Until BeforeDrawing the display may still be reading these pixels.
    drewWhileShown += beingShown;
    beingShown = true;
  }
  void BeforeDrawing() override { beingShown = false; }
  void ShowCursor(bool show) override {
    cursor += show ? 1 : -1;
    calls.push_back(show ? "show cursor" : "hide cursor");
  }
  void CaptureInput() override { calls.push_back("capture"); }
  void ReleaseInput() override { calls.push_back("release"); }
  std::unique_ptr<platform::Timer> CreateTimer(std::function<void()> onTick, int interval,
                                               std::string_view) override {
    return std::make_unique<test::FakeTimer>(clock_, std::move(onTick), interval);
  }
  void Close() override {
    calls.push_back("close");
    if (controller != nullptr) controller->FormClose();
  }
  void EndProgram(int exitCode) override { exitCodes.push_back(exitCode); }
  platform::NativeWindow Handle() const override { return kHandle; }

  bool daemon = false;
  ScreenSize screen;
  ShowController* controller = nullptr;
  std::vector<std::string> calls;
  int cursor = 0;  // the show count's change
  std::vector<std::vector<Rect>> presents;
  const platform::Surface* presented = nullptr;
  bool beingShown = false;
  int drewWhileShown = 0;  // presents of pixels drawn while the last ones were being shown
  std::vector<int> exitCodes;
};

using test::FakePlayer;

class ShowControllerTest : public ::testing::Test {
 public:
  void SetUp() override {
    RunMode = RunModeKind::Saver;
    TestMode = false;
    IgnoreMouseMoves = 0;
    music_->beforeStopOrClose = [this] {
      mediaPresent_.push_back(fs::exists(GetTempDirectory() + PictureFileName(1)));
    };
    SaverSettings& s = Settings();
    s = SaverSettings{};
    s.ShowPictures = std::string(20, '1');
    // "Random Block Dissolve - Large": a 4 x 4 grid, two cells a tick at 100 to 149 ms.
    s.TransEffects = std::string(19, '0') + "1" + std::string(10, '0');
    s.WaitBetweenFrames = 5;
    s.MusicDir = (home_.Root() / "no-music").string() + "/";
  }
  void TearDown() override {
    show_.reset();
    RunMode = RunModeKind::Saver;
    TestMode = false;
    IgnoreMouseMoves = 0;
    Settings() = SaverSettings{};
  }

  // A show on a fake window of this size whose first activation has run.
  ShowController& Activated(ScreenSize screen = {1024, 768}, bool daemon = false) {
    show_.reset();
    frontend_ = std::make_unique<FakeFrontend>(clock_, screen);
    frontend_->daemon = daemon;
    show_ = std::make_unique<ShowController>(*frontend_, std::make_unique<FakePlayer>(music_));
    frontend_->controller = show_.get();
    show_->FormActivate();
    return *show_;
  }

  // Runs the clock until the show pauses (or `limitMs` have passed); true when it does.
  bool RunUntilPause(int limitMs = 20000) {
    for (int t = 0; t < limitMs && !show_->Cycle().PausePending; t += 10) clock_.Advance(10);
    return show_->Cycle().PausePending;
  }

  // HKCU "Control Panel\Desktop" with the password flag written by `write`.
  static void DesktopKey(const std::function<void(platform::Registry&)>& write) {
    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKey("Control Panel\\Desktop", true));
    write(reg);
  }

  // A provider that answers `result` and counts its calls; it records the cursor's show count.
  platform::PasswordProviders Provider(bool result) {
    platform::PasswordProviders p;
    p.verifyScreenSavePwd = [this, result](platform::NativeWindow w) {
      verifyCalls_.push_back(w);
      cursorDuringCheck_ = frontend_->cursor;
      return result;
    };
    return p;
  }

  bool MediaPresent() const { return fs::exists(GetTempDirectory() + PictureFileName(1)); }

 protected:
  test::TempHome home_;
  test::FakeClock clock_;
  std::shared_ptr<FakePlayer::Log> music_ = std::make_shared<FakePlayer::Log>();
  // At every stop and close of the song: were the pictures still there?
  std::vector<bool> mediaPresent_;
  std::unique_ptr<FakeFrontend> frontend_;
  std::unique_ptr<ShowController> show_;
  std::vector<platform::NativeWindow> verifyCalls_;
  std::optional<int> cursorDuringCheck_;
};

TEST_F(ShowControllerTest, FirstActivationSetsUpTheShowAndTheCloseUndoesItOnce) {
  ShowController& s = Activated();
  EXPECT_EQ(frontend_->calls, (std::vector<std::string>{"cover", "hide cursor", "capture"}));
  EXPECT_TRUE(MediaPresent());
  EXPECT_EQ(s.Picture().Width(), 1024);
  EXPECT_EQ(s.Picture().Height(), 768);
  EXPECT_EQ(s.Cycle().PictureIndex, 1) << "the first transition starts at once";
  EXPECT_TRUE(s.State().EffectRunning);
  // A later activation repeats none of the set-up, but writes the media anew.
  fs::remove(GetTempDirectory() + PictureFileName(1));
  s.FormDeactivate();
  s.FormActivate();
  EXPECT_EQ(frontend_->calls.size(), 3u);
  EXPECT_TRUE(MediaPresent());

  s.FormKeyDown('A');
  EXPECT_TRUE(s.IsClosed());
  EXPECT_EQ(frontend_->calls, (std::vector<std::string>{"cover", "hide cursor", "capture", "close",
                                                        "release", "show cursor"}));
  EXPECT_EQ(frontend_->cursor, 0);
  EXPECT_FALSE(MediaPresent());
  s.FormClose();  // the window's own close event after the request: nothing more
  EXPECT_EQ(frontend_->calls.size(), 6u);
}

// The windows forward every activation and deactivation they are told of; the every-activation
// steps (here: the media written anew) run again only for a real return of the activation.
TEST_F(ShowControllerTest, ALaterActivationRerunsTheStepsOnlyAfterADeactivation) {
  struct Case {
    const char* name;
    bool deactivateBeforeFirst;
    std::string events;  // 'd' deactivation, 'a' activation, after the first activation
    int reruns;
  };
  const Case cases[] = {
      {"ARepeatedActivation", false, "aa", 0},
      {"BackAfterADeactivation", false, "da", 1},
      {"OneReturnForTwoActivations", false, "daa", 1},
      {"TwoReturns", false, "dada", 2},
      {"TwoDeactivationsOneReturn", false, "dda", 1},
      {"ADeactivationBeforeTheFirstActivation", true, "a", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show_.reset();
    frontend_ = std::make_unique<FakeFrontend>(clock_, ScreenSize{1024, 768});
    show_ = std::make_unique<ShowController>(*frontend_, std::make_unique<FakePlayer>(music_));
    frontend_->controller = show_.get();
    if (c.deactivateBeforeFirst) show_->FormDeactivate();
    show_->FormActivate();
    ASSERT_TRUE(show_->FirstActivationDone());
    int reruns = 0;
    for (char e : c.events) {
      if (e == 'd') {
        show_->FormDeactivate();
        continue;
      }
      fs::remove(GetTempDirectory() + PictureFileName(1));
      show_->FormActivate();
      reruns += MediaPresent();
    }
    EXPECT_EQ(reruns, c.reruns);
    EXPECT_EQ(frontend_->calls, (std::vector<std::string>{"cover", "hide cursor", "capture"}))
        << "the set-up runs once";
  }
}

// A window whose display reads the picture's memory (the X server, GDI) is asked to finish before
// every step that draws: the ticks of both timers, a new size.
TEST_F(ShowControllerTest, EveryDrawingStepWaitsForTheWindowFirst) {
  Settings().ShowFlag = true;
  ShowController& s = Activated();
  ASSERT_TRUE(RunUntilPause());
  clock_.Advance(500);  // the flag's ticks draw last
  // Each step draws right after the one before drew.
  const auto draws = [this](const std::function<void()>& step) {
    const std::size_t before = frontend_->presents.size();
    step();
    return frontend_->presents.size() > before;
  };
  ASSERT_TRUE(draws([&] { s.ScreenResized(800, 600); }));
  ASSERT_TRUE(draws([&] { clock_.Advance(300); }));
  s.FormDeactivate();
  s.FormActivate();  // the transition cut short
  ASSERT_TRUE(draws([&] { clock_.Advance(3000); }));
  EXPECT_EQ(frontend_->drewWhileShown, 0);
}

// QUILLMOOR_TRACE_TIMERS: the show traces its own ticks, one line for each transition that ended.
TEST_F(ShowControllerTest, TheTraceHasOneLineForEachEndedTransition) {
  std::string trace;
  bool paused = false;
  {
    const test::ScopedEnv tracing("QUILLMOOR_TRACE_TIMERS", "1");
    ::testing::internal::CaptureStderr();
    Activated();
    paused = RunUntilPause();
    show_.reset();
    platform::TraceLog::Instance().Flush();
    trace = ::testing::internal::GetCapturedStderr();
  }
  ASSERT_TRUE(paused);
  std::size_t lines = 0;
  for (std::size_t at = trace.find("quillmoor: transition effect "); at != std::string::npos;
       at = trace.find("quillmoor: transition effect ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << trace;
  EXPECT_NE(trace.find("quillmoor: transition effect 20 engine "), std::string::npos) << trace;
}

struct MoveCase {
  const char* name;
  std::vector<std::pair<int, int>> moves;
  bool closes;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

class ShowMoveTest : public ShowControllerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ShowMoveTest, ClosesOnlyOnMovesOfMoreThanTwoPixelsOnBothAxes) {
  ShowController& s = Activated();
  for (const auto& [x, y] : GetParam().moves) s.FormMouseMove(x, y);
  EXPECT_EQ(s.IsClosed(), GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ShowMoveTest,
    ::testing::Values(
        MoveCase{"FirstMoveOnlySetsTheAnchor", {{500, 500}}, false},
        MoveCase{"ThreePixelsDiagonally", {{100, 100}, {103, 103}}, true},
        MoveCase{"ThreePixelsUpAndLeft", {{100, 100}, {97, 97}}, true},
        MoveCase{"TwoPixelsOnOneAxis", {{100, 100}, {102, 150}}, false},
        MoveCase{"LongHorizontal", {{100, 100}, {700, 100}, {5, 100}, {790, 101}}, false},
        MoveCase{"LongVertical", {{100, 100}, {100, 700}, {98, 5}}, false},
        // The anchor stays put, so small steps add up.
        MoveCase{"SmallStepsAddUp", {{100, 100}, {101, 101}, {102, 102}, {103, 103}}, true},
        MoveCase{"JitterAroundTheAnchor", {{100, 100}, {102, 98}, {98, 102}, {101, 99}}, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShowControllerTest, KeysAndButtonsCloseExceptRightArrow) {
  // Letters, Shift, Ctrl, Alt, Escape, Left arrow, Tab.
  for (int key : {int{'A'}, 0x10, 0x11, 0x12, 0x1B, 37, 9}) {
    ShowController& s = Activated();
    s.FormKeyDown(key);
    EXPECT_TRUE(s.IsClosed()) << key;
  }
  ShowController& s = Activated();
  s.FormKeyDown(kVkRight);
  EXPECT_FALSE(s.IsClosed());
  s.FormMouseDown();
  EXPECT_TRUE(s.IsClosed());
}

TEST_F(ShowControllerTest, CancelledPasswordKeepsTheShowAndIgnoresTheNextFiveMoves) {
  DesktopKey([](platform::Registry& r) { r.WriteInteger("ScreenSaveUsePassword", 1); });
  platform::ScopedPasswordProvidersForTesting fake(Provider(false));
  ShowController& s = Activated();
  s.FormMouseDown();
  ASSERT_EQ(verifyCalls_, std::vector<platform::NativeWindow>{kHandle});
  EXPECT_EQ(cursorDuringCheck_, 0) << "the cursor shows while the password is asked";
  EXPECT_FALSE(s.IsClosed());
  EXPECT_EQ(frontend_->cursor, -1);

  for (int i = 0; i < 5; ++i) s.FormMouseMove(i * 100, i * 100);  // far apart, all ignored
  EXPECT_EQ(verifyCalls_.size(), 1u);
  s.FormMouseMove(10, 10);  // the anchor
  s.FormMouseMove(20, 20);
  EXPECT_EQ(verifyCalls_.size(), 2u);
  EXPECT_FALSE(s.IsClosed());
}

struct PasswordCase {
  const char* name;
  std::function<void()> arrange;  // the registry and the modes
  std::function<platform::PasswordProviders(ShowControllerTest&)> provider;
  bool asks;
};

void PrintTo(const PasswordCase& c, std::ostream* os) {
  *os << c.name;
}

class ShowPasswordTest : public ShowControllerTest,
                         public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(ShowPasswordTest, ClosesWhenTheProviderLetsTheUserOutOrIsNotAsked) {
  GetParam().arrange();
  platform::ScopedPasswordProvidersForTesting fake(GetParam().provider(*this));
  ShowController& s = Activated();
  s.FormMouseDown();
  EXPECT_TRUE(s.IsClosed());
  EXPECT_EQ(verifyCalls_.size(), GetParam().asks ? 1u : 0u);
  EXPECT_EQ(frontend_->cursor, 0);
}

void PasswordSet() {
  ShowPasswordTest::DesktopKey(
      [](platform::Registry& r) { r.WriteInteger("ScreenSaveUsePassword", 1); });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowPasswordTest,
    ::testing::Values(PasswordCase{"Accepted", PasswordSet,
                                   [](auto& fixture) { return fixture.Provider(true); }, true},
                      PasswordCase{"ProviderThrows", PasswordSet,
                                   [](auto&) {
                                     platform::PasswordProviders p;
                                     p.verifyScreenSavePwd = [](platform::NativeWindow) -> bool {
                                       throw std::runtime_error("gone");
                                     };
                                     return p;
                                   },
                                   false},
                      PasswordCase{"NoDesktopKey", [] {},
                                   [](auto& fixture) { return fixture.Provider(false); }, false},
                      PasswordCase{"FlagZero",
                                   [] {
                                     ShowPasswordTest::DesktopKey([](platform::Registry& r) {
                                       r.WriteInteger("ScreenSaveUsePassword", 0);
                                     });
                                   },
                                   [](auto& fixture) { return fixture.Provider(false); }, false},
                      PasswordCase{"FlagAsString",
                                   [] {
                                     ShowPasswordTest::DesktopKey([](platform::Registry& r) {
                                       r.WriteString("ScreenSaveUsePassword", "1");
                                     });
                                   },
                                   [](auto& fixture) { return fixture.Provider(false); }, false},
                      PasswordCase{"TestMode",
                                   [] {
                                     PasswordSet();
                                     TestMode = true;
                                   },
                                   [](auto& fixture) { return fixture.Provider(false); }, false},
                      PasswordCase{"ConfigureMode",
                                   [] {
                                     PasswordSet();
                                     RunMode = RunModeKind::Configure;
                                   },
                                   [](auto& fixture) { return fixture.Provider(false); }, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShowControllerTest, InADaemonsWindowInputNeverClosesAndNothingIsCaptured) {
  Settings().PlayMusic = true;
  ShowController& s = Activated({320, 240}, true);
  EXPECT_EQ(frontend_->calls, std::vector<std::string>{"cover"});
  s.FormMouseMove(10, 10);
  s.FormMouseMove(100, 100);
  s.FormMouseDown();
  s.FormKeyDown('A');
  EXPECT_FALSE(s.IsClosed());
  s.FormKeyDown(kVkRight);  // still the next song
  EXPECT_EQ(music_->calls.back(), "close");
  s.CloseShow();
  EXPECT_TRUE(s.IsClosed());
  EXPECT_EQ(frontend_->cursor, 0);
  EXPECT_FALSE(MediaPresent());
}

TEST_F(ShowControllerTest, TransitionThenAPauseInWhichOnlyTheFlagSlotIsRepaintedEvery150Ms) {
  Settings().ShowFlag = true;
  ShowController& s = Activated();
  ASSERT_TRUE(RunUntilPause());
  // The pause may have begun a few milliseconds ago, and a flag tick may have come since.
  const int firstFrame = s.Flag().FlagFrame;
  ASSERT_LE(firstFrame, 1);
  const std::int64_t pauseStart = clock_.Now();
  const std::size_t from = frontend_->presents.size();
  clock_.Advance(150 * 8);  // eight flag ticks, whatever their phase
  ASSERT_EQ(frontend_->presents.size() - from, 8u);
  const Rect slot{1024 - 220, 768 - 150, 1024 - 20, 768 - 34};
  for (std::size_t i = from; i < frontend_->presents.size(); ++i)
    EXPECT_EQ(frontend_->presents[i], std::vector<Rect>{slot}) << "present " << i;
  EXPECT_EQ(s.Flag().FlagFrame, firstFrame == 0 ? 8 : firstFrame) << "round the eight frames";
  EXPECT_EQ(frontend_->presented, &s.Picture());

  // After WaitBetweenFrames the next picture comes, and the flag stands still meanwhile.
  clock_.Advance(5000 - (clock_.Now() - pauseStart));
  EXPECT_FALSE(s.Cycle().PausePending);
  EXPECT_EQ(s.Cycle().PictureIndex, 2);
  const int frame = s.Flag().FlagFrame;
  clock_.Advance(300);
  EXPECT_EQ(s.Flag().FlagFrame, frame);
}

struct ScreenCase {
  const char* name;
  ScreenSize screen;
  bool stretch, randomPosition;
  bool stretched, random;  // as the show places the pictures
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.name;
}

class ShowPlacementRuleTest : public ShowControllerTest,
                              public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ShowPlacementRuleTest, TheScreenAndTheSettingsDecide) {
  const ScreenCase& c = GetParam();
  Settings().StretchImagesToFit = c.stretch;
  Settings().RandomImagePosition = c.randomPosition;
  Activated(c.screen);
  EXPECT_EQ(Settings().StretchImagesToFit, c.stretched);
  EXPECT_EQ(Settings().RandomImagePosition, c.random);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ShowPlacementRuleTest,
    ::testing::Values(
        ScreenCase{"StretchingWinsOverTheRandomPosition", {1024, 768}, true, true, true, false},
        ScreenCase{"RandomOnALargeScreen", {1024, 768}, false, true, false, true},
        ScreenCase{"SmallScreenIsStretched", {640, 480}, false, true, true, false},
        ScreenCase{"NarrowScreenIsStretched", {799, 1000}, false, false, true, false},
        ScreenCase{"ExactlyEightHundredBySixHundred", {800, 600}, false, false, false, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShowControllerTest, AResizedScreenStartsOverAtItsSizeWithThePlacementAsChosen) {
  Settings().RandomImagePosition = true;
  ShowController& s = Activated({320, 240}, true);
  EXPECT_TRUE(Settings().StretchImagesToFit) << "small: stretched";
  ASSERT_TRUE(RunUntilPause());
  s.ScreenResized(1024, 768);
  EXPECT_EQ(s.Picture().Width(), 1024);
  EXPECT_EQ(s.Picture().Height(), 768);
  EXPECT_FALSE(Settings().StretchImagesToFit);
  EXPECT_TRUE(Settings().RandomImagePosition);
  EXPECT_FALSE(s.Cycle().PausePending);
  EXPECT_EQ(s.Cycle().PictureIndex, 2) << "the next picture, at the new size";
  EXPECT_TRUE(RunUntilPause());
}

TEST_F(ShowControllerTest, MediaThatCannotBeWrittenEndTheProgram) {
  home_.BlockTemporaryFiles();
  ShowController& s = Activated();
  EXPECT_TRUE(s.IsClosed());
  EXPECT_EQ(frontend_->exitCodes, std::vector<int>{ShowController::kExitMediaError});
  EXPECT_EQ(frontend_->calls, std::vector<std::string>{"close"}) << "nothing was set up";
}

TEST_F(ShowControllerTest, AWindowThatIsGoneEndsTheShowAndTheProgramButNotATestRun) {
  for (const bool testRun : {false, true}) {
    SCOPED_TRACE(testRun);
    TestMode = testRun;
    ShowController& s = Activated();
    s.WindowGone();
    EXPECT_TRUE(s.IsClosed());
    EXPECT_FALSE(MediaPresent());
    EXPECT_EQ(frontend_->exitCodes, testRun ? std::vector<int>{} : std::vector<int>{0});
  }
}

TEST_F(ShowControllerTest, TheMusicStopsBeforeTheMediaGoAndNoOtherSongStarts) {
  Settings().PlayMusic = true;
  ShowController& s = Activated();
  ASSERT_EQ(music_->calls.size(), 2u);
  EXPECT_EQ(music_->calls[0].rfind("open b39fjxdaa", 0), 0u) << music_->calls[0];
  // Right arrow: the closed song's notification brings the next one.
  s.FormKeyDown(kVkRight);
  ASSERT_EQ(music_->pending, 1);
  music_->pending = 0;
  music_->handler();
  ASSERT_EQ(music_->calls.size(), 5u);
  EXPECT_NE(music_->calls[3], music_->calls[0]);

  s.CloseShow();
  EXPECT_EQ(std::vector<std::string>(music_->calls.end() - 2, music_->calls.end()),
            (std::vector<std::string>{"stop", "close"}));
  EXPECT_EQ(mediaPresent_.back(), true) << "the song closed before its file went";
  const std::size_t calls = music_->calls.size();
  if (music_->handler) music_->handler();  // the stopped song's notification: dropped
  EXPECT_EQ(music_->calls.size(), calls);
}

// --- One show per monitor ------------------------------------------------------------------

// The primary monitor's show and a companion for each further monitor, made before the lead's
// first activation as the windows make them.
class ShowOnEveryMonitorTest : public ShowControllerTest {
 protected:
  void MakeShows(ScreenSize primary, const std::vector<ScreenSize>& others) {
    show_.reset();
    frontend_ = std::make_unique<FakeFrontend>(clock_, primary);
    show_ = std::make_unique<ShowController>(*frontend_, std::make_unique<FakePlayer>(music_));
    frontend_->controller = show_.get();
    for (const ScreenSize& size : others) {
      auto& f = otherFrontends_.emplace_back(std::make_unique<FakeFrontend>(clock_, size));
      auto& c = others_.emplace_back(std::make_unique<ShowController>(*f, *show_));
      f->controller = c.get();
    }
  }
  void TearDown() override {
    others_.clear();
    otherFrontends_.clear();
    ShowControllerTest::TearDown();
  }
  bool AllClosed() const {
    return show_->IsClosed() &&
           std::all_of(others_.begin(), others_.end(), [](const auto& c) { return c->IsClosed(); });
  }
  // Runs the clock until every show pauses; true when they do.
  bool RunUntilAllPause(int limitMs = 20000) {
    const auto paused = [this] {
      return show_->Cycle().PausePending &&
             std::all_of(others_.begin(), others_.end(),
                         [](const auto& c) { return c->Cycle().PausePending; });
    };
    for (int t = 0; t < limitMs && !paused(); t += 10) clock_.Advance(10);
    return paused();
  }

  std::vector<std::unique_ptr<FakeFrontend>> otherFrontends_;
  std::vector<std::unique_ptr<ShowController>> others_;
};

TEST_F(ShowOnEveryMonitorTest, EachMonitorHasItsOwnShowAndTheSessionIsSetUpOnce) {
  Settings().PlayMusic = true;
  MakeShows({1024, 768}, {{1280, 1024}, {640, 480}});
  for (const auto& c : others_) c->FormActivate();  // a companion's own activation: nothing yet
  EXPECT_TRUE(otherFrontends_[0]->calls.empty());
  show_->FormActivate();

  EXPECT_EQ(frontend_->calls, (std::vector<std::string>{"cover", "hide cursor", "capture"}));
  EXPECT_EQ(music_->opens, 1) << "the music plays once";
  for (std::size_t i = 0; i < others_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(otherFrontends_[i]->calls, std::vector<std::string>{"cover"})
        << "no cursor and no capture of their own";
    EXPECT_EQ(others_[i]->Picture().Width(), otherFrontends_[i]->screen.width);
    EXPECT_EQ(others_[i]->Picture().Height(), otherFrontends_[i]->screen.height);
    EXPECT_EQ(others_[i]->Cycle().PictureIndex, static_cast<int>(i) + 2)
        << "each monitor starts at another picture";
    EXPECT_TRUE(others_[i]->State().EffectRunning) << "its own first transition runs";
  }
  ASSERT_TRUE(RunUntilAllPause());
  for (const auto& f : otherFrontends_) EXPECT_FALSE(f->presents.empty());

  // The small monitor's photographs are stretched over it, the large one's placed unscaled with
  // black around them, the second picture too; the program's settings keep what the user chose.
  for (int t = 0; t < 20000 && show_->Cycle().PictureIndex < 2; t += 10) clock_.Advance(10);
  ASSERT_TRUE(RunUntilAllPause());
  for (std::size_t i = 0; i < others_.size(); ++i)
    ASSERT_EQ(others_[i]->Cycle().PictureIndex, static_cast<int>(i) + 3);
  EXPECT_FALSE(Settings().StretchImagesToFit);
  const platform::Surface& large = others_[0]->Picture();
  const platform::Surface& small = others_[1]->Picture();
  EXPECT_EQ(large.Row(1023)[1279] & 0xFFFFFFu, 0u) << "the large monitor's corner stays black";
  std::size_t blackInSmall = 0;
  for (int y = 0; y < 480; y += 8)
    for (int x = 0; x < 640; x += 8) blackInSmall += (small.Row(y)[x] & 0xFFFFFFu) == 0;
  EXPECT_LT(blackInSmall, 48u) << "the photograph covers the small monitor";
}

TEST_F(ShowOnEveryMonitorTest, InputOnAnyMonitorClosesThemAllOnceThroughOnePasswordCheck) {
  DesktopKey([](platform::Registry& r) { r.WriteInteger("ScreenSaveUsePassword", 1); });
  bool letOut = false;
  platform::PasswordProviders provider;
  provider.verifyScreenSavePwd = [&](platform::NativeWindow w) {
    verifyCalls_.push_back(w);
    return letOut;
  };
  platform::ScopedPasswordProvidersForTesting fake(provider);
  MakeShows({1024, 768}, {{1024, 768}});
  show_->FormActivate();

  others_[0]->FormMouseDown();
  EXPECT_EQ(verifyCalls_, std::vector<platform::NativeWindow>{kHandle}) << "the lead's window asks";
  EXPECT_FALSE(show_->IsClosed());
  EXPECT_FALSE(others_[0]->IsClosed());

  letOut = true;
  others_[0]->FormMouseMove(10, 10);  // ignored: the moves back to the password dialog
  others_[0]->FormKeyDown('A');
  EXPECT_EQ(verifyCalls_.size(), 2u);
  EXPECT_TRUE(AllClosed());
  EXPECT_FALSE(MediaPresent());
  EXPECT_EQ(frontend_->cursor, 0);
  EXPECT_EQ(otherFrontends_[0]->calls, (std::vector<std::string>{"cover", "close"}));
}

TEST_F(ShowOnEveryMonitorTest, RightArrowOnAnyMonitorSkipsTheOneSong) {
  Settings().PlayMusic = true;
  MakeShows({1024, 768}, {{800, 600}});
  show_->FormActivate();
  ASSERT_EQ(music_->opens, 1);
  others_[0]->FormKeyDown(kVkRight);
  EXPECT_EQ(music_->pending, 1) << "the song closed, its notification brings the next";
  EXPECT_FALSE(AllClosed());
}

TEST_F(ShowOnEveryMonitorTest, OneShowEndingForAnyReasonEndsThemAllAndTheMediaGoOnce) {
  struct Case {
    const char* name;
    std::function<void()> end;
    std::vector<int> exitCodes;
  };
  const Case cases[] = {
      {"TheLeadClosesFirst", [this] { show_->CloseShow(); }, {}},
      {"AMonitorsWindowCloses", [this] { others_[1]->FormClose(); }, {}},
      {"AMonitorsWindowIsGone", [this] { others_[0]->WindowGone(); }, {0}},
      {"TheLeadIsDestroyedFirst", [this] { show_.reset(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    others_.clear();
    otherFrontends_.clear();
    MakeShows({1024, 768}, {{1280, 1024}, {1024, 768}});
    show_->FormActivate();
    ASSERT_TRUE(MediaPresent());
    FakeFrontend& lead = *frontend_;
    c.end();
    for (const auto& other : others_) EXPECT_TRUE(other->IsClosed());
    if (show_) {
      EXPECT_TRUE(show_->IsClosed());
    }
    EXPECT_FALSE(MediaPresent());
    EXPECT_EQ(lead.exitCodes, c.exitCodes);
    EXPECT_EQ(lead.cursor, 0) << "the cursor is back";
  }
}

TEST_F(ShowOnEveryMonitorTest, APictureThatCannotBeDecodedEndsEveryShowAndTheProgramOnce) {
  MakeShows({1024, 768}, {{1280, 1024}});
  show_->FormActivate();
  ASSERT_TRUE(RunUntilAllPause());
  // Every picture's file is damaged: the next transition of either show fails to decode it.
  for (int n = 1; n <= 20; ++n) test::WriteFile(GetTempDirectory() + PictureFileName(n), "junk");
  for (int t = 0; t < 20000 && !AllClosed(); t += 10) clock_.Advance(10);
  EXPECT_TRUE(AllClosed());
  EXPECT_EQ(frontend_->exitCodes, std::vector<int>{ShowController::kExitMediaError});
  EXPECT_TRUE(otherFrontends_[0]->exitCodes.empty());
  EXPECT_FALSE(MediaPresent());
}

// --- The user's own pictures ---------------------------------------------------------------

// A folder of small generated pictures: a JPEG of each of the eight EXIF orientations of one
// upright 64 x 48 picture (two of them in a subfolder, with upper-case extensions), a tall PNG,
// a corrupt JPEG and a text file.
void WriteFolder(const fs::path& root) {
  const platform::Surface upright = test::QuadrantPicture(64, 48);
  for (int o = 1; o <= 8; ++o) {
    const fs::path file = o == 3   ? root / "Trip" / "o3.JPG"
                          : o == 6 ? root / "Trip" / "o6.Jpeg"
                                   : root / ("o" + std::to_string(o) + ".jpg");
    fs::create_directories(file.parent_path());
    test::WriteJpegSurface(file.string(),
                           test::StoredFor(upright, static_cast<platform::Orientation>(o)),
                           test::ExifSegment(o));
  }
  const platform::Surface tall = test::QuadrantPicture(48, 64);
  test::WritePng((root / "tall.png").string(), 48, 64,
                 [&](int x, int y) { return 0xFF000000u | tall.At(x, y); });
  test::WriteFile(root / "corrupt.jpg", "\xFF\xD8\xFF\xE0 not a picture after all");
  test::WriteFile(root / "notes.txt", "not a picture");
}

// The smallest rectangle holding every pixel that is not black.
Rect PictureBounds(const platform::Surface& s) {
  Rect r{s.Width(), s.Height(), 0, 0};
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.At(x, y) != platform::kBlack)
        r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
             std::max(r.Bottom, y + 1)};
  return r;
}

// The first pixel of `s` outside `inside` that is not black, as text ("" when none).
std::string NonBlackOutside(const platform::Surface& s, const Rect& inside) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (!(x >= inside.Left && x < inside.Right && y >= inside.Top && y < inside.Bottom) &&
          s.At(x, y) != platform::kBlack)
        return std::to_string(x) + "," + std::to_string(y);
  return "";
}

// The four quadrants of the picture in `placed` sit upright: red, green above blue, yellow.
void ExpectUpright(const platform::Surface& screen, const Rect& placed, const std::string& what) {
  const int qx[2] = {placed.Left + placed.Width() / 4, placed.Left + placed.Width() * 3 / 4};
  const int qy[2] = {placed.Top + placed.Height() / 4, placed.Top + placed.Height() * 3 / 4};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      EXPECT_LE(test::ChannelDistance(screen.At(qx[col], qy[row]), test::kQuadrants[row * 2 + col]),
                12)
          << what << " quadrant " << row * 2 + col;
}

class ShowFolderTest : public ShowControllerTest {
 protected:
  void SetUp() override {
    ShowControllerTest::SetUp();
    Settings().PictureFolder = root_.string();
    Settings().StretchImagesToFit = true;  // as a fresh key store has it: scaled to the screen
  }

  // Runs the show until the next picture of the folder is wholly on the screen (its transition
  // done, the pause begun) and returns its path within the folder; "" when none came. Before
  // each step of the clock the worker is given the (real) time to get its frame ready.
  std::string RunToNextFolderPicture() {
    bool revealing = false;
    for (int t = 0; t < 60000; t += 10) {
      if (!show_->SettlePictures(20s)) return "";
      clock_.Advance(10);
      if (show_->State().EffectRunning) {
        revealing = true;
      } else if (revealing && show_->Cycle().PausePending) {
        return fs::path(show_->FolderPicture()).lexically_relative(root_).generic_string();
      }
    }
    return "";
  }

  fs::path root_ = home_.Root() / "Pictures";
};

TEST_F(ShowFolderTest, EveryPictureOncePerRoundUprightInProportionOnBlack) {
  WriteFolder(root_);
  ::testing::internal::CaptureStderr();
  ShowController& s = Activated({1280, 720});
  ASSERT_TRUE(s.Cycle().ShowsFolderPictures());
  EXPECT_EQ(s.Cycle().PictureIndex, 0) << "no embedded photograph";
  const std::set<std::string> all = {"o1.jpg",       "o2.jpg", "Trip/o3.JPG", "o4.jpg",  "o5.jpg",
                                     "Trip/o6.Jpeg", "o7.jpg", "o8.jpg",      "tall.png"};
  std::vector<std::string> order;
  for (int round = 0; round < 2; ++round) {
    std::set<std::string> shown;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const std::string name = RunToNextFolderPicture();
      ASSERT_NE(name, "") << "no picture came in round " << round;
      EXPECT_TRUE(shown.insert(name).second) << name << " twice in round " << round;
      order.push_back(name);
      // 64 x 48 fitted into 1280 x 720 is 960 x 720, 48 x 64 is 540 x 720, centred.
      const Rect placed = name == "tall.png" ? Rect{370, 0, 910, 720} : Rect{160, 0, 1120, 720};
      const platform::Surface& screen = s.Picture();
      ASSERT_EQ(screen.Width(), 1280);
      ASSERT_EQ(screen.Height(), 720);
      EXPECT_EQ(PictureBounds(screen), placed) << name;
      EXPECT_EQ(NonBlackOutside(screen, placed), "") << name << ": the bars are not black";
      ExpectUpright(screen, placed, name);
    }
    EXPECT_EQ(shown, all) << "round " << round;
  }
  EXPECT_NE(std::vector<std::string>(order.begin(), order.begin() + 9),
            std::vector<std::string>(order.begin() + 9, order.end()))
      << "each round is shuffled anew";
  s.CloseShow();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("corrupt.jpg"), std::string::npos) << err;
}

struct NothingCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* says;
};

void PrintTo(const NothingCase& c, std::ostream* os) {
  *os << c.name;
}

class ShowFolderNothingTest : public ShowFolderTest,
                              public ::testing::WithParamInterface<NothingCase> {};

TEST_P(ShowFolderNothingTest, GivesTheEmbeddedPhotographsWithOneLine) {
  GetParam().make(root_);
  ::testing::internal::CaptureStderr();
  ShowController& s = Activated();
  // Activation waits for no picture: the screen stays black until the worker has told that the
  // folder has nothing, and the next ask of the cycle brings the first embedded photograph.
  for (int t = 0; t < 1000 && s.Cycle().ShowsFolderPictures(); t += 10) {
    ASSERT_TRUE(s.SettlePictures(20s));
    clock_.Advance(10);
  }
  EXPECT_FALSE(s.Cycle().ShowsFolderPictures());
  EXPECT_EQ(s.Cycle().PictureIndex, 1) << "the first embedded photograph";
  EXPECT_TRUE(s.State().EffectRunning);
  ASSERT_TRUE(RunUntilPause());
  clock_.Advance(5000);
  EXPECT_EQ(s.Cycle().PictureIndex, 2);
  EXPECT_EQ(s.FolderPicture(), "");
  s.CloseShow();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
  const std::string fallback = "showing the embedded photographs";
  const auto told = err.find(fallback);
  EXPECT_NE(told, std::string::npos) << err;
  EXPECT_EQ(err.find(fallback, told + fallback.size()), std::string::npos)
      << "told more than once: " << err;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ShowFolderNothingTest,
    ::testing::Values(NothingCase{"Missing", [](const fs::path&) {}, "does not exist"},
                      NothingCase{"NoPicture",
                                  [](const fs::path& root) {
                                    test::WriteFile(root / "Sub" / "notes.txt", "text");
                                  },
                                  "holds no picture"},
                      NothingCase{"NothingDecodes",
                                  [](const fs::path& root) {
                                    test::WriteFile(root / "a.jpg", "not a JPEG");
                                    test::WriteFile(root / "b.png", "not a PNG");
                                  },
                                  "can be shown"}),
    [](const auto& row) { return std::string(row.param.name); });

struct FolderPlacementCase {
  const char* name;
  ScreenSize screen;
  bool stretch, randomPosition;
  Rect placed;            // where the 64 x 48 picture lands
  bool anywhere = false;  // placed is only its size: the place is drawn at random
};

void PrintTo(const FolderPlacementCase& c, std::ostream* os) {
  *os << c.name;
}

class ShowFolderPlacementTest : public ShowFolderTest,
                                public ::testing::WithParamInterface<FolderPlacementCase> {};

TEST_P(ShowFolderPlacementTest, ThePlacementSettingsChooseTheSizeOrARandomPlaceNeverACrop) {
  const FolderPlacementCase& c = GetParam();
  fs::create_directories(root_);
  test::WriteJpegSurface((root_ / "one.jpg").string(), test::QuadrantPicture(64, 48));
  Settings().StretchImagesToFit = c.stretch;
  Settings().RandomImagePosition = c.randomPosition;
  ShowController& s = Activated(c.screen, true);
  for (int n = 0; n < 3; ++n) {
    ASSERT_EQ(RunToNextFolderPicture(), "one.jpg");
    const Rect bounds = PictureBounds(s.Picture());
    if (c.anywhere) {
      EXPECT_EQ(bounds.Width(), c.placed.Width());
      EXPECT_EQ(bounds.Height(), c.placed.Height());
      EXPECT_TRUE(bounds.Left >= 0 && bounds.Right <= c.screen.width && bounds.Top >= 0 &&
                  bounds.Bottom <= c.screen.height);
    } else {
      EXPECT_EQ(bounds, c.placed);
    }
    ExpectUpright(s.Picture(), bounds, c.name);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ShowFolderPlacementTest,
    ::testing::Values(
        FolderPlacementCase{"OwnSize", {1280, 720}, false, false, {608, 336, 672, 384}},
        FolderPlacementCase{"StretchScalesItWhole", {1280, 720}, true, false, {160, 0, 1120, 720}},
        // Fitted into the 800 x 600 placement region, somewhere on the screen.
        FolderPlacementCase{"RandomPosition", {1280, 720}, false, true, {0, 0, 800, 600}, true},
        // A screen below 800 x 600 has no room for random places; the picture keeps its own
        // size, or is scaled whole to the screen when stretching was chosen.
        FolderPlacementCase{
            "RandomOnASmallScreenIsAtItsOwnSize", {700, 480}, false, true, {318, 216, 382, 264}},
        FolderPlacementCase{
            "PlainOnASmallScreenIsAtItsOwnSize", {700, 480}, false, false, {318, 216, 382, 264}},
        FolderPlacementCase{
            "StretchOnASmallScreenScalesItWhole", {700, 480}, true, false, {30, 0, 670, 480}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShowFolderTest, AResizedScreenGetsTheNextPictureFittedToItsNewSize) {
  WriteFolder(root_);
  ::testing::internal::CaptureStderr();
  ShowController& s = Activated({1280, 720}, true);
  ASSERT_NE(RunToNextFolderPicture(), "");
  s.ScreenResized(600, 800);
  EXPECT_EQ(s.Picture().Width(), 600);
  EXPECT_EQ(s.Picture().Height(), 800);
  for (int n = 0; n < 3; ++n) {
    const std::string name = RunToNextFolderPicture();
    ASSERT_NE(name, "");
    // Upright on a tall screen: 600 x 450 for the wide pictures, 600 x 800 for the tall one.
    const Rect placed = name == "tall.png" ? Rect{0, 0, 600, 800} : Rect{0, 175, 600, 625};
    EXPECT_EQ(PictureBounds(s.Picture()), placed) << name;
    ExpectUpright(s.Picture(), placed, name);
  }
  s.CloseShow();
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace qm::saver
