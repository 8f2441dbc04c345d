// The folder of the program's temporary files (the media written while the show or the dialog
// runs), and a folder of its own inside it for a process that shares the names of its files with
// other processes of the program.
#pragma once

#include <string>

namespace qm::platform {

// The folder, ending in the path separator. Never fails and is asked anew on every call.
//
// Windows: the system's temporary folder (GetTempPathA into its 261-character buffer), or "c:\"
// when the system gives none. Linux: the private folder of platform/linux/xdg/private_folders.h,
// else its cache fallback; when not even that can be made, a folder that does not exist, so every
// temporary file fails to be made (the reason is on stderr) and nothing lands in a shared folder.
std::string TempDirectory();

// Gives this process a folder of its own below the temporary folder ("show-<pid>-" and a random
// part), so that several processes of the program can hold files of the same names at once (one
// show per monitor under a screensaver daemon). From then on TempDirectory names that folder,
// made anew whenever it is gone. Returns it with a trailing separator; "" when it
// cannot be made, and then nothing changes.
//
// Windows: below the system's temporary folder. Linux: below the private folder (or its cache
// fallback), 0700; the private folders of platform/linux/xdg/private_folders.h name it too.
std::string UseProcessTempSubfolder();

// Removes the process's own folder if it is empty (nothing when it has none); the next use makes
// it anew.
void RemoveProcessTempSubfolder();

}  // namespace qm::platform
