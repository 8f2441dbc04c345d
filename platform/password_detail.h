// What each platform supplies to password.h: the system's own providers, looked up each time
// (an empty function: the system has none). Defined in linux/password.cpp, windows/password.cpp.
#pragma once

#include "platform/password.h"

namespace qm::platform::password_detail {

VerifyScreenSavePwdFn SystemVerifyScreenSavePwd();
PwdChangePasswordFn SystemPwdChangePassword();

}  // namespace qm::platform::password_detail
