// The file operations of the temporary media and of the file stores: whole-file writes,
// atomic replacement, existence, deletion, and the process's current folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::platform {

// True when anything has that name: a file, a folder, on Linux a symlink too (dangling or not).
bool FileExists(const std::string& path);

// What ReadRegularFile read of a file: its first bytes and the size it had when opened.
struct FileStart {
  std::string bytes;
  std::uintmax_t size = 0;
};

// The first `readAtMost` bytes of the regular file of that name, if its size is at most
// `maxSize`; nullopt for anything else: missing, unreadable, a folder, a FIFO or a device (as the
// open file tells, so that nothing swapped in after a look at the name is read; opened without
// waiting, so a FIFO in the file's place never holds the caller), or a larger file, which is
// never read. A file that grows while it is read may give more than its size.
std::optional<FileStart> ReadRegularFile(const std::string& path, std::uintmax_t maxSize,
                                         std::size_t readAtMost);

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

// The permission bits of a file that WriteFileAtomically replaces (on Linux; on Windows the file
// takes its folder's permissions either way, and only the temporary name differs).
enum class ReplacedMode {
  kKeepExisting,  // an existing file keeps its bits; a new one is private (0600, less the umask)
  // Always private to the user (0600), and the caller holds the file's write lock: the temporary
  // name is then fixed (<file>.tmp), so one that a killed writer left is replaced, not piled up.
  // The key store.
  kLockedPrivate,
};

// Replaces `file` with `content` atomically: a fresh temporary file in the same folder, written,
// flushed to the disk and renamed over the old one; the folder is flushed too, so a crash leaves
// the old or the new file whole. A symlink is followed and its target replaced, so the link
// stays. On failure the old file is untouched, no temporary file remains, and the reason is in
// `error` when given. The file stores of Linux (the key store, the initialisation files, the
// daemon's preferences) all write through it. On Windows the rename is MoveFileExA with
// write-through, and a link is replaced itself.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content,
                         std::string* error = nullptr,
                         ReplacedMode mode = ReplacedMode::kKeepExisting);

// Makes `folder` the process's current folder. False, with the system's reason in `error`, when it
// cannot.
bool SetCurrentFolder(const std::string& folder, std::string& error);

}  // namespace qm::platform
