// The platform's file-name conventions and the folders the saver's settings fall back to.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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

// The user's folder of pictures, where the chooser of a picture folder opens: on Linux
// XDG_PICTURES_DIR (from the user's "user-dirs.dirs", which wins over the environment as it does
// for the desktop's own tools; else from the environment), else $HOME/Pictures; on Windows the
// Pictures known folder. UserFolder() when that does not exist.
std::string PicturesFolder();

// A folder as the user typed it, with "~" at its start standing for UserFolder(): "~" alone, or
// followed by a separator ("~/Photos"; on Windows "~\Photos" too). On Linux "$HOME" and
// "${HOME}" there do the same. Anything else, "~other" included, is left as it is.
std::string ExpandUserFolder(std::string_view typed);

// True for a folder of the system's own that a walk of the user's files must never enter,
// however a link leads there: on Linux the kernel's /proc, /sys and /dev, and any other mount of
// its proc or sys file system; none on Windows. `real` is a canonical path.
bool IsSystemFolder(const std::filesystem::path& real);

}  // namespace qm::platform
