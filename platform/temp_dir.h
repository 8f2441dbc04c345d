// The private per-user folder for temporary files.
//
// $XDG_RUNTIME_DIR/quillmoor/ when that variable is set, otherwise
// ${TMPDIR:-/tmp}/quillmoor-<uid>/; each candidate is created 0700 and accepted only when it is a
// real folder (not a symlink), owned by the user and not open to others. When neither can be had, a
// private folder under the user's cache folder is used. A shared, world-writable folder is never
// handed out; a candidate that is refused is left as it is and named on stderr (once per process).
// A process may ask for a folder of its own inside it.
#pragma once

#include <string>

namespace qm::platform {

// The folder with a trailing "/", or "" when no private folder can be made at all.
std::string PrivateTempDirectory();

// The folder of the user's cache fallback ($XDG_CACHE_HOME/quillmoor/tmp/, ~/.cache default),
// created private; "" when it cannot be made.
std::string PrivateCacheDirectory();

// Gives this process a folder of its own below the private temporary folder ("show-<pid>-" and a
// random part, 0700), so that several processes of the program can hold files of the same names
// at once (one show per monitor under a screensaver daemon). From then on both folders above
// name that folder inside them, made anew whenever it is gone. Returns it with a trailing "/";
// "" when it cannot be made, and then nothing changes.
std::string UseProcessTempSubfolder();

// Removes the process's own folder if it is empty (nothing when it has none); the next use makes
// it anew.
void RemoveProcessTempSubfolder();

}  // namespace qm::platform
