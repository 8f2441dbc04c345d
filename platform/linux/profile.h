// Initialisation files (".INI") on Linux, edited the way the system's private-profile functions
// edit them, and the whole-file reads and atomic replacements that the Linux file stores share.
//
// WritePrivateProfileStringA changes one key and leaves the rest of the file as it was, byte for
// byte: other sections, keys, comments, blank lines and each line's ending (CRLF or LF). Section
// and key names compare case-insensitively, as the system compares them. A file name that is not
// an absolute path lives in the emulated Windows folder, $XDG_CONFIG_HOME/quillmoor/.
//
// The file is replaced atomically (a temporary file beside it, flushed to the disk, renamed over
// it), so a crash leaves the old or the new file whole; writers in one folder take turns.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile.h"

namespace qm::platform {

// WritePrivateProfileStringA (platform/profile.h) here: returns false, changing nothing, when the
// file cannot be read or written, or when a name or the value holds a line break or NUL (the
// format cannot hold them), or a name is empty, a section name holds "]" or a key holds "=".

// The emulated Windows folder: $XDG_CONFIG_HOME/quillmoor (XDG_CONFIG_HOME defaulting to
// ~/.config). Not created here.
std::filesystem::path WindowsDirectory();

// Where the system looks for an initialisation file of that name: an absolute path as it is,
// anything else inside WindowsDirectory().
std::filesystem::path ProfilePath(std::string_view fileName);

// The text of an initialisation file after that change (the edit itself, without the file).
// New lines take the ending of the file's first line; a file without one gets CRLF.
std::string SetProfileString(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);

// The whole content of `file`; nullopt when it cannot be opened or read, with the errno value in
// `error` when given (ENOENT: there is no such file).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, int* error = nullptr);

// Replaces `file` with `content` atomically: a fresh temporary file in the same folder, written,
// flushed to the disk and renamed over the old one; the folder is flushed too. A symlink is
// followed and its target replaced, so the link stays. An existing file keeps its permission
// bits; a new one gets 0666 less the umask. On failure the old file is untouched, no temporary
// file remains, and the reason is in `error` when given.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content,
                         std::string* error = nullptr);

}  // namespace qm::platform
