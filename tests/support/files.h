// File helpers for tests and the end-to-end harness: a private scratch folder, its removal, and
// whole-file reads and writes. Header-only, so that the harness needs no test library for them.
#pragma once

#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm::test {

// A new, empty folder of the caller's own (mode 0700) under the temporary directory, named
// `prefix` and six random characters.
inline std::filesystem::path MakePrivateFolder(const std::string& prefix) {
#ifdef _WIN32
  // The user's temporary folder is the user's own here; a name nobody took is all it needs.
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    if (std::filesystem::create_directory(dir)) return dir;
  }
  throw std::runtime_error("no private folder could be made");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return buf.data();
#endif
}

// Removes a folder and everything in it, also files and folders a test made read-only; errors
// are ignored (a clean-up that cannot finish must not end the test).
inline void RemoveTree(const std::filesystem::path& root) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(root, ec);
}

// The whole content of a file ("" when it cannot be read).
inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& content) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

// Gives a file or folder the time of a change an hour ago. (On Windows std::filesystem cannot set
// a folder's time: the system opens a folder only with backup semantics.)
inline void ChangedAnHourAgo(const std::filesystem::path& p) {
#ifdef _WIN32
  HANDLE h = CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + p.string());
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{};
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  t.QuadPart -= 36000000000ull;  // an hour in 100 ns
  const FILETIME before{t.LowPart, t.HighPart};
  const BOOL set = SetFileTime(h, nullptr, nullptr, &before);
  CloseHandle(h);
  if (!set) throw std::runtime_error("cannot set the time of " + p.string());
#else
  std::filesystem::last_write_time(
      p, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
#endif
}

}  // namespace qm::test
