// The show's rules without any window system: a fake frontend records what the show asks of its
// window, its timers run on the fake clock, a fake media player records the music. The first
// activation, the input rules, the close request with the password check, the clean-up, the
// cycle and the flag in time, a daemon's window, a screen that changes size, media errors.
#include "saver/slideshow/show_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/media_player.h"
#include "platform/password.h"
#include "platform/registry.h"
#include "saver/host/paths.h"
#include "saver/host/run_mode.h"
#include "saver/host/settings.h"
#include "saver/slideshow/media.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;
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
  }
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
  std::vector<int> exitCodes;
};

// A player that opens any existing file and plays until closed or stopped; a play that ends
// queues its notification for the test to deliver, as the owner's event loop would.
class FakePlayer final : public platform::MediaPlayer {
 public:
  struct Log {
    std::vector<std::string> calls;  // "open <name>", "play", "stop", "close"
    std::vector<bool> mediaPresent;  // at every stop and close: were the pictures still there?
    int pending = 0;
    std::function<void()> handler;
  };
  explicit FakePlayer(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  void SetDeviceType(DeviceType type) override { type_ = type; }
  DeviceType GetDeviceType() const override { return type_; }
  void SetFileName(const std::string& name) override { file_ = name; }
  const std::string& FileName() const override { return file_; }
  bool Open() override {
    Close();
    log_->calls.push_back("open " + fs::path(file_).filename().string());
    std::error_code ec;
    open_ = fs::is_regular_file(file_, ec);
    return open_;
  }
  bool Play() override {
    if (!open_) return false;
    if (!playing_) log_->calls.push_back("play");
    playing_ = true;
    return true;
  }
  bool Stop() override {
    if (!open_) return false;
    Record("stop");
    EndPlay();
    return true;
  }
  void Close() override {
    if (!open_) return;
    Record("close");
    EndPlay();
    open_ = false;
  }
  Mode GetMode() const override {
    return !open_ ? Mode::NotReady : playing_ ? Mode::Playing : Mode::Stopped;
  }
  bool LastPlayFailed() const override { return false; }
  void SetOnNotify(std::function<void()> handler) override { log_->handler = std::move(handler); }

 private:
  void Record(const char* call) {
    log_->calls.push_back(call);
    log_->mediaPresent.push_back(fs::exists(GetTempDirectory() + PictureFileName(1)));
  }
  void EndPlay() {
    if (playing_) ++log_->pending;
    playing_ = false;
  }
  std::shared_ptr<Log> log_;
  DeviceType type_ = DeviceType::AutoSelect;
  std::string file_;
  bool open_ = false;
  bool playing_ = false;
};

class ShowControllerTest : public ::testing::Test {
 public:
  void SetUp() override {
    RunMode = RunModeKind::Saver;
    TestMode = false;
    IgnoreMouseMoves = 0;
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
  EXPECT_EQ(music_->mediaPresent.back(), true) << "the song closed before its file went";
  const std::size_t calls = music_->calls.size();
  if (music_->handler) music_->handler();  // the stopped song's notification: dropped
  EXPECT_EQ(music_->calls.size(), calls);
}

}  // namespace
}  // namespace qm::saver
