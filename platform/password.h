// The system's screen-saver password services, looked up at run time.
//
// Where a system offers them, a provider verifies the password before the show may end
// (VerifyScreenSavePwd) and changes the saver's password (PwdChangePasswordA).
//
// Windows: VerifyScreenSavePwd of PASSWORD.CPL and PwdChangePasswordA of MPR.DLL, both loaded from
// the system folder at the lookup and freed when the last copy of the function returned is gone.
// NT-family systems (and Wine) have no PASSWORD.CPL, so the show ends without a check there.
// Linux: no such provider; both lookups find nothing and the callers take their "not found" paths.
//
// Tests plug in fakes with SetPasswordProvidersForTesting to exercise the found paths.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace qm::platform {

// A window as the password services see it: the native window (an HWND, an X11 window id), 0 for
// none.
using NativeWindow = std::uintptr_t;

// VerifyScreenSavePwd(window): shows the password dialog over the window and returns true when
// the user may leave the saver. Runs its own event loop while the dialog is up.
using VerifyScreenSavePwdFn = std::function<bool(NativeWindow window)>;

// PwdChangePasswordA(regKeyName, window, reserved1, reserved2): the dialog that changes the
// password of the given provider ("SCRSAVE"); the saver passes 0, 0 and ignores the result.
using PwdChangePasswordFn =
    std::function<std::uint32_t(std::string_view regKeyName, NativeWindow window,
                                std::uint32_t reserved1, std::uint32_t reserved2)>;

// The provider's entry point, or an empty function when there is none ("not found").
VerifyScreenSavePwdFn FindVerifyScreenSavePwd();
PwdChangePasswordFn FindPwdChangePassword();

struct PasswordProviders {
  VerifyScreenSavePwdFn verifyScreenSavePwd;  // empty: not found
  PwdChangePasswordFn pwdChangePassword;      // empty: not found
};

// Puts a test's providers in place of the system's (an empty function: "not found"), or, given
// nullopt, goes back to the system's own; returns what was in place before (nullopt: the
// system's), so a test can put it back.
std::optional<PasswordProviders> SetPasswordProvidersForTesting(
    std::optional<PasswordProviders> providers);

// Sets the providers for one scope and restores the previous ones when it ends.
class ScopedPasswordProvidersForTesting {
 public:
  explicit ScopedPasswordProvidersForTesting(PasswordProviders providers)
      : previous_(SetPasswordProvidersForTesting(std::move(providers))) {}
  ~ScopedPasswordProvidersForTesting() { SetPasswordProvidersForTesting(std::move(previous_)); }
  ScopedPasswordProvidersForTesting(const ScopedPasswordProvidersForTesting&) = delete;
  ScopedPasswordProvidersForTesting& operator=(const ScopedPasswordProvidersForTesting&) = delete;

 private:
  std::optional<PasswordProviders> previous_;
};

}  // namespace qm::platform
