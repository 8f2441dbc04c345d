// Where the Linux stand-in of the registry keeps HKEY_CURRENT_USER.
#pragma once

#include <filesystem>

namespace qm::platform {

// The file of the current user: $XDG_CONFIG_HOME/quillmoor/user.reg (XDG_CONFIG_HOME defaulting
// to ~/.config), asked anew by every Registry made.
std::filesystem::path RegistryFile();

}  // namespace qm::platform
