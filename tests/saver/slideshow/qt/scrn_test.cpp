// TScrn, the show's Qt window, on the offscreen platform: the first activation as the window
// carries it out, Qt's keys and events reaching the show, the window's handle for the password
// check, the cursor's show count and the modal test run; the music through a fake media player,
// and what the window repaints. The rules themselves are tested without a window
// (show_controller_test.cpp).
#include "saver/slideshow/qt/scrn.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/jpeg.h"
#include "platform/media_player.h"
#include "platform/password.h"
#include "platform/registry.h"
#include "platform/surface.h"
#include "saver/mode/run_mode.h"
#include "saver/settings/paths.h"
#include "saver/settings/settings.h"
#include "saver/slideshow/media.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

class ScrnTest : public ::testing::Test {
 public:
  void SetUp() override {
    RunMode = RunModeKind::Saver;
    TestMode = false;
    IgnoreMouseMoves = 0;
    ASSERT_EQ(CursorShowCount(), 0);
  }
  void TearDown() override {
    scrn_.reset();
    EXPECT_EQ(CursorShowCount(), 0) << "the cursor must come back exactly once";
    RunMode = RunModeKind::Saver;
    TestMode = false;
    IgnoreMouseMoves = 0;
    Settings() = SaverSettings{};
  }

  // HKCU "Control Panel\Desktop" with the password flag written by `write` (nothing: the key
  // does not exist).
  void DesktopKey(const std::function<void(platform::Registry&)>& write) {
    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKey("Control Panel\\Desktop", true));
    write(reg);
  }

  // A shown window whose first activation has run.
  TScrn& Shown(std::unique_ptr<platform::MediaPlayer> player = nullptr) {
    scrn_ = player ? std::make_unique<TScrn>(std::move(player)) : std::make_unique<TScrn>();
    scrn_->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return CursorShowCount() == -1; }, 5000));
    return *scrn_;
  }

  // A provider that answers `result` and counts its calls; it records the cursor's show count.
  platform::PasswordProviders Provider(bool result) {
    platform::PasswordProviders p;
    p.verifyScreenSavePwd = [this, result](platform::NativeWindow w) {
      verifyCalls_.push_back(w);
      cursorDuringCheck_ = CursorShowCount();
      return result;
    };
    return p;
  }

  test::TempHome home_;
  std::unique_ptr<TScrn> scrn_;
  std::vector<platform::NativeWindow> verifyCalls_;
  std::optional<int> cursorDuringCheck_;
};

