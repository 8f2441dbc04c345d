// The private per-user folders that the Linux temporary folder and instance lock live in.
//
// $XDG_RUNTIME_DIR/quillmoor/ when that variable is set, otherwise
// ${TMPDIR:-/tmp}/quillmoor-<uid>/; each candidate is created 0700 and accepted only when it is a
// real folder (not a symlink), owned by the user and not open to others. When neither can be had, a
// private folder under the user's cache folder is used. A shared, world-writable folder is never
// handed out; a candidate that is refused is left as it is and named on stderr (once per process).
// Once the process has a folder of its own (UseProcessTempSubfolder, platform/temp_dir.h), both
// name that folder inside them, made anew whenever it is gone.
#pragma once

#include <string>

namespace qm::platform {

// The folder with a trailing "/", or "" when no private folder can be made at all.
std::string PrivateTempDirectory();

// The folder of the user's cache fallback ($XDG_CACHE_HOME/quillmoor/tmp/, ~/.cache default),
// created private; "" when it cannot be made.
std::string PrivateCacheDirectory();

}  // namespace qm::platform
