// The saver's start-up on the real binary under Xvfb: the palette guard on an 8-bit screen, the
// error reports of the start-up, the password change without a provider, and Configure mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <thread>

#include "tests/e2e/harness.h"

namespace qm::e2e {
namespace {

constexpr const char* kPaletteText =
    "Sorry, but you cannot run this screensaver without changing your color mode. See the readme "
    "file in the Quillmoor - KQ program group for details.";

bool HasState(const XServer& x, XWindow w, const std::string& state) {
  const auto states = NetWmState(x, w);
  return std::find(states.begin(), states.end(), state) != states.end();
}

// Pixels of the box's text: dark pixels right of the icon and above the button.
double ShareOfInk(const QImage& box) {
  const QRect textArea(56, 8, box.width() - 64, box.height() - 50);
  return ShareOfColour(box, textArea, 0x000000);
}

// The centre of the message box's OK button, in screen coordinates (the button sits centred,
// 14 pixels above the bottom edge, 24 pixels high).
std::pair<int, int> OkButton(const WindowInfo& w) {
  return {w.x + w.width / 2, w.y + w.height - 14 - 12};
}

struct Dismissal {
  const char* name;
  std::vector<std::string> args;
  void (*close)(const XServer& x, const WindowInfo& box, Process& p);
};

void PrintTo(const Dismissal& d, std::ostream* os) {
  *os << d.name;
}

class PaletteGuard : public ::testing::TestWithParam<Dismissal> {};

TEST_P(PaletteGuard, ShowsItsMessageOnAnEightBitScreenAndEnds) {
  auto x = XServer::Start({.width = 1024, .height = 768, .depth = 8});
  Sandbox home;
  auto p = Process::Start(QM_QUILLMOOR, GetParam().args, home.Environment(*x), home.Logs());
  const auto box = WaitForWindow(*x, AllOf({OfProcess(p->Pid()), Titled("Error")}), 30s);
  ASSERT_TRUE(box) << p->Stderr();

  // Centred, without a taskbar entry, and its text readable on the palette visual.
  EXPECT_NEAR(box->x, (1024 - box->width) / 2, 1);
  EXPECT_NEAR(box->y, (768 - box->height) / 2, 1);
  EXPECT_TRUE(HasState(*x, box->id, "_NET_WM_STATE_SKIP_TASKBAR"));
  QImage shot;
  EXPECT_TRUE(WaitUntil(
      [&] {
        shot = Screenshot(*x, box->id);
        return ShareOfInk(shot) > 0.02;
      },
      10s))
      << "no text drawn; see " << SavePng(shot, home.Logs() / "box.png");
  EXPECT_NE(p->Stderr().find(kPaletteText), std::string::npos) << p->Stderr();

  // Modal: the program waits for the user.
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(p->Running());
  GetParam().close(*x, *box, *p);
  EXPECT_EQ(p->WaitExit(10s), 1) << p->Stderr();
  EXPECT_TRUE(MappedTopLevels(*x).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PaletteGuard,
    ::testing::Values(
        Dismissal{"ShowWithEnter",
                  {"/s"},
                  [](const XServer& x, const WindowInfo&, Process&) { Key(x, "Return"); }},
        Dismissal{"SettingsWithEscape",
                  {"/c"},
                  [](const XServer& x, const WindowInfo&, Process&) { Key(x, "Escape"); }},
        // The session ends: the box goes without an answer.
        Dismissal{"ShowBySigterm",
                  {"/s"},
                  [](const XServer&, const WindowInfo&, Process& p) { p.Signal(SIGTERM); }},
        Dismissal{"PreviewWithAClickOnOk",
                  {"/p", "1234"},
                  [](const XServer& x, const WindowInfo& box, Process&) {
                    const auto [bx, by] = OkButton(box);
                    MouseMove(x, bx, by);
                    Click(x, 1);
                  }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PaletteGuardTest, DoesNotGuardThePasswordChange) {
  auto x = XServer::Start({.width = 1024, .height = 768, .depth = 8});
  Sandbox home;
  auto p = Process::Start(QM_QUILLMOOR, {"/a", "1234"}, home.Environment(*x), home.Logs());
  EXPECT_EQ(p->WaitExit(10s), 0) << p->Stderr();
  EXPECT_EQ(p->Stderr(), "");
}

class StartTest : public ::testing::Test {
 protected:
  void SetUp() override { x_ = XServer::Start({.width = 1024, .height = 768, .depth = 24}); }

  std::unique_ptr<Process> Start(const std::vector<std::string>& args,
                                 std::vector<std::string> extraEnv = {}) {
    return Process::Start(QM_QUILLMOOR, args, home_.Environment(*x_, std::move(extraEnv)),
                          home_.Logs());
  }

  std::unique_ptr<XServer> x_;
  Sandbox home_;
};

// A start-up error shows its text in a box and on stderr, and the program ends non-zero once the
// box is closed.
void ExpectErrorReport(const XServer& x, Process& p, const std::string& text) {
  const auto box = WaitForWindow(x, AllOf({OfProcess(p.Pid()), Titled("Quillmoor")}), 30s);
  ASSERT_TRUE(box) << p.Stderr();
  EXPECT_TRUE(WaitUntil([&] { return ShareOfInk(Screenshot(x, box->id)) > 0.005; }, 10s));
  EXPECT_NE(p.Stderr().find(text), std::string::npos) << p.Stderr();
  Key(x, "Return");
  EXPECT_EQ(p.WaitExit(10s), 1) << p.Stderr();
}

TEST_F(StartTest, APreviewWithoutAValidWindowHandleReportsTheValue) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"/p", "abc"}, "'ABC' is not a valid integer value"},
      {{"/p"}, "'' is not a valid integer value"},
      {{"/p:1234"}, "'' is not a valid integer value"},  // only the second argument is a handle
      {{"-p", "12x"}, "'12X' is not a valid integer value"},
      {{"p", "99999999999"}, "'99999999999' is not a valid integer value"},
  };
  for (const auto& [args, text] : cases) {
    SCOPED_TRACE(text);
    auto p = Start(args);
    ExpectErrorReport(*x_, *p, text);
  }
}

TEST_F(StartTest, ThePasswordChangeEndsQuietlyWithoutAProvider) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/a"}, {"/a", "xyz"}, {"apple"}, {"-A", "77"}}) {
    SCOPED_TRACE(args[0]);
    auto p = Start(args);
    EXPECT_EQ(p->WaitExit(10s), 0) << p->Stderr();
    EXPECT_EQ(p->Stderr(), "");
  }
}

