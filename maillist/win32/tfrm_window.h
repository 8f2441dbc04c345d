// Tfrm on Win32: the sign-up form with the system's controls and message boxes.
//
// It creates its controls from SignUpLayout(), shows what SignUpModel sets through the
// SignUpView calls and forwards the form's activation, the click in the address field and the
// two buttons to the model; the form's rules all live there.
#pragma once

#include <string>

#include "maillist/signup_layout.h"

namespace qm::maillist {

// Shows the form and returns when it has closed (after a subscription was handed to the
// browser, after Cancel with Yes, or when its window was closed). `webHost`: the host of the
// subscription page, already checked (ReadWebHost).
void RunSignUpForm(std::string webHost);

// The dialog item id of a control of the form's table (GetDlgItem on its parent finds it).
int SignUpControlId(SignUpControl control);

}  // namespace qm::maillist
