// The file operations on Windows, through the A functions: the names are the system's narrow
// texts (the active code page), as GetTempPathA gives them.
#include "platform/files.h"

#include <windows.h>

#include "platform/path_name.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace qm::platform {

namespace {

// The system's text for an error code, without its line ending.
std::string ErrorText(DWORD error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message =
      length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message;
}

[[noreturn]] void Fail(const std::string& what, const std::string& file, DWORD error) {
  throw std::runtime_error(what + " " + file + ": " + ErrorText(error));
}

// Writes all of `bytes` to `file`, however the system splits the write: ERROR_SUCCESS or the
// reason it stopped.
DWORD WriteAll(HANDLE file, std::span<const std::byte> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  return ERROR_SUCCESS;
}

}  // namespace

std::optional<FileStart> ReadRegularFile(const std::string& path, std::uintmax_t maxSize,
                                         std::size_t readAtMost) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  struct Closer {
    HANDLE handle;
    ~Closer() { CloseHandle(handle); }
  } closer{file};
  // A pipe, a console or a device (a name like "COM1.mid" opens one) is no file on a disk.
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
      static_cast<std::uintmax_t>(size.QuadPart) > maxSize)
    return std::nullopt;
  FileStart start;
  start.size = static_cast<std::uintmax_t>(size.QuadPart);
  // No more than readAtMost, so within a size_t wherever size_t is narrower than a file's size.
  start.bytes.resize(
      static_cast<std::size_t>(std::min<std::uintmax_t>(readAtMost, start.size + 1)));
  std::size_t used = 0;
  while (used < start.bytes.size()) {
    const std::size_t left = start.bytes.size() - used;
    DWORD got = 0;
    if (!ReadFile(file, start.bytes.data() + used,
                  static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30)), &got, nullptr))
      return std::nullopt;
    if (got == 0) break;
    used += got;
  }
  start.bytes.resize(used);
  return start;
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RemoveFile(const std::string& path) {
  return DeleteFileA(path.c_str()) != FALSE;
}

bool RemoveFileEvenIfReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    SetFileAttributesA(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  return RemoveFile(path);
}

void WriteNewFile(const std::string& path, std::span<const std::byte> bytes) {
  // CREATE_NEW: whatever took the name since it was deleted is refused, never overwritten.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("cannot create", path, GetLastError());
  DWORD error = WriteAll(file, bytes);
  if (!CloseHandle(file) && error == ERROR_SUCCESS) error = GetLastError();
  if (error != ERROR_SUCCESS) {
    DeleteFileA(path.c_str());  // no half-written file
    Fail("cannot write", path, error);
  }
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content,
                         std::string* error, ReplacedMode mode) {
  auto fail = [&](const std::string& what, const std::string& name, DWORD code) {
    if (error) *error = what + " " + name + ": " + ErrorText(code);
    return false;
  };
  const std::string target = NameOfPath(file);
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    if (error) *error = target + " is not a regular file";
    return false;
  }
  // The file's permissions are its folder's, inherited by the temporary file: Windows has no
  // mode bits to keep or to narrow.
  std::string temp;
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (mode == ReplacedMode::kLockedPrivate) {
    // Under the caller's lock the name is ours: what a killed writer left there goes first.
    temp = target + ".tmp";
    if (!DeleteFileA(temp.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
      return fail("cannot remove", temp, GetLastError());
    handle = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (handle == INVALID_HANDLE_VALUE) return fail("cannot create", temp, GetLastError());
  }
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temp =
        target + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    handle = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
        GetLastError() != ERROR_ALREADY_EXISTS)
      return fail("cannot create", temp, GetLastError());
  }
  if (handle == INVALID_HANDLE_VALUE) return fail("cannot create", temp, ERROR_FILE_EXISTS);

  DWORD code = WriteAll(handle, std::as_bytes(std::span(content.data(), content.size())));
  if (code == ERROR_SUCCESS && !FlushFileBuffers(handle)) code = GetLastError();
  if (!CloseHandle(handle) && code == ERROR_SUCCESS) code = GetLastError();
  if (code != ERROR_SUCCESS) {
    DeleteFileA(temp.c_str());
    return fail("cannot write", temp, code);
  }
  // MOVEFILE_WRITE_THROUGH returns once the rename is on the disk.
  if (!MoveFileExA(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    code = GetLastError();
    DeleteFileA(temp.c_str());
    return fail("cannot replace", target, code);
  }
  return true;
}

bool SetCurrentFolder(const std::string& folder, std::string& error) {
  if (SetCurrentDirectoryA(folder.c_str()) != FALSE) return true;
  error = ErrorText(GetLastError());
  return false;
}

}  // namespace qm::platform