TEST_F(StartTest, SettingsThatCannotBeWrittenEndTheStartUpWithTheError) {
  // The configuration folder is a file, so no key store can be made below it.
  const auto blocker = home_.Root() / "not-a-folder";
  std::ofstream(blocker) << "x";
  auto p = Start({"/s"}, {"XDG_CONFIG_HOME=" + blocker.string()});
  ExpectErrorReport(*x_, *p, "Failed to set data for '");
  EXPECT_FALSE(WaitForWindow(*x_, CoveringScreen(*x_), 0ms));
}

TEST_F(StartTest, ConfigureModeShowsAWindowWithoutTaskbarEntryAndEndsWhenItCloses) {
  auto p = Start({"/c"});
  const auto w = WaitForWindow(*x_, OfProcess(p->Pid()), 30s);
  ASSERT_TRUE(w) << p->Stderr();
  EXPECT_TRUE(WaitUntil([&] { return HasState(*x_, w->id, "_NET_WM_STATE_SKIP_TASKBAR"); }, 5s));
  ASSERT_TRUE(WaitUntil([&] { return HasKeyboard(*x_, w->id); }, 10s)) << "no keyboard";
  Key(*x_, "Return");
  EXPECT_EQ(p->WaitExit(10s), 0) << p->Stderr();
}

}  // namespace
}  // namespace qm::e2e
