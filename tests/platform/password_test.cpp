#include "platform/password.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::platform {
namespace {

TEST(PasswordProvidersTest, NoneOnThisPlatformUnlessATestPlugsOneIn) {
  EXPECT_FALSE(FindVerifyScreenSavePwd());
  EXPECT_FALSE(FindPwdChangePassword());

  NativeWindow verified = 0;
  std::string provider;
  {
    ScopedPasswordProvidersForTesting fake(
        {[&](NativeWindow w) {
           verified = w;
           return false;
         },
         [&](std::string_view name, NativeWindow, std::uint32_t, std::uint32_t) {
           provider = name;
           return 0u;
         }});
    VerifyScreenSavePwdFn verify = FindVerifyScreenSavePwd();
    ASSERT_TRUE(verify);
    EXPECT_FALSE(verify(0x2a00005));
    EXPECT_EQ(verified, 0x2a00005u);
    PwdChangePasswordFn change = FindPwdChangePassword();
    ASSERT_TRUE(change);
    change("SCRSAVE", 7, 0, 0);
    EXPECT_EQ(provider, "SCRSAVE");
  }
  EXPECT_FALSE(FindVerifyScreenSavePwd()) << "the fake outlived its scope";
}

}  // namespace
}  // namespace qm::platform
