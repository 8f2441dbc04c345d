// Initialisation files (".INI") on Linux, edited the way the system's private-profile functions
// edit them, and the whole-file reads and private folders that the Linux file stores share (their
// atomic replacement is WriteFileAtomically of platform/files.h).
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

// WritePrivateProfileStringA (platform/profile.h) here: missing folders are made as
// MakePrivateFolders makes them, and the value is kept as given, blanks included. It returns
// false, changing nothing, when the file cannot be read or written, or when a name or the value
// holds a line break or NUL (the format cannot hold them), or a name is blank, a section name
// holds "]", or a key holds "=" or begins (after blanks) with ";", "#" or "[" (it would read back
// as a comment or a section header, and never be found again).

// The emulated Windows folder: $XDG_CONFIG_HOME/quillmoor (XDG_CONFIG_HOME defaulting to
// ~/.config). Not created here.
std::filesystem::path WindowsDirectory();

// Where the system looks for an initialisation file of that name: an absolute path as it is,
// anything else inside WindowsDirectory().
std::filesystem::path ProfilePath(std::string_view fileName);

// The text of an initialisation file after that change (the edit itself, without the file): the
// text unchanged for what WritePrivateProfileStringA refuses. New lines take the ending of the
// file's first line; a file without one gets CRLF.
std::string SetProfileString(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);

// The whole content of `file`; nullopt when it cannot be opened or read, with the errno value in
// `error` when given (ENOENT: there is no such file). Only a regular file (or a link to one) is
// read: a folder gives EISDIR, and a FIFO, socket or device EINVAL at once, without waiting for
// a writer or touching the device.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, int* error = nullptr);

// Creates `dir` and its missing parents as private folders of the user (0700, less the umask);
// folders that exist stay as they are. False, with the reason in `error` when given, when a
// folder cannot be made or a part of the path is no folder. The key store and the
// initialisation files make their folders with it, so the two agree.
bool MakePrivateFolders(const std::filesystem::path& dir, std::string* error = nullptr);

}  // namespace qm::platform
