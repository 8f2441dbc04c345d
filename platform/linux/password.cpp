// The password services on Linux: there is no provider, so the lookups find only what a test
// puts in.
#include "platform/password.h"

#include <mutex>
#include <utility>

namespace qm::platform {

namespace {

std::mutex& ProvidersMutex() {
  static std::mutex mutex;
  return mutex;
}

// What a test put in place; the system's own providers (here: none) otherwise.
std::optional<PasswordProviders>& Providers() {
  static std::optional<PasswordProviders> providers;
  return providers;
}

}  // namespace

VerifyScreenSavePwdFn FindVerifyScreenSavePwd() {
  std::lock_guard<std::mutex> guard(ProvidersMutex());
  return Providers() ? Providers()->verifyScreenSavePwd : VerifyScreenSavePwdFn();
}

PwdChangePasswordFn FindPwdChangePassword() {
  std::lock_guard<std::mutex> guard(ProvidersMutex());
  return Providers() ? Providers()->pwdChangePassword : PwdChangePasswordFn();
}

std::optional<PasswordProviders> SetPasswordProvidersForTesting(
    std::optional<PasswordProviders> providers) {
  std::lock_guard<std::mutex> guard(ProvidersMutex());
  return std::exchange(Providers(), std::move(providers));
}

}  // namespace qm::platform
