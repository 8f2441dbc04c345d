// The portable half of password.h: a test's providers stand in for the system's, which each
// platform looks up (password_detail.h) only while no test has put its own in place.
#include "platform/password.h"

#include <mutex>
#include <utility>

#include "platform/password_detail.h"

namespace qm::platform {

namespace {

std::mutex& OverrideMutex() {
  static std::mutex mutex;
  return mutex;
}

// What a test put in place of the system's providers; nothing while the system's are used.
std::optional<PasswordProviders>& Override() {
  static std::optional<PasswordProviders> providers;
  return providers;
}

}  // namespace

VerifyScreenSavePwdFn FindVerifyScreenSavePwd() {
  {
    std::lock_guard<std::mutex> guard(OverrideMutex());
    if (Override()) return Override()->verifyScreenSavePwd;
  }
  return password_detail::SystemVerifyScreenSavePwd();
}

PwdChangePasswordFn FindPwdChangePassword() {
  {
    std::lock_guard<std::mutex> guard(OverrideMutex());
    if (Override()) return Override()->pwdChangePassword;
  }
  return password_detail::SystemPwdChangePassword();
}

std::optional<PasswordProviders> SetPasswordProvidersForTesting(
    std::optional<PasswordProviders> providers) {
  std::lock_guard<std::mutex> guard(OverrideMutex());
  return std::exchange(Override(), std::move(providers));
}

}  // namespace qm::platform
