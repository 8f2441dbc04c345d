// The password services on Linux: the system has no provider, so the lookups find only what a
// test puts in.
#include "platform/password_detail.h"

namespace qm::platform::password_detail {

VerifyScreenSavePwdFn SystemVerifyScreenSavePwd() {
  return {};
}

PwdChangePasswordFn SystemPwdChangePassword() {
  return {};
}

}  // namespace qm::platform::password_detail