TEST_F(ScrnTest, FirstActivationCoversTheScreenAndHidesTheCursorOnce) {
  TScrn& s = Shown();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(s.geometry(), screen);
  EXPECT_TRUE(s.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(s.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                              : Qt::ArrowCursor,
            Qt::BlankCursor);
  // A later activation repeats none of the set-up.
  s.hide();
  s.show();
  QTest::qWait(20);
  EXPECT_EQ(CursorShowCount(), -1);
  s.close();
  EXPECT_TRUE(s.IsClosed());
  EXPECT_EQ(CursorShowCount(), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ScrnTest, RealEventsReachTheHandlers) {
  TScrn& s = Shown();
  QTest::keyClick(&s, Qt::Key_Right);
  EXPECT_FALSE(s.IsClosed());
  QTest::keyClick(&s, Qt::Key_Tab);  // not eaten by focus chaining
  EXPECT_TRUE(s.IsClosed());
  TScrn& t = Shown();
  QTest::mouseClick(&t, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(t.IsClosed());
}

// Which input asks and what a cancel keeps is the controller's (show_controller_test.cpp); the
// window's own part is the native window the provider is given and the cursor it shows.
TEST_F(ScrnTest, ThePasswordCheckGetsThisWindowAndShowsTheCursorDuringIt) {
  DesktopKey([](platform::Registry& r) { r.WriteInteger("ScreenSaveUsePassword", 1); });
  platform::ScopedPasswordProvidersForTesting fake(Provider(false));
  TScrn& s = Shown();
  s.FormMouseDown();
  ASSERT_EQ(verifyCalls_.size(), 1u);
  EXPECT_EQ(verifyCalls_[0], static_cast<platform::NativeWindow>(s.winId()));
  EXPECT_EQ(cursorDuringCheck_, 0) << "the cursor shows while the password is asked";
  EXPECT_FALSE(s.IsClosed());
  EXPECT_EQ(CursorShowCount(), -1);
  s.close();
}

TEST_F(ScrnTest, ShowModalReturnsWhenTheTestRunCloses) {
  TestMode = true;
  scrn_ = std::make_unique<TScrn>();
  TScrn& s = *scrn_;
  std::optional<QRect> firstGeometry;
  std::optional<QRect> activeGeometry;
  QTimer::singleShot(0, &s, [&] { firstGeometry = s.geometry(); });
  QTimer::singleShot(100, &s, [&] {
    activeGeometry = s.geometry();
    s.RequestClose();
  });
  QTimer::singleShot(5000, &s, [&] { s.CloseShow(); });  // bound, should the close fail
  s.ShowModal();
  EXPECT_TRUE(s.IsClosed());
  ASSERT_TRUE(firstGeometry && activeGeometry);
  EXPECT_EQ(firstGeometry->topLeft(), QPoint(-1000, -1000));
  EXPECT_EQ(*activeGeometry, QGuiApplication::primaryScreen()->geometry());
}

// What a media player was asked to do, kept apart from the player, which the window owns.
struct PlayerLog {
  std::vector<std::string> calls;  // "open <file name>", "play", "stop", "close"
  // For every stop and close: whether the show's pictures were still in the temporary folder.
  std::vector<bool> mediaPresent;
};

// A player that opens any existing file and plays until closed or stopped; each play that ends
// raises one notification, later, through the event loop, as the real player does.
class LoggingPlayer final : public platform::MediaPlayer {
 public:
  explicit LoggingPlayer(std::shared_ptr<PlayerLog> log) : log_(std::move(log)) {}
  void SetDeviceType(DeviceType type) override { type_ = type; }
  DeviceType GetDeviceType() const override { return type_; }
  void SetFileName(const std::string& name) override { file_ = name; }
  const std::string& FileName() const override { return file_; }
  bool Open() override {
    Close();
    log_->calls.push_back("open " + std::filesystem::path(file_).filename().string());
    std::error_code ec;
    open_ = type_ == DeviceType::AutoSelect && std::filesystem::is_regular_file(file_, ec);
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
  void SetOnNotify(std::function<void()> handler) override { *handler_ = std::move(handler); }

 private:
  void Record(const char* call) {
    log_->calls.push_back(call);
    log_->mediaPresent.push_back(std::filesystem::exists(GetTempDirectory() + PictureFileName(1)));
  }
  void EndPlay() {
    if (!playing_) return;
    playing_ = false;
    // Queued notifications find nothing once the player is gone.
    std::weak_ptr<std::function<void()>> handler = handler_;
    QMetaObject::invokeMethod(
        qApp,
        [handler] {
          if (auto h = handler.lock(); h && *h) (*h)();
        },
        Qt::QueuedConnection);
  }

  std::shared_ptr<PlayerLog> log_;
  std::shared_ptr<std::function<void()>> handler_ = std::make_shared<std::function<void()>>();
  DeviceType type_ = DeviceType::AutoSelect;
  std::string file_;
  bool open_ = false;
  bool playing_ = false;
};

// Every paint event's region, in order.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget& w) { w.installEventFilter(this); }
  std::vector<QRegion> regions;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(e)->region());
    return false;
  }
};

long Area(const QRegion& r) {
  long a = 0;
  for (const QRect& rect : r) a += static_cast<long>(rect.width()) * rect.height();
  return a;
}

class ShowWindowTest : public ScrnTest {
 public:
  void SetUp() override {
    ScrnTest::SetUp();
    SaverSettings& s = Settings();
    s.ShowPictures = std::string(20, '1');
    // "Random Block Dissolve - Large": a 4 x 4 grid, two cells a tick at 100 to 149 ms.
    s.TransEffects = std::string(19, '0') + "1" + std::string(10, '0');
    s.WaitBetweenFrames = 60;
    s.MusicDir = (home_.Root() / "no-music").string() + "/";
  }

  // The flag slot of the offscreen screen.
  static QRect FlagSlot() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.width() - 220, screen.height() - 150, 200, 116};
  }

  // Waits for a paint that lies in the flag slot: the flag waves, so a pause runs.
  bool WaitForFlagPaint(PaintRecorder& paints, int timeoutMs) {
    const std::size_t from = paints.regions.size();
    return QTest::qWaitFor(
        [&] {
          for (std::size_t i = from; i < paints.regions.size(); ++i)
            if (FlagSlot().contains(paints.regions[i].boundingRect())) return true;
          return false;
        },
        timeoutMs);
  }

  // The first picture as the show puts it stretched on the screen: onto all but its last column
  // and row, black beyond.
  static platform::Surface FirstPictureOnTheScreen() {
    platform::Surface photo;
    platform::DecodeJpegFile(GetTempDirectory() + PictureFileName(1), photo);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    platform::Surface expected(screen.width(), screen.height(), platform::kBlack);
    platform::CopyRect(expected, {0, 0, screen.width() - 1, screen.height() - 1}, photo,
                       {0, 0, photo.Width(), photo.Height()});
    return expected;
  }

  // How many pixels of `shot` outside the flag slot differ from `expected`.
  static long DifferingOutsideTheFlag(const QImage& shot, const platform::Surface& expected) {
    long differing = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (!FlagSlot().contains(x, y) && (shot.pixel(x, y) & 0xFFFFFFu) != expected.At(x, y))
          ++differing;
    return differing;
  }

  std::shared_ptr<PlayerLog> log_ = std::make_shared<PlayerLog>();
};

