// TScrn on the offscreen platform: the first activation, the input rules, the close request with
// the password check through a fake provider, the cursor's show count and the modal test run.
#include "saver/slideshow/scrn.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "platform/password.h"
#include "platform/registry.h"
#include "saver/host/run_mode.h"
#include "saver/host/settings.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

// The window's rules depend on process-wide state: RunMode, TestMode, IgnoreMouseMoves and the
// cursor's show count. SetUp and TearDown therefore both bring the three variables to the same
// values and check the count. The helpers are public because the lambdas in the NoPasswordCase
// table call them through a ScrnTest&.
class ScrnTest : public ::testing::Test {
 public:
  void SetUp() override {
    RunMode = RunModeKind::Saver;
    TestMode = false;
    IgnoreMouseMoves = 0;
    // Shown() takes a count of -1 as the sign that activation has run, so a count left over from
    // an earlier test would mislead its wait.
    ASSERT_EQ(CursorShowCount(), 0);
  }
  void TearDown() override {
    // The window goes before the count is read. Tests that leave it open, such as the moves that
    // must not close it, rely on its destruction to bring the count from -1 back to 0.
    scrn_.reset();
    EXPECT_EQ(CursorShowCount(), 0) << "the cursor must come back exactly once";
    RunMode = RunModeKind::Saver;
    TestMode = false;
    IgnoreMouseMoves = 0;
  }

  // HKCU "Control Panel\Desktop" with the password flag written by `write` (nothing: the key
  // does not exist).
  void DesktopKey(const std::function<void(platform::Registry&)>& write) {
    platform::Registry reg;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(reg.OpenKey("Control Panel\\Desktop", true));
    write(reg);
  }

  // A shown window whose first activation has run.
  TScrn& Shown() {
    // The new window is built first, then the assignment destroys the previous one, so a reference
    // from an earlier call dangles from here on.
    scrn_ = std::make_unique<TScrn>();
    scrn_->show();
    // Activation arrives through the event loop, which qWaitFor keeps running for up to five
    // seconds. This is an EXPECT because ASSERT needs a function that returns void.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CursorShowCount() == -1; }, 5000));
    return *scrn_;
  }

  // A provider that answers `result` and counts its calls; it records the cursor's show count.
  platform::PasswordProviders Provider(bool result) {
    platform::PasswordProviders p;
    // The lambda holds the fixture's pointer, so the provider must not outlive the test; the tests
    // install it in a scoped local, which ends before TearDown.
    p.verifyScreenSavePwd = [this, result](platform::NativeWindow w) {
      verifyCalls_.push_back(w);
      cursorDuringCheck_ = CursorShowCount();
      return result;
    };
    return p;
  }

  // Declared first and so destroyed last, after the window.
  test::TempHome home_;
  std::unique_ptr<TScrn> scrn_;
  std::vector<platform::NativeWindow> verifyCalls_;
  // Empty until the provider is asked, so comparing it with 0 also fails when no check took place.
  std::optional<int> cursorDuringCheck_;
};

