// The maker's web host, a setting of the user: HKEY_CURRENT_USER "\Software\Talvence\Mailing
// List", string value "WebHost". Read only; nothing is ever written back.
#pragma once

#include <string>

namespace qm::maillist {

// The setting, or kDefaultWebHost when the key or the value is missing, empty, not a string or
// unreadable.
std::string ReadWebHost();

}  // namespace qm::maillist