TEST_F(ShowWindowTest, MusicStartsWithTheFirstSongAndRightArrowPlaysTheNext) {
  Settings().PlayMusic = true;
  TScrn& s = Shown(std::make_unique<LoggingPlayer>(log_));
  // MusicDir holds no song: the show's own songs in the temporary folder play.
  ASSERT_EQ(log_->calls.size(), 2u);
  EXPECT_EQ(log_->calls[0].rfind("open b39fjxdaa", 0), 0u) << log_->calls[0];
  EXPECT_EQ(log_->calls[1], "play");

  s.FormKeyDown(Qt::Key_Right);
  EXPECT_FALSE(s.IsClosed());
  // The closed song's notification brings the next one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return log_->calls.size() >= 5; }, 2000));
  EXPECT_EQ(log_->calls[2], "close");
  EXPECT_EQ(log_->calls[3].rfind("open b39fjxdaa", 0), 0u) << log_->calls[3];
  EXPECT_NE(log_->calls[3], log_->calls[0]);
  EXPECT_EQ(log_->calls[4], "play");
}

TEST_F(ShowWindowTest, WithoutMusicThePlayerIsNeverOpenedNotEvenByRightArrow) {
  TScrn& s = Shown(std::make_unique<LoggingPlayer>(log_));
  s.FormKeyDown(Qt::Key_Right);
  QTest::qWait(20);
  EXPECT_EQ(log_->calls, std::vector<std::string>{});
  EXPECT_FALSE(s.IsClosed());
}

struct EndingCase {
  const char* name;
  std::function<void()> arrange;
  std::function<void(TScrn&)> end;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.name;
}

class ShowEndingTest : public ShowWindowTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ShowEndingTest, StopsAndClosesTheMusicBeforeTheMediaGoAndStartsNoOtherSong) {
  Settings().PlayMusic = true;
  GetParam().arrange();
  TScrn& s = Shown(std::make_unique<LoggingPlayer>(log_));
  ASSERT_EQ(log_->calls.size(), 2u);
  GetParam().end(s);
  ASSERT_TRUE(s.IsClosed());
  QTest::qWait(50);  // the stopped song's notification comes and must be dropped

