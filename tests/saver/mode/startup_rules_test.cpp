// The start-up's rules through a recording host: which modes the palette guard applies to and
// when, what a refusal ends, the lock around the preview and the windows, the password change
// without either, and a daemon's window without the lock. The same cases run on Linux and under
// Wine (there on the real semaphore).
#include "saver/mode/startup_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/instance_lock.h"
#include "platform/password.h"
#include "saver/mode/run_mode.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

// Records what the rules asked of it, in order, as short words.
class RecordingHost final : public StartupHost {
 public:
  bool paletteRefuses = false;
  bool daemonWindow = false;
  bool prepareFails = false;
  std::vector<std::string> calls;
  std::vector<std::string> errors;

  bool PaletteGuardPasses() override {
    calls.push_back(HeldByUs() ? "guard(locked)" : "guard");
    return !paletteRefuses;
  }
  void ReportError(std::string_view text) override { errors.emplace_back(text); }
  bool SaverInDaemonWindow() override { return daemonWindow; }
  bool PrepareDaemonWindow() override {
    calls.push_back("prepare");
    return !prepareFails;
  }
  int RunPreview(std::uint32_t window) override {
    calls.push_back(std::string(HeldByUs() ? "preview(locked) " : "preview ") +
                    std::to_string(window));
    return 7;
  }
  int RunWindowMode() override {
    calls.push_back(std::string(HeldByUs() ? "window(locked) " : "window ") +
                    (RunMode == RunModeKind::Configure ? "configure" : "saver"));
    return 8;
  }

 private:
  // True while the start-up holds the instance semaphore (nobody else can take it then).
  static bool HeldByUs() { return platform::InstanceLock::Acquire(kSemaphoreName) == nullptr; }
};

int Start(RecordingHost& host, std::vector<std::string> args) {
  args.insert(args.begin(), "Quillmoor");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return RunStartup(static_cast<int>(args.size()), argv.data(), host);
}

class StartupRulesTest : public ::testing::Test {
 protected:
  void SetUp() override { RunMode = RunModeKind::Saver; }
  void TearDown() override { RunMode = RunModeKind::Saver; }
  test::TempHome home_;  // the lock's file on Linux, a registry and temporary folder of its own
  // No provider: the password change finds none unless a case puts one in.
  platform::ScopedPasswordProvidersForTesting noProvider_{platform::PasswordProviders{}};
};

struct ModeCase {
  std::vector<std::string> args;
  int exitCode;
  std::vector<std::string> calls;
};

class StartupModeTest : public StartupRulesTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StartupModeTest, GuardsLockAndHandsOver) {
  RecordingHost host;
  EXPECT_EQ(Start(host, GetParam().args), GetParam().exitCode);
  EXPECT_EQ(host.calls, GetParam().calls);
  EXPECT_TRUE(host.errors.empty());
  // The lock went with the start-up.
  EXPECT_NE(platform::InstanceLock::Acquire(kSemaphoreName), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StartupModeTest,
    ::testing::Values(
        // Preview: guarded before the lock, runs inside it.
        ModeCase{{"/p", "1234"}, 7, {"guard", "preview(locked) 1234"}},
        // Configure: guarded before the lock and once more inside it.
        ModeCase{{"/c:99"}, 8, {"guard", "guard(locked)", "window(locked) configure"}},
        ModeCase{{}, 8, {"guard", "guard(locked)", "window(locked) configure"}},
        // Saver: guarded once, inside the lock.
        ModeCase{{"/s"}, 8, {"guard(locked)", "window(locked) saver"}},
        ModeCase{{"x"}, 8, {"guard(locked)", "window(locked) saver"}},
        // The password change: neither guard nor lock nor window.
        ModeCase{{"/a", "5"}, kExitOk, {}}));

TEST_F(StartupRulesTest, APaletteScreenEndsEveryWindowModeWithNothingRun) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/p", "1"}, {"/c"}, {"/s"}}) {
    RecordingHost host;
    host.paletteRefuses = true;
    EXPECT_EQ(Start(host, args), kExitError) << args[0];
    ASSERT_EQ(host.calls.size(), 1u) << args[0];
    EXPECT_EQ(host.calls[0], args[0] == "/s" ? "guard(locked)" : "guard") << args[0];
    EXPECT_NE(platform::InstanceLock::Acquire(kSemaphoreName), nullptr) << args[0];
  }
}

TEST_F(StartupRulesTest, ASecondInstanceEndsSilentlyAndThePasswordChangeStillRuns) {
  const auto other = platform::InstanceLock::Acquire(kSemaphoreName);
  ASSERT_TRUE(other);
  for (const char* arg : {"/s", "/c", "/p"}) {
    RecordingHost host;
    EXPECT_EQ(Start(host, {arg, "12"}), kExitOk) << arg;
    // Only the guard that comes before the lock ran (Saver has none); nothing was handed over.
    EXPECT_EQ(host.calls.size(), std::string(arg) == "/s" ? 0u : 1u) << arg;
    EXPECT_TRUE(host.errors.empty()) << arg;
  }
  std::vector<platform::NativeWindow> changed;
  platform::PasswordProviders provider;
  provider.pwdChangePassword = [&](std::string_view key, platform::NativeWindow w, std::uint32_t,
                                   std::uint32_t) {
    EXPECT_EQ(key, "SCRSAVE");
    changed.push_back(w);
    return 0u;
  };
  platform::ScopedPasswordProvidersForTesting withProvider(provider);
  RecordingHost host;
  EXPECT_EQ(Start(host, {"/a", "77"}), kExitOk);
  EXPECT_EQ(changed, std::vector<platform::NativeWindow>{77});
}

TEST_F(StartupRulesTest, AWindowHandleThatIsNoIntegerIsReported) {
  RecordingHost host;
  EXPECT_EQ(Start(host, {"/p", "wnd"}), kExitError);
  EXPECT_EQ(host.errors, std::vector<std::string>{"'WND' is not a valid integer value"});
  EXPECT_EQ(host.calls, std::vector<std::string>{"guard"});
}

TEST_F(StartupRulesTest, ADaemonsWindowTakesNoLockAndMayRefuse) {
  RecordingHost host;
  host.daemonWindow = true;
  EXPECT_EQ(Start(host, {"-root"}), 8);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"guard", "prepare", "window saver"}));

  RecordingHost refusing;
  refusing.daemonWindow = true;
  refusing.prepareFails = true;
  EXPECT_EQ(Start(refusing, {"-root"}), kExitError);
  EXPECT_EQ(refusing.calls, (std::vector<std::string>{"guard", "prepare"}));
}

}  // namespace
}  // namespace qm::saver
