// The platform's file-name conventions and the folders the saver's settings fall back to.
#pragma once

#include <string>

namespace qm::platform {

// The separator of folder names in a path: a backslash on Windows, "/" on Linux.
extern const char kPathSeparator;

// The music folder of a fresh account, without a trailing separator: "c:\kqmusic" on Windows;
// the absolute path of $HOME/kqmusic on Linux, which has no drive c:.
std::string DefaultMusicDir();

// The root of the file system, with its separator: "c:\" on Windows, "/" on Linux.
std::string RootFolder();

// The user's own folder, where a folder chooser opens when it is given none: the home on Linux,
// %USERPROFILE% on Windows (the root folder when that is unset).
std::string UserFolder();

}  // namespace qm::platform
