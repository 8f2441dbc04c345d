// TSetup on Win32: the settings dialog of Configure mode with the system's common controls.
//
// It creates its controls from SetupLayout(), shows what SetupModel sets through the SetupView
// calls, and forwards the user's events to the model; the dialog's rules all live there. The
// settings are the process-wide ones (Settings(), already loaded by the caller).
#pragma once

#include <windows.h>

#include <functional>

#include "saver/setup/setup_layout.h"

namespace qm::saver {

// Shows the dialog modally over `owner` (may be null) and returns when it has closed: IDOK after
// OK has written the settings, IDCANCEL after Cancel, Escape or any other close. `runTestShow`
// shows the slideshow window modally and returns when it has closed; TestMode is set meanwhile.
int RunSetupDialog(HWND owner, const std::function<void()>& runTestShow);

// The dialog item id of a control of the dialog's table (GetDlgItem on its parent finds it).
int SetupControlId(SetupControl control);

}  // namespace qm::saver
