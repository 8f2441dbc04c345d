// The show (/s) on the real binary under Xvfb: it covers the screen above other windows, hides
// the cursor, grabs the input, ends on a key, a button or a diagonal move but not on a move along
// one axis, ends the orderly way on the session's signals, and runs only once at a time.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "tests/e2e/harness.h"

namespace qm::e2e {
namespace {

constexpr unsigned kMarker = 0x13579B;  // colour of the window the show must cover
constexpr int kPointerX = 500;          // where the pointer rests when the show starts
constexpr int kPointerY = 400;

class ShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    x_ = XServer::Start(Screen());
    MouseMove(*x_, kPointerX, kPointerY);
  }
  virtual XServer::Options Screen() const { return {.width = 1024, .height = 768, .depth = 24}; }

  std::unique_ptr<Process> Start(const std::vector<std::string>& args = {"/s"},
                                 std::vector<std::string> extraEnvironment = {}) {
    return Process::Start(QM_QUILLMOOR, args, home_.Environment(*x_, std::move(extraEnvironment)),
                          home_.Logs());
  }

  // Waits until the show of `p` covers the screen with the cursor hidden and both grabs held.
  ::testing::AssertionResult WaitForShow(Process& p) {
    if (!WaitForWindow(*x_, AllOf({OfProcess(p.Pid()), CoveringScreen(*x_)}), 30s))
      return ::testing::AssertionFailure() << "no full-screen window; " << Diagnose(p);
    if (!WaitUntil([&] { return CursorIsBlank(*x_); }, 10s))
      return ::testing::AssertionFailure() << "the cursor is still visible; " << Diagnose(p);
    if (!WaitUntil([&] { return PointerGrabbedByOther(*x_); }, 10s))
      return ::testing::AssertionFailure() << "no pointer grab; " << Diagnose(p);
    if (!WaitUntil([&] { return KeyboardGrabbedByOther(*x_); }, 10s))
      return ::testing::AssertionFailure() << "no keyboard grab; " << Diagnose(p);
    return ::testing::AssertionSuccess();
  }

  // Media files left in the private temporary folders.
  std::vector<std::string> LeftoverMedia() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& dir : {home_.RuntimeDir(), home_.TempDir()}) {
      for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
           it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (ext == ".jpg" || ext == ".bmp" || ext == ".mid") found.push_back(it->path().string());
      }
    }
    return found;
  }

  std::string Diagnose(Process& p) {
    const auto shot = SavePng(Screenshot(*x_), home_.Logs() / "screen.png");
    return "stderr:\n" + p.Stderr() + "\nscreen: " + shot.string();
  }

  std::unique_ptr<XServer> x_;
  Sandbox home_;
};

TEST_F(ShowTest, CoversTheScreenAboveOtherWindowsHidesTheCursorAndEndsOnAKey) {
  ColourWindow other(*x_, 100, 100, 300, 200, kMarker);
  const QRect otherArea(100, 100, 300, 200);
  ASSERT_GT(ShareOfColour(Screenshot(*x_), otherArea, kMarker), 0.99);
  ASSERT_FALSE(CursorIsBlank(*x_));

  auto p = Start();
  const auto shown = WaitForWindow(*x_, AllOf({OfProcess(p->Pid()), CoveringScreen(*x_)}), 30s);
  ASSERT_TRUE(shown) << Diagnose(*p);
  const auto startup =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - p->Started());
  std::printf("start-up of /s to the full-screen window: %lld ms\n",
              static_cast<long long>(startup.count()));
  RecordProperty("startup_ms", static_cast<int>(startup.count()));

  EXPECT_EQ(shown->width, 1024);
  EXPECT_EQ(shown->height, 768);
  const auto windows = MappedTopLevels(*x_);
  const auto pos = [&](XWindow id) {
    return std::find_if(windows.begin(), windows.end(),
                        [&](const WindowInfo& w) { return w.id == id; }) -
           windows.begin();
  };
  EXPECT_GT(pos(shown->id), pos(other.Id())) << "the show must be stacked above the other window";
  const auto states = NetWmState(*x_, shown->id);
  // Without a window manager only the states set before the window mapped are in the property.
  for (const char* s : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE"})
    EXPECT_NE(std::find(states.begin(), states.end(), s), states.end()) << s;

  EXPECT_TRUE(
      WaitUntil([&] { return ShareOfColour(Screenshot(*x_), otherArea, kMarker) < 0.01; }, 10s))
      << Diagnose(*p);
  EXPECT_TRUE(WaitUntil([&] { return CursorIsBlank(*x_); }, 10s)) << "cursor still visible";
  ASSERT_TRUE(WaitForShow(*p));

  Key(*x_, "a");
  EXPECT_EQ(p->WaitExit(10s), 0) << Diagnose(*p);
  EXPECT_TRUE(LeftoverMedia().empty());
}

struct EndingInput {
  const char* name;
  void (*act)(const XServer& x);
};

void PrintTo(const EndingInput& input, std::ostream* os) {
  *os << input.name;
}

class ShowEndsOnInput : public ShowTest, public ::testing::WithParamInterface<EndingInput> {};

