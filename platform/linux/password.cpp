#include "platform/password.h"

#include <mutex>
#include <utility>

namespace qm::platform {

namespace {

std::mutex& ProvidersMutex() {
  static std::mutex mutex;
  return mutex;
}

// Empty unless a test put a fake in: this platform has no password provider.
PasswordProviders& Providers() {
  static PasswordProviders providers;
  return providers;
}

}  // namespace

VerifyScreenSavePwdFn FindVerifyScreenSavePwd() {
  std::lock_guard<std::mutex> guard(ProvidersMutex());
  return Providers().verifyScreenSavePwd;
}

PwdChangePasswordFn FindPwdChangePassword() {
  std::lock_guard<std::mutex> guard(ProvidersMutex());
  return Providers().pwdChangePassword;
}

PasswordProviders SetPasswordProvidersForTesting(PasswordProviders providers) {
  std::lock_guard<std::mutex> guard(ProvidersMutex());
  return std::exchange(Providers(), std::move(providers));
}

}  // namespace qm::platform