  EXPECT_EQ(log_->calls, (std::vector<std::string>{log_->calls[0], "play", "stop", "close"}));
  EXPECT_EQ(log_->mediaPresent, (std::vector<bool>{true, true}));
  EXPECT_FALSE(std::filesystem::exists(GetTempDirectory() + PictureFileName(1)));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ShowEndingTest,
    ::testing::Values(EndingCase{"KeyInATestRun", [] { TestMode = true; },
                                 [](TScrn& s) { s.FormKeyDown(Qt::Key_A); }},
                      EndingCase{"ClickInConfigureMode", [] { RunMode = RunModeKind::Configure; },
                                 [](TScrn& s) { s.FormMouseDown(); }},
                      EndingCase{"KeyInSaverModeWithoutPassword", [] {},
                                 [](TScrn& s) { s.FormKeyDown(Qt::Key_A); }},
                      EndingCase{"SignalOfTheSession", [] {}, [](TScrn& s) { s.CloseShow(); }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShowWindowTest, RepaintsOnlyWhatTheStepsAndTheFlagChange) {
  Settings().ShowFlag = true;
  scrn_ = std::make_unique<TScrn>();
  PaintRecorder paints(*scrn_);
  scrn_->show();
  ASSERT_TRUE(WaitForFlagPaint(paints, 10000)) << "no pause reached";

  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const long cell = static_cast<long>(screen.width() / 4 + 1) * (screen.height() / 4 + 1);
  // The system's full paints come first (the window appears, takes the screen's size); from the
  // first step on each paint is what a tick revealed: two cells of the grid.
  const auto firstStep = std::find_if(paints.regions.begin(), paints.regions.end(),
                                      [&](const QRegion& r) { return r != QRegion(screen); });
  ASSERT_NE(firstStep, paints.regions.end());
  for (auto it = firstStep; it != paints.regions.end(); ++it)
    EXPECT_LE(Area(*it), 2 * cell) << "paint " << (it - paints.regions.begin());

  // The pause: only the flag slot, every 150 ms.
  const std::size_t pauseFrom = paints.regions.size();
  QTest::qWait(1000);
  EXPECT_GE(paints.regions.size() - pauseFrom, 4u);
  for (std::size_t i = pauseFrom; i < paints.regions.size(); ++i)
    EXPECT_EQ(paints.regions[i], QRegion(FlagSlot())) << "paint " << i;
}

TEST_F(ShowWindowTest, ShowsThePictureAsComposedAlsoWhenGrabbed) {
  SaverSettings& s = Settings();
  s.ShowFlag = true;
  s.StretchImagesToFit = true;
  scrn_ = std::make_unique<TScrn>();
  PaintRecorder paints(*scrn_);
  scrn_->show();
  ASSERT_TRUE(WaitForFlagPaint(paints, 10000)) << "no pause reached";

  // grab() paints into a pixmap of its own, not into the window's store.
  const QImage shot = scrn_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QGuiApplication::primaryScreen()->geometry().size());
  EXPECT_EQ(DifferingOutsideTheFlag(shot, FirstPictureOnTheScreen()), 0);
}

// The repaint passes of a whole transition leave the window's store (what the offscreen screen
// shows of the window) equal to the picture, for effects whose damage differs in kind.
struct StoreCase {
  const char* name;
  int effect;  // entry of the transition list
};

void PrintTo(const StoreCase& c, std::ostream* os) {
  *os << c.name;
}

class ShowStoreTest : public ShowWindowTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(ShowStoreTest, TheWindowsStoreHoldsThePictureOnceTheTransitionIsDone) {
  SaverSettings& s = Settings();
  s.ShowFlag = true;
  s.StretchImagesToFit = true;
  s.TransEffects = std::string(30, '0');
  s.TransEffects[static_cast<std::size_t>(GetParam().effect - 1)] = '1';
  scrn_ = std::make_unique<TScrn>();
  PaintRecorder paints(*scrn_);
  scrn_->show();
  ASSERT_TRUE(WaitForFlagPaint(paints, 20000)) << "no pause reached";

  const QImage store = QGuiApplication::primaryScreen()
                           ->grabWindow(scrn_->winId())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(store.size(), QGuiApplication::primaryScreen()->geometry().size());
  EXPECT_EQ(DifferingOutsideTheFlag(store, FirstPictureOnTheScreen()), 0);
}

INSTANTIATE_TEST_SUITE_P(Effects, ShowStoreTest,
                         ::testing::Values(StoreCase{"ThinStripsOfCurtains", 3},
                                           StoreCase{"AMovingPicture", 11},
                                           StoreCase{"RowsOfADissolve", 17},
                                           StoreCase{"OnePixelColumns", 18},
                                           StoreCase{"CellsOfAGrid", 20}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShowWindowTest, ALaterActivationDuringATransitionLeavesTheShowGoing) {
  Settings().ShowFlag = true;
  scrn_ = std::make_unique<TScrn>();
  PaintRecorder paints(*scrn_);
  scrn_->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return CursorShowCount() == -1; }, 5000));
  QTest::qWait(300);  // within the first transition, which takes some 800 ms at least
  QEvent deactivate(QEvent::WindowDeactivate);
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(scrn_.get(), &deactivate);
  QCoreApplication::sendEvent(scrn_.get(), &activate);
  // The media are written anew, and the cycle goes on to its pause: the flag waves.
  EXPECT_TRUE(std::filesystem::exists(GetTempDirectory() + PictureFileName(1)));
  EXPECT_TRUE(WaitForFlagPaint(paints, 2000)) << "the show stands still";
}

}  // namespace
}  // namespace qm::saver