TEST_P(ShowEndsOnInput, ExitsZero) {
  auto p = Start();
  ASSERT_TRUE(WaitForShow(*p));
  GetParam().act(*x_);
  EXPECT_EQ(p->WaitExit(10s), 0) << Diagnose(*p);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ShowEndsOnInput,
    ::testing::Values(EndingInput{"LetterKey", [](const XServer& x) { Key(x, "q"); }},
                      EndingInput{"ShiftAlone", [](const XServer& x) { Key(x, "shift"); }},
                      EndingInput{"ControlAlone", [](const XServer& x) { Key(x, "ctrl"); }},
                      EndingInput{"LeftButton", [](const XServer& x) { Click(x, 1); }},
                      EndingInput{"RightButton", [](const XServer& x) { Click(x, 3); }},
                      // One pixel sideways first: that only sets the anchor when the grab did not
                      // report the resting position; then 3 or more pixels on both axes.
                      EndingInput{"DiagonalMoveOfThreePixels",
                                  [](const XServer& x) {
                                    MouseMove(x, kPointerX + 1, kPointerY);
                                    MouseMove(x, kPointerX + 4, kPointerY + 3);
                                  }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShowTest, StaysOnMovesAlongOneAxisSmallMovesAndRightArrow) {
  auto p = Start();
  ASSERT_TRUE(WaitForShow(*p));
  MouseMove(*x_, kPointerX + 1, kPointerY);  // anchor
  MouseMove(*x_, 1000, kPointerY);           // long, strictly horizontal
  MouseMove(*x_, 20, kPointerY);
  MouseMove(*x_, kPointerX + 2, kPointerY + 2);  // within 2 pixels on both axes
  Key(*x_, "Right");
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(p->Running()) << Diagnose(*p);
  p->Signal(SIGTERM);
  EXPECT_EQ(p->WaitExit(10s), 0) << Diagnose(*p);
}

// A desktop scaled by 2: the toolkit counts one unit for two pixels, the move rule still counts
// pixels.
class ShowAtDpi192 : public ShowTest {
 protected:
  XServer::Options Screen() const override {
    return {.width = 1920, .height = 1080, .depth = 24, .dpi = 192};
  }
};

TEST_F(ShowAtDpi192, CoversTheScreenAndTheMoveRuleCountsDevicePixels) {
  // Moves within a box of 3 x 3 pixels never end the show, whichever of them the show sees
  // first (the first it sees only sets the anchor). A move 3 pixels past the box on both axes
  // ends it; counted in the toolkit's units of 2 pixels, rounded, it is 2 or less from every
  // point of the box.
  MouseMove(*x_, 501, 401);
  auto p = Start();
  ASSERT_TRUE(WaitForShow(*p));
  for (const auto& [x, y] : {std::pair{502, 402}, {503, 403}, {501, 403}, {503, 401}})
    MouseMove(*x_, x, y);
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(p->Running()) << "ended on a move of 2 pixels; " << Diagnose(*p);
  MouseMove(*x_, 506, 406);
  EXPECT_EQ(p->WaitExit(10s), 0) << Diagnose(*p);
}

class ShowEndsOnSignal : public ShowTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShowEndsOnSignal, QuicklyAndInOrder) {
  auto p = Start({"/s"}, {TimedAsanOptions()});
  ASSERT_TRUE(WaitForShow(*p));
  const auto sent = Clock::now();
  p->Signal(GetParam());
  const std::optional<int> code = p->WaitExit(10s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
  EXPECT_EQ(code, 0) << Diagnose(*p);
  EXPECT_LT(took.count(), 1000) << "the show took " << took.count() << " ms to end";
  EXPECT_TRUE(LeftoverMedia().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, ShowEndsOnSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& row) { return std::string(sigabbrev_np(row.param)); });

TEST_F(ShowTest, ASecondInstanceEndsAtOnceWithoutAWindowAndTheLockDiesWithTheFirst) {
  auto first = Start();
  ASSERT_TRUE(WaitForShow(*first));

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/s"}, {"/c"}, {"/p", "1234"}, {"config"}}) {
    SCOPED_TRACE(args[0]);
    auto second = Start(args);
    bool windowSeen = false;
    WaitUntil(
        [&] {
          for (const WindowInfo& w : MappedTopLevels(*x_))
            if (w.pid == second->Pid()) windowSeen = true;
          return !second->Running();
        },
        10s);
    EXPECT_EQ(second->WaitExit(0ms), 0) << second->Stderr();
    EXPECT_FALSE(windowSeen);
    EXPECT_EQ(second->Stderr(), "");
  }
  EXPECT_TRUE(first->Running());

  // The password change never takes the lock.
  auto change = Start({"/a", "1234"});
  EXPECT_EQ(change->WaitExit(10s), 0);

  // kill -9 leaves no lock behind: the next show starts.
  first->Signal(SIGKILL);
  EXPECT_EQ(first->WaitExit(5s), 128 + SIGKILL);
  auto next = Start();
  EXPECT_TRUE(WaitForShow(*next));
}

}  // namespace
}  // namespace qm::e2e
