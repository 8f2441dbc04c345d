// The show's Win32 window on the system's own window manager, GDI, cursor and capture: the first
// activation's window, what reaches the screen, the window's messages as the show's input, the
// clean-up of every close, the Test button's modal run, and the window timers.
#include "saver/slideshow/win32/show_window.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <windowsx.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/files.h"
#include "platform/timer.h"
#include "saver/mode/run_mode.h"
#include "saver/settings/paths.h"
#include "saver/settings/settings.h"
#include "saver/slideshow/media.h"
#include "tests/support/temp_home.h"
#include "tests/windows/message_pump.h"

namespace qm::saver {
namespace {

using std::chrono::milliseconds;
using test::PumpMessagesFor;
using test::PumpMessagesUntil;

bool MediaPresent() {
  return platform::FileExists(GetTempDirectory() + PictureFileName(1)) ||
         platform::FileExists(GetTempDirectory() + FlagsFileName());
}

// Sends the message; a mouse move's position counts from where the pointer really is, since the
// system reports real moves from there too.
void Send(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_MOUSEMOVE) {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(w, &p);
    lparam = MAKELPARAM(p.x + GET_X_LPARAM(lparam), p.y + GET_Y_LPARAM(lparam));
  }
  SendMessageA(w, message, wparam, lparam);
}

class ShowWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings() = SaverSettings{};
    Settings().ShowFlag = true;
    Settings().WaitBetweenFrames = 60;
    RunMode = RunModeKind::Saver;
    TestMode = false;
    IgnoreMouseMoves = 0;  // an earlier close request in Saver mode leaves it at 5
  }
  void TearDown() override {
    show_.reset();
    TestMode = false;
    DeleteMedia();
    Settings() = SaverSettings{};
  }

  // A show through its first activation.
  ShowWindow& Started() {
    show_ = std::make_unique<ShowWindow>();
    show_->Show();
    EXPECT_TRUE(PumpMessagesUntil([&] { return show_->Controller().FirstActivationDone(); },
                                  milliseconds(5000)));
    return *show_;
  }

  test::TempHome home_;  // the media and the registry of this test alone
  std::unique_ptr<ShowWindow> show_;
};

TEST_F(ShowWindowTest, FirstActivationCoversTheScreenOnTopWithoutCursorAndCaptures) {
  ShowWindow& show = Started();
  HWND w = show.Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsWindowVisible(w));
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  const LONG_PTR ex = GetWindowLongPtrA(w, GWL_EXSTYLE);
  EXPECT_NE(ex & WS_EX_TOPMOST, 0) << "on top of every other window";
  EXPECT_NE(ex & WS_EX_TOOLWINDOW, 0) << "no taskbar button";
  EXPECT_EQ(GetWindowLongPtrA(w, GWL_STYLE) & WS_CAPTION, 0) << "no border";
  EXPECT_EQ(GetCapture(), w);
  EXPECT_EQ(show.CursorSteps(), -1);
  EXPECT_TRUE(MediaPresent());
}

