// The host of the subscription page, a setting of the user: HKEY_CURRENT_USER
// "\Software\Talvence\Mailing List", string value "WebHost". Read only; nothing is ever written.
#pragma once

#include <string>

namespace qm::maillist {

inline constexpr const char* kMailingListKey = "\\Software\\Talvence\\Mailing List";

// The setting, checked as the saver's settings dialog checks its own (qm::ReadWebHost): the
// default host when it is missing or empty, and when it is not a plain host name with an optional
// port, which is then said on stderr.
std::string ReadWebHost();

}  // namespace qm::maillist
