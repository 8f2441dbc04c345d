// The file operations of the temporary media: whole-file writes, existence and deletion.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace qm::platform {

// True when anything has that name: a file, a folder, on Linux a symlink too (dangling or not).
bool FileExists(const std::string& path);

// Deletes the file of that name (on Linux a symlink itself, never what it points to). False when
// nothing was deleted: missing, a folder, or refused. A read-only file is refused on Windows, as
// the system's DeleteFileA refuses it; on Linux its folder's permissions decide, not its own.
bool RemoveFile(const std::string& path);

// RemoveFile, after clearing the read-only attribute of a file on Windows.
bool RemoveFileEvenIfReadOnly(const std::string& path);

// Creates the file anew and writes all of `bytes` in one piece, readable by this user alone where
// the system has such permissions (0600 on Linux). Refuses, rather than write through or over
// it, anything that holds the name meanwhile (a file, a link). Throws std::runtime_error naming
// the file and the reason; a file that could not be written whole is removed again.
void WriteNewFile(const std::string& path, std::span<const std::byte> bytes);

}  // namespace qm::platform