TEST_F(ShowWindowTest, TheScreenShowsWhatTheShowDrew) {
  ShowWindow& show = Started();
  const platform::Surface& picture = show.Controller().Picture();
  // Somewhere the first transition has already revealed the photograph.
  std::optional<POINT> revealed;
  auto somethingRevealed = [&] {
    for (int y = 8; y < picture.Height() && !revealed; y += 37)
      for (int x = 8; x < picture.Width() && !revealed; x += 41)
        if (picture.At(x, y) != platform::kBlack) revealed = POINT{x, y};
    return revealed.has_value();
  };
  ASSERT_TRUE(PumpMessagesUntil(somethingRevealed, milliseconds(10000)));
  PumpMessagesFor(milliseconds(50));
  HDC dc = GetDC(show.Window());
  const COLORREF seen = GetPixel(dc, revealed->x, revealed->y);
  ReleaseDC(show.Window(), dc);
  const platform::Pixel p = picture.At(revealed->x, revealed->y);
  EXPECT_EQ(seen, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
}

TEST_F(ShowWindowTest, ThePictureLivesInTheWindowsDibSection) {
  ShowWindow& show = Started();
  EXPECT_TRUE(show.PictureInDib()) << "every repaint copies the changed pixels once more";
}

// Each of these ends the show in Saver mode (no password provider under Wine): the window goes,
// and with it the media, the capture and the hidden cursor.
struct InputCase {
  const char* name;
  std::vector<UINT> messages;
  std::vector<WPARAM> wparams;
  std::vector<LPARAM> lparams;
};

void PrintTo(const InputCase& c, std::ostream* os) {
  *os << c.name;
}

class ShowWindowInputTest : public ShowWindowTest,
                            public ::testing::WithParamInterface<InputCase> {};

TEST_P(ShowWindowInputTest, EndsTheShowAndCleansUp) {
  const InputCase& c = GetParam();
  ShowWindow& show = Started();
  HWND w = show.Window();
  for (std::size_t i = 0; i < c.messages.size(); ++i)
    Send(w, c.messages[i], c.wparams[i], c.lparams[i]);
  PumpMessagesUntil([&] { return show.Window() == nullptr; }, milliseconds(3000));
  EXPECT_EQ(show.Window(), nullptr);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(show.Controller().IsClosed());
  EXPECT_FALSE(MediaPresent());
  EXPECT_NE(GetCapture(), w);
  EXPECT_EQ(show.CursorSteps(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ShowWindowInputTest,
    ::testing::Values(InputCase{"Key", {WM_KEYDOWN}, {'A'}, {0}},
                      InputCase{"Shift", {WM_KEYDOWN}, {VK_SHIFT}, {0}},
                      InputCase{"Alt", {WM_SYSKEYDOWN}, {VK_MENU}, {0}},
                      InputCase{"LeftButton", {WM_LBUTTONDOWN}, {MK_LBUTTON}, {MAKELPARAM(5, 5)}},
                      InputCase{"RightButton", {WM_RBUTTONDOWN}, {MK_RBUTTON}, {MAKELPARAM(5, 5)}},
                      InputCase{"DiagonalMove",
                                {WM_MOUSEMOVE, WM_MOUSEMOVE},
                                {0, 0},
                                {MAKELPARAM(0, 0), MAKELPARAM(3, -3)}},
                      InputCase{"CloseRequest", {ShowWindow::kCloseRequest}, {0}, {0}},
                      InputCase{"SystemClose", {WM_CLOSE}, {0}, {0}},
                      InputCase{"SessionEnds", {WM_ENDSESSION}, {TRUE}, {0}}),
    [](const ::testing::TestParamInfo<InputCase>& param) { return param.param.name; });

TEST_F(ShowWindowTest, RightArrowAndStraightMovesLeaveTheShowRunning) {
  ShowWindow& show = Started();
  HWND w = show.Window();
  Send(w, WM_KEYDOWN, VK_RIGHT, 0);
  Send(w, WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
  Send(w, WM_MOUSEMOVE, 0, MAKELPARAM(40, 0));  // one axis only
  Send(w, WM_MOUSEMOVE, 0, MAKELPARAM(2, 30));  // within 2 pixels on one axis
  Send(w, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  PumpMessagesFor(milliseconds(200));
  EXPECT_EQ(show.Window(), w);
  EXPECT_FALSE(show.Controller().IsClosed());
}

TEST_F(ShowWindowTest, DestroyedWithoutClosingStillGivesEverythingBack) {
  Started();
  HWND w = show_->Window();
  show_.reset();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_NE(GetCapture(), w);
  EXPECT_FALSE(MediaPresent());
}

// What the Test button's run looks like from inside its modal loop (TestRunIsModal...).
bool ownerDisabledDuringShow;
HWND theOwner;

// Once the show is up, a key ends it. A system callback: stdcall on 32-bit Windows.
void CALLBACK EndTheTestRunOnceShown(HWND, UINT, UINT_PTR, DWORD) {
  HWND show = FindWindowA("QuillmoorShow", nullptr);
  if (show == nullptr || !IsWindowVisible(show)) return;
  ownerDisabledDuringShow = !IsWindowEnabled(theOwner);
  PostMessageA(show, WM_KEYDOWN, 'Q', 0);
}

// The Test button's run: modal to the dialog, which is disabled meanwhile and back afterwards.
TEST_F(ShowWindowTest, TestRunIsModalToItsOwnerAndReturnsOnInput) {
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  ownerDisabledDuringShow = false;
  theOwner = owner;
  TestMode = true;  // as the settings' model sets it around the run
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, &EndTheTestRunOnceShown);
  const int code = RunTestShow(owner);
  KillTimer(nullptr, timer);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ownerDisabledDuringShow);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(FindWindowA("QuillmoorShow", nullptr), nullptr);
  EXPECT_FALSE(MediaPresent());
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "no end of program";
  DestroyWindow(owner);
}

TEST(Win32Timer, TicksAtItsIntervalOnlyWhileOnAndSurvivesItsHandler) {
  int ticks = 0;
  std::unique_ptr<platform::Timer> timer;
  timer = platform::CreateTimer(
      [&] {
        ++ticks;
        // Off and on again inside the tick, as Timer1Timer does with its timer: it goes on.
        timer->SetEnabled(false);
        timer->SetEnabled(true);
      },
      20);
  PumpMessagesFor(milliseconds(100));
  EXPECT_EQ(ticks, 0) << "off until switched on";
  timer->SetEnabled(true);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_TRUE(PumpMessagesUntil([&] { return ticks >= 3; }, milliseconds(3000)));
  timer->SetEnabled(false);
  const int stopped = ticks;
  PumpMessagesFor(milliseconds(100));
  EXPECT_EQ(ticks, stopped);

  // A handler may destroy its own timer.
  timer = platform::CreateTimer([&] { timer.reset(); }, 10);
  timer->SetEnabled(true);
  EXPECT_TRUE(PumpMessagesUntil([&] { return timer == nullptr; }, milliseconds(3000)));
}

}  // namespace
}  // namespace qm::saver
