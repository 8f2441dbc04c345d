// The folder of the program's temporary files (the media written while the show or the dialog
// runs).
#pragma once

#include <string>

namespace qm::platform {

// The folder, ending in the path separator. Never fails and is asked anew on every call.
//
// Windows: the system's temporary folder (GetTempPathA into its 261-character buffer), or "c:\"
// when the system gives none. Linux: the private folder of platform/linux/private_folders.h, else
// its cache fallback; when not even that can be made, a folder that does not exist, so every
// temporary file fails to be made (the reason is on stderr) and nothing lands in a shared folder.
std::string TempDirectory();

}  // namespace qm::platform
