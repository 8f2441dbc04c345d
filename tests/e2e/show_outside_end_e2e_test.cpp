// Ends that come from outside the program, on the real binary under Xvfb: the show's window
// destroyed by another client, the show's connection killed, the X server gone, and the
// session's signals while the start-up waits on an error box. Each must end the program, leave
// no media behind and free the instance lock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace qm::e2e {
namespace {

namespace fs = std::filesystem;

class OutsideEndTest : public ::testing::Test {
 protected:
  void StartServer(XServer::Options options = {}) { x_ = XServer::Start(options); }

  std::unique_ptr<Process> Start(const std::vector<std::string>& args = {"/s"}) {
    return Process::Start(QM_QUILLMOOR, args, home_.Environment(*x_, {TimedAsanOptions()}),
                          home_.Logs());
  }

  // The show's full-screen window, once its media are out.
  std::optional<WindowInfo> WaitForShow(Process& p) {
    auto w = WaitForWindow(*x_, AllOf({OfProcess(p.Pid()), CoveringScreen(*x_)}), 30s);
    if (w && !WaitUntil([&] { return !LeftoverMedia().empty(); }, 10s)) return std::nullopt;
    return w;
  }

  std::vector<std::string> LeftoverMedia() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(home_.Root(), ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      if (ext == ".jpg" || ext == ".bmp" || ext == ".mid") found.push_back(it->path().string());
    }
    return found;
  }

  // A second show starts and covers the screen: the first one gave the instance lock back.
  ::testing::AssertionResult NextShowStarts() {
    auto next = Start();
    if (!WaitForShow(*next))
      return ::testing::AssertionFailure() << "no next show; stderr:\n" << next->Stderr();
    next->Signal(SIGTERM);
    next->WaitExit(10s);
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<XServer> x_;
  Sandbox home_;
};

TEST_F(OutsideEndTest, AShowWhoseWindowAnotherClientDestroysEndsAsAClosedOneDoes) {
  StartServer();
  auto p = Start();
  const auto shown = WaitForShow(*p);
  ASSERT_TRUE(shown) << p->Stderr();
  XDestroyWindow(x_->Connection(), shown->id);
  XSync(x_->Connection(), False);
  EXPECT_EQ(p->WaitExit(10s), 0) << p->Stderr();
  EXPECT_EQ(LeftoverMedia(), std::vector<std::string>{});
  EXPECT_TRUE(NextShowStarts());
}

TEST_F(OutsideEndTest, AShowWhoseConnectionIsKilledLeavesNoMedia) {
  StartServer();
  auto p = Start();
  const auto shown = WaitForShow(*p);
  ASSERT_TRUE(shown) << p->Stderr();
  XKillClient(x_->Connection(), shown->id);  // what xkill does
  XSync(x_->Connection(), False);
  const std::optional<int> code = p->WaitExit(10s);
  ASSERT_TRUE(code.has_value()) << p->Stderr();
  EXPECT_EQ(LeftoverMedia(), std::vector<std::string>{}) << "exit " << *code << "; stderr:\n"
                                                         << p->Stderr();
  EXPECT_TRUE(NextShowStarts());
}

TEST_F(OutsideEndTest, AShowWhoseServerEndsLeavesNoMedia) {
  StartServer();
  auto p = Start();
  ASSERT_TRUE(WaitForShow(*p)) << p->Stderr();
  x_->Stop();
  const std::optional<int> code = p->WaitExit(10s);
  ASSERT_TRUE(code.has_value()) << p->Stderr();
  EXPECT_EQ(LeftoverMedia(), std::vector<std::string>{});
}

struct ErrorBoxCase {
  const char* name;
  int depth;           // 8: a palette screen, where the palette guard's box comes up
  bool storeIsFolder;  // the key store cannot be read: the start-up's error box comes up
  const char* mode;
  int signal;
};

void PrintTo(const ErrorBoxCase& c, std::ostream* os) {
  *os << c.name;
}

class ErrorBoxSignalTest : public OutsideEndTest,
                           public ::testing::WithParamInterface<ErrorBoxCase> {};

TEST_P(ErrorBoxSignalTest, EndsTheProgramWhileTheBoxWaits) {
  const ErrorBoxCase& c = GetParam();
  StartServer({.width = 1024, .height = 768, .depth = c.depth});
  if (c.storeIsFolder) fs::create_directories(home_.RegistryFile());
  auto p = Start({c.mode});
  const auto box = WaitForWindow(*x_, OfProcess(p->Pid()), 20s);
  ASSERT_TRUE(box) << "no error box; stderr:\n" << p->Stderr();
  ASSERT_LT(box->width, x_->Width()) << "a box, not a show";
  p->Signal(c.signal);
  const std::optional<int> code = p->WaitExit(10s);
  ASSERT_TRUE(code.has_value()) << "still waiting on its box; stderr:\n" << p->Stderr();
  EXPECT_NE(*code, 0);  // the start-up failed all the same
  EXPECT_FALSE(WaitForWindow(*x_, OfProcess(p->Pid()), 0ms).has_value());
  EXPECT_EQ(LeftoverMedia(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ErrorBoxSignalTest,
    ::testing::Values(ErrorBoxCase{"UnreadableStoreSigterm", 24, true, "/s", SIGTERM},
                      ErrorBoxCase{"UnreadableStoreSigint", 24, true, "/s", SIGINT},
                      ErrorBoxCase{"UnreadableStoreSighupInTheSettings", 24, true, "/c", SIGHUP},
                      ErrorBoxCase{"PaletteScreenSigterm", 8, false, "/s", SIGTERM}),
    [](const auto& row) { return std::string(row.param.name); });

// A start-up stuck where nothing looks at the signals (here reading a key store that is a FIFO
// nobody writes to, should the store not refuse it) still ends on SIGTERM.
TEST_F(OutsideEndTest, AStartupStuckAnywhereEndsOnSigterm) {
  StartServer();
  fs::create_directories(home_.RegistryFile().parent_path());
  ASSERT_EQ(mkfifo(home_.RegistryFile().c_str(), 0600), 0);
  auto p = Start();
  std::this_thread::sleep_for(1s);  // well into the start-up
  p->Signal(SIGTERM);
  const std::optional<int> code = p->WaitExit(20s);
  ASSERT_TRUE(code.has_value()) << "SIGTERM did not end it; stderr:\n" << p->Stderr();
  EXPECT_NE(*code, 0);
  EXPECT_EQ(LeftoverMedia(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qm::e2e
