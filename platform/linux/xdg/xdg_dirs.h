// The user's base folders on Linux, resolved the way the XDG base-directory rules say: a variable
// that is unset, empty or relative is ignored.
#pragma once

#include <filesystem>

namespace qm::platform {

// $HOME, or the home folder of the password database when HOME is unset or empty; made absolute.
std::filesystem::path HomeDirectory();

// $XDG_CONFIG_HOME, else HomeDirectory()/.config.
std::filesystem::path ConfigHome();

// $XDG_CACHE_HOME, else HomeDirectory()/.cache.
std::filesystem::path CacheHome();

}  // namespace qm::platform
