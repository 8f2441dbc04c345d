// The start-up paths that need no window: the password change with and without a provider, the
// window handle of a preview, and the silent end of a second instance. The windowed paths run in
// the end-to-end tests.
#include "saver/host/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/instance_lock.h"
#include "platform/password.h"
#include "saver/mode/run_mode.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

struct ChangeCall {
  std::string key;
  platform::NativeWindow window;
  std::uint32_t reserved1, reserved2;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No display: a message box would wait for a user. Errors still go to stderr.
    if (const char* d = getenv("DISPLAY")) savedDisplay_ = d;
    unsetenv("DISPLAY");
    RunMode = RunModeKind::Saver;
  }
  void TearDown() override {
    if (!savedDisplay_.empty()) setenv("DISPLAY", savedDisplay_.c_str(), 1);
    RunMode = RunModeKind::Saver;
  }

  // Runs the start-up for these arguments; `err` receives what it wrote to stderr.
  int Run(std::vector<std::string> args, std::string* err = nullptr) {
    args.insert(args.begin(), "Quillmoor");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    const int code = Startup(static_cast<int>(args.size()), argv.data());
    const std::string text = testing::internal::GetCapturedStderr();
    if (err) *err = text;
    return code;
  }

  platform::PasswordProviders RecordingProvider() {
    platform::PasswordProviders p;
    p.pwdChangePassword = [this](std::string_view key, platform::NativeWindow w, std::uint32_t r1,
                                 std::uint32_t r2) {
      calls_.push_back({std::string(key), w, r1, r2});
      return 1u;
    };
    return p;
  }

  test::TempHome home_;
  std::string savedDisplay_;
  std::vector<ChangeCall> calls_;
};

TEST_F(StartupTest, PasswordChangeCallsTheProviderWithTheWindowHandle) {
  platform::ScopedPasswordProvidersForTesting fake(RecordingProvider());
  std::string err;
  EXPECT_EQ(Run({"/a", "4711"}, &err), kExitOk);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].key, "SCRSAVE");
  EXPECT_EQ(calls_[0].window, 4711u);
  EXPECT_EQ(calls_[0].reserved1, 0u);
  EXPECT_EQ(calls_[0].reserved2, 0u);
  EXPECT_EQ(err, "");
  EXPECT_EQ(RunMode, RunModeKind::ChangePassword);
}

TEST_F(StartupTest, PasswordChangeWithAProviderRejectsAHandleThatIsNoInteger) {
  platform::ScopedPasswordProvidersForTesting fake(RecordingProvider());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/a", "xyz"}, {"apple"}, {"-a", "0x10"}}) {
    std::string err;
    EXPECT_EQ(Run(args, &err), kExitError) << args[0];
    const std::string value = args.size() > 1 ? UpperCase(args[1]) : "";
    EXPECT_NE(err.find("'" + value + "' is not a valid integer value"), std::string::npos) << err;
  }
  EXPECT_TRUE(calls_.empty());
}

TEST_F(StartupTest, PasswordChangeWithoutAProviderEndsQuietlyWhateverTheHandle) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/a", "xyz"}, {"/a", "12"}, {"a"}}) {
    std::string err;
    EXPECT_EQ(Run(args, &err), kExitOk) << args[0];
    EXPECT_EQ(err, "");
  }
}

TEST_F(StartupTest, PasswordChangeIgnoresTheInstanceLock) {
  const auto other = platform::InstanceLock::Acquire("KQSaverSemaphore");
  ASSERT_TRUE(other);
  platform::ScopedPasswordProvidersForTesting fake(RecordingProvider());
  EXPECT_EQ(Run({"/a", "5"}), kExitOk);
  EXPECT_EQ(calls_.size(), 1u);
}

TEST_F(StartupTest, PreviewChecksItsWindowHandleAfterTheLock) {
  std::string err;
  EXPECT_EQ(Run({"/p", "wnd"}, &err), kExitError);
  EXPECT_EQ(RunMode, RunModeKind::Preview);
  EXPECT_NE(err.find("'WND' is not a valid integer value"), std::string::npos) << err;

  // A second instance ends before it looks at the handle.
  const auto other = platform::InstanceLock::Acquire("KQSaverSemaphore");
  ASSERT_TRUE(other);
  EXPECT_EQ(Run({"/p", "wnd"}, &err), kExitOk);
  EXPECT_EQ(err, "");
}

TEST_F(StartupTest, ASecondInstanceEndsSilentlyInEveryWindowMode) {
  const auto other = platform::InstanceLock::Acquire("KQSaverSemaphore");
  ASSERT_TRUE(other);
  for (const char* arg : {"/s", "/c", "", "/p", "x"}) {
    std::string err;
    EXPECT_EQ(Run({arg}, &err), kExitOk) << arg;
    EXPECT_EQ(err, "") << arg;
  }
}

}  // namespace
}  // namespace qm::saver
