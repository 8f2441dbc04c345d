// The password services on Windows: looked up in the system folder when asked, the library kept
// while a function from it lives and freed after; none where the system has none.
#include "platform/password.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/windows/child_process.h"

namespace qm::platform {
namespace {

std::string SystemFolder() {
  char buffer[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryA(buffer, MAX_PATH);
  return std::string(buffer, n) + "\\";
}

// PASSWORD.CPL of the system folder for one scope: the fake provider of this build.
class InstalledProvider {
 public:
  InstalledProvider() : path_(SystemFolder() + "PASSWORD.CPL") {
    installed_ = CopyFileA((test::ProgramFolder() + "fake_password_provider.dll").c_str(),
                           path_.c_str(), TRUE) != FALSE;
  }
  ~InstalledProvider() {
    if (installed_) DeleteFileA(path_.c_str());
  }
  bool Installed() const { return installed_; }

 private:
  std::string path_;
  bool installed_ = false;
};

TEST(WindowsPassword, NoVerifierWhereTheSystemHasNoProvider) {
  ASSERT_EQ(GetFileAttributesA((SystemFolder() + "PASSWORD.CPL").c_str()), INVALID_FILE_ATTRIBUTES)
      << "the prefix has a PASSWORD.CPL of its own";
  EXPECT_FALSE(FindVerifyScreenSavePwd());
}

TEST(WindowsPassword, TheSystemsProviderIsLoadedAndFreedWithItsFunction) {
  InstalledProvider provider;
  ASSERT_TRUE(provider.Installed());
  {
    VerifyScreenSavePwdFn verify = FindVerifyScreenSavePwd();
    ASSERT_TRUE(verify);
    EXPECT_NE(GetModuleHandleA("PASSWORD.CPL"), nullptr);
    EXPECT_TRUE(verify(0x2a));
    EXPECT_FALSE(verify(0x2b));
    VerifyScreenSavePwdFn copy = verify;
    verify = nullptr;
    EXPECT_TRUE(copy(0x2a)) << "a copy keeps the library";
  }
  EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr) << "freed with the last copy";

  // A test's own providers stand in for the system's while they are in place.
  {
    ScopedPasswordProvidersForTesting none({});
    EXPECT_FALSE(FindVerifyScreenSavePwd());
  }
}

TEST(WindowsPassword, ThePasswordChangeOfTheSystemsMprIsCalledThrough) {
  // Wine's MPR.DLL has the entry point (and changes nothing); NT's lacks it, as a missing library.
  PwdChangePasswordFn change = FindPwdChangePassword();
  ASSERT_TRUE(change);
  EXPECT_EQ(change("SCRSAVE", 0, 0, 0), 0u);
}

}  // namespace
}  // namespace qm::platform
