// Initialisation files (".INI") through the system's private-profile function.
#pragma once

#include <string_view>

namespace qm::platform {

// Sets `key` in `section` of the initialisation file to `value`, creating the file, the section or
// the key when missing, and leaving every other section, key and comment as it was. Section and
// key names compare case-insensitively. A file name without a folder lives in the system's Windows
// folder (on Linux: the emulated one of platform/linux/xdg/profile.h). Returns false when the file
// cannot be written; on Linux also, changing nothing, when the text could not stand in the file.
//
// Windows: the system's own WritePrivateProfileStringA. Linux: the edit of
// platform/linux/xdg/profile.h, which keeps the file byte for byte and replaces it atomically.
bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, std::string_view fileName);

}  // namespace qm::platform