TEST_F(ScrnTest, FirstActivationCoversTheScreenAndHidesTheCursorOnce) {
  TScrn& s = Shown();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(s.geometry(), screen);
  EXPECT_TRUE(s.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(s.windowFlags() & Qt::WindowStaysOnTopHint);
  // With no override cursor the shape falls back to the arrow, so the check fails instead of
  // dereferencing null.
  EXPECT_EQ(QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                              : Qt::ArrowCursor,
            Qt::BlankCursor);
  // A later activation repeats none of the set-up.
  s.hide();
  s.show();
  // Gives the event loop time to deliver the second activation; hiding the cursor again would take
  // the count to -2.
  QTest::qWait(20);
  EXPECT_EQ(CursorShowCount(), -1);
  s.close();
  EXPECT_TRUE(s.IsClosed());
  EXPECT_EQ(CursorShowCount(), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ScrnTest, StretchingWinsOverTheRandomPosition) {
  Settings().StretchImagesToFit = true;
  Settings().RandomImagePosition = true;
  Shown();
  EXPECT_TRUE(Settings().StretchImagesToFit);
  EXPECT_FALSE(Settings().RandomImagePosition);
  // TearDown does not restore the settings, so the test must do it or the next one starts with
  // stretching on.
  Settings() = SaverSettings{};
}

// The moves are sent in order to a fresh window; the first one becomes the anchor that the later
// ones are measured from.
struct MoveCase {
  const char* name;
  std::vector<QPoint> moves;
  bool closes;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

// ScrnTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ScrnMoveTest : public ScrnTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ScrnMoveTest, ClosesOnlyOnMovesOfMoreThanTwoPixelsOnBothAxes) {
  TScrn& s = Shown();
  for (const QPoint& p : GetParam().moves) s.FormMouseMove(p.x(), p.y());
  EXPECT_EQ(s.IsClosed(), GetParam().closes);
}

// Both axes must exceed two pixels. From (100, 100), a move to (102, 150) differs by 2 and 50 and
// stays open, while (97, 97) differs by 3 and 3 and closes.
INSTANTIATE_TEST_SUITE_P(
    Moves, ScrnMoveTest,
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

TEST_F(ScrnTest, KeysAndButtonsCloseExceptRightArrow) {
  for (int key : {Qt::Key_A, Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Escape,
                  Qt::Key_Left, Qt::Key_Tab}) {
    TScrn& s = Shown();
    s.FormKeyDown(key);
    EXPECT_TRUE(s.IsClosed()) << key;
  }
  TScrn& s = Shown();
  // Right arrow comes first, while the window is still open; the button press then shows that the
  // same window can still be closed.
  s.FormKeyDown(Qt::Key_Right);
  EXPECT_FALSE(s.IsClosed());
  s.FormMouseDown();
  EXPECT_TRUE(s.IsClosed());
}

TEST_F(ScrnTest, RealEventsReachTheHandlers) {
  TScrn& s = Shown();
  // Goes through Qt's event delivery, unlike the direct handler calls in the other tests, and so
  // covers the wiring from events to handlers.
  QTest::keyClick(&s, Qt::Key_Right);
  EXPECT_FALSE(s.IsClosed());
  QTest::keyClick(&s, Qt::Key_Tab);  // not eaten by focus chaining
  EXPECT_TRUE(s.IsClosed());
  TScrn& t = Shown();
  QTest::mouseClick(&t, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(t.IsClosed());
}

TEST_F(ScrnTest, CancelledPasswordKeepsTheShowAndIgnoresTheNextFiveMoves) {
  DesktopKey([](platform::Registry& r) { r.WriteInteger("ScreenSaveUsePassword", 1); });
  platform::ScopedPasswordProvidersForTesting fake(Provider(false));
  TScrn& s = Shown();
  s.FormMouseDown();
  // An ASSERT, because the next line reads the first element.
  ASSERT_EQ(verifyCalls_.size(), 1u);
  EXPECT_EQ(verifyCalls_[0], static_cast<platform::NativeWindow>(s.winId()));
  EXPECT_EQ(cursorDuringCheck_, 0) << "the cursor shows while the password is asked";
  EXPECT_FALSE(s.IsClosed());
  EXPECT_EQ(CursorShowCount(), -1);

  for (int i = 0; i < 5; ++i) s.FormMouseMove(i * 100, i * 100);  // far apart, all ignored
  EXPECT_EQ(verifyCalls_.size(), 1u);
  s.FormMouseMove(10, 10);  // the anchor
  // Ten pixels from the anchor on both axes, so the provider is asked a second time: the refusal
  // suspends the move rule for five moves, not for good.
  s.FormMouseMove(20, 20);
  EXPECT_EQ(verifyCalls_.size(), 2u);
  EXPECT_FALSE(s.IsClosed());
  s.close();
}

TEST_F(ScrnTest, AcceptedPasswordCloses) {
  DesktopKey([](platform::Registry& r) { r.WriteInteger("ScreenSaveUsePassword", 1); });
  platform::ScopedPasswordProvidersForTesting fake(Provider(true));
  TScrn& s = Shown();
  s.FormKeyDown(Qt::Key_Space);
  EXPECT_EQ(verifyCalls_.size(), 1u);
  EXPECT_TRUE(s.IsClosed());
}

TEST_F(ScrnTest, ProviderThatThrowsLetsTheUserOut) {
  DesktopKey([](platform::Registry& r) { r.WriteInteger("ScreenSaveUsePassword", 1); });
  platform::PasswordProviders p;
  // The return type is spelled out because a body that only throws would deduce void, which does
  // not convert to a function returning bool.
  p.verifyScreenSavePwd = [](platform::NativeWindow) -> bool { throw std::runtime_error("gone"); };
  platform::ScopedPasswordProvidersForTesting fake(std::move(p));
  TScrn& s = Shown();
  s.FormMouseDown();
  // An exception counts as permission to leave, and it must not escape from FormMouseDown.
  EXPECT_TRUE(s.IsClosed());
}

struct NoPasswordCase {
  const char* name;
  std::function<void(ScrnTest&)> arrange;
};

void PrintTo(const NoPasswordCase& c, std::ostream* os) {
  *os << c.name;
}

class ScrnNoPasswordTest : public ScrnTest, public ::testing::WithParamInterface<NoPasswordCase> {};

// The provider would refuse, so the window can close only if it is not consulted. The first four
// cases lack a non-zero integer flag; the last two set it to 1, but the mode overrules it.
TEST_P(ScrnNoPasswordTest, ClosesAtOnceWithoutAskingTheProvider) {
  GetParam().arrange(*this);
  platform::ScopedPasswordProvidersForTesting fake(Provider(false));
  TScrn& s = Shown();
  s.FormMouseDown();
  EXPECT_TRUE(s.IsClosed());
  EXPECT_TRUE(verifyCalls_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrnNoPasswordTest,
    ::testing::Values(NoPasswordCase{"NoDesktopKey", [](ScrnTest&) {}},
                      NoPasswordCase{"FlagAbsent",
                                     [](ScrnTest& fx) {
                                       fx.DesktopKey([](platform::Registry& r) {
                                         r.WriteInteger("Other", 1);
                                       });
                                     }},
                      NoPasswordCase{"FlagZero",
                                     [](ScrnTest& fx) {
                                       fx.DesktopKey([](platform::Registry& r) {
                                         r.WriteInteger("ScreenSaveUsePassword", 0);
                                       });
                                     }},
                      NoPasswordCase{"FlagAsString",
                                     [](ScrnTest& fx) {
                                       fx.DesktopKey([](platform::Registry& r) {
                                         // The value is "1" but of string type, which does not
                                         // count as the flag being set.
                                         r.WriteString("ScreenSaveUsePassword", "1");
                                       });
                                     }},
                      NoPasswordCase{"TestMode",
                                     [](ScrnTest& fx) {
                                       fx.DesktopKey([](platform::Registry& r) {
                                         r.WriteInteger("ScreenSaveUsePassword", 1);
                                       });
                                       TestMode = true;
                                     }},
                      NoPasswordCase{"ConfigureMode",
                                     [](ScrnTest& fx) {
                                       fx.DesktopKey([](platform::Registry& r) {
                                         r.WriteInteger("ScreenSaveUsePassword", 1);
                                       });
                                       RunMode = RunModeKind::Configure;
                                     }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ScrnTest, ShowModalReturnsWhenTheTestRunCloses) {
  TestMode = true;
  // Shown() is not used here, since ShowModal itself has to show the window and then blocks. The
  // timers must be set before that call, and they run inside its event loop.
  scrn_ = std::make_unique<TScrn>();
  TScrn& s = *scrn_;
  std::optional<QRect> firstGeometry;
  std::optional<QRect> activeGeometry;
  // Fires as soon as the loop runs, early enough to catch the window still parked off the screen
  // at (-1000, -1000), before activation moves it over the screen.
  QTimer::singleShot(0, &s, [&] { firstGeometry = s.geometry(); });
  QTimer::singleShot(100, &s, [&] {
    activeGeometry = s.geometry();
    s.RequestClose();
  });
  // With the window as context, a shot still pending is dropped when TearDown destroys it, so the
  // lambda cannot run later on a dead reference.
  QTimer::singleShot(5000, &s, [&] { s.CloseShow(); });  // bound, should the close fail
  s.ShowModal();
  EXPECT_TRUE(s.IsClosed());
  ASSERT_TRUE(firstGeometry && activeGeometry);
  EXPECT_EQ(firstGeometry->topLeft(), QPoint(-1000, -1000));
  EXPECT_EQ(*activeGeometry, QGuiApplication::primaryScreen()->geometry());
}

}  // namespace
}  // namespace qm::saver
