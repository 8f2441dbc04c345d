// Initialisation-file edits that keep the file as it was outside the one key they change.
//
// The text is handled as a list of lines, each with its own ending, so nothing the editor does not
// touch is ever re-spelled. Writers lock the folder (an flock on the folder itself, so nothing is
// left behind), read the file, and replace it by rename.
#include "platform/linux/xdg/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/linux/xdg/xdg_dirs.h"
#include "platform/text.h"

namespace qm::platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsComment(std::string_view trimmed) {
  return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

// The name of a section header line ("[ boot ]" gives "boot"), or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  std::string_view t = TrimBlanks(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  std::size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(t.substr(1, close - 1));
}

// The key of a "key=value" line, or nullopt for a comment or a line without "=".
std::optional<std::string_view> KeyName(std::string_view line) {
  std::string_view t = TrimBlanks(line);
  if (t.empty() || IsComment(t)) return std::nullopt;
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(0, eq));
}

std::string ErrnoText(const char* what, const std::filesystem::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

// The whole file, "" for a missing one, nullopt when it exists but cannot be read (so that an
// unreadable file is never replaced by one holding only the new key).
std::optional<std::string> ReadExisting(const std::filesystem::path& p) {
  int error = 0;
  std::optional<std::string> text = ReadWholeFile(p, &error);
  if (!text && error == ENOENT) return std::string();
  return text;
}

// Holds an exclusive flock on a folder while it lives; writers of one folder take turns.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Whether the key can be written so that it is found again and the file keeps its shape: no line
// break or NUL anywhere, names not blank, no "]" in the section name, no "=" in the key, and a key
// that does not begin like a comment or a section header.
bool CanWrite(std::string_view section, std::string_view key, std::string_view value) {
  if (TrimBlanks(section).empty() || TrimBlanks(key).empty()) return false;
  if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value))
    return false;
  if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos)
    return false;
  const char first = TrimBlanks(key).front();
  return first != ';' && first != '#' && first != '[';
}

}  // namespace

std::filesystem::path WindowsDirectory() {
  return ConfigHome() / "quillmoor";
}

std::filesystem::path ProfilePath(std::string_view fileName) {
  std::filesystem::path name(fileName);
  if (name.is_absolute()) return name;
  return WindowsDirectory() / name;
}

std::string SetProfileString(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
  if (!CanWrite(section, key, value)) return std::string(text);
  std::string_view bom;
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    bom = kUtf8Bom;
    text.remove_prefix(kUtf8Bom.size());
  }
  std::vector<TextLine> lines = SplitLines(text);
  std::string_view newline = FirstLineEnding(lines, "\r\n");

  // Find the section and, inside it, the key or the place for it.
  std::optional<std::size_t> header;
  std::optional<std::size_t> keyLine;
  std::size_t insertAfter = 0;  // index of the line the new key follows
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (auto name = SectionName(lines[i].text)) {
      if (header) break;  // the section ended
      if (EqualsIgnoreCase(*name, TrimBlanks(section))) {
        header = i;
        insertAfter = i;
      }
      continue;
    }
    if (!header) continue;
    if (auto name = KeyName(lines[i].text)) {
      if (EqualsIgnoreCase(*name, TrimBlanks(key))) {
        keyLine = i;
        break;
      }
      insertAfter = i;
    }
  }

  std::string out(bom);
  out.reserve(bom.size() + text.size() + key.size() + value.size() + section.size() + 8);
  auto emit = [&](const TextLine& l) {
    out.append(l.text);
    out.append(l.eol);
  };
  auto ensureEnded = [&](std::string_view eol) {
    if (eol.empty()) out.append(newline);
  };

  if (keyLine) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i != *keyLine) {
        emit(lines[i]);
        continue;
      }
      // The line's own blanks after "=" stay, unless the value brings blanks of its own: then
      // it stands right after "=" as given, so that writing it again changes nothing.
      std::string_view t = lines[i].text;
      std::size_t valueStart = t.find('=') + 1;
      if (value.empty() || !IsBlank(value.front()))
        while (valueStart < t.size() && IsBlank(t[valueStart])) ++valueStart;
      out.append(t.substr(0, valueStart));
      out.append(value);
      out.append(lines[i].eol);
    }
    return out;
  }

  if (header) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      emit(lines[i]);
      if (i == insertAfter) {
        ensureEnded(lines[i].eol);
        out.append(key);
        out.push_back('=');
        out.append(value);
        // A key placed after the last line keeps that file's "no ending at the end" shape only
        // when it is the new last line; a line follows otherwise, so it needs an ending.
        if (i + 1 < lines.size() || !lines[i].eol.empty()) out.append(newline);
      }
    }
    return out;
  }

  for (const TextLine& l : lines) emit(l);
  if (!lines.empty()) {
    ensureEnded(lines.back().eol);
    // A blank line between sections.
    if (!TrimBlanks(lines.back().text).empty()) out.append(newline);
  }
  out.push_back('[');
  out.append(section);
  out.push_back(']');
  out.append(newline);
  out.append(key);
  out.push_back('=');
  out.append(value);
  out.append(newline);
  return out;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, int* error) {
  auto notRegular = [&](const struct stat& st) {
    if (error) *error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return std::nullopt;
  };
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return notRegular(st);
  // Checked again once open, in case the file was swapped in between; without O_NONBLOCK a FIFO
  // in its place would block the open until someone writes to it.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (error) *error = errno;
    return std::nullopt;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return notRegular(st);
  }
  // Read straight into the result: a settings file can be tens of megabytes.
  std::string out(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0) + 4096, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = errno;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(used);
  return out;
}

bool MakePrivateFolders(const std::filesystem::path& dir, std::string* error) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    if (error) *error = "cannot use " + dir.string() + ": " + std::strerror(ENOTDIR);
    return false;
  }
  if (dir.has_parent_path() && dir.parent_path() != dir &&
      !MakePrivateFolders(dir.parent_path(), error))
    return false;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = ErrnoText("cannot create", dir);
    return false;
  }
  return true;
}

bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, std::string_view fileName) {
  if (!CanWrite(section, key, value) || fileName.empty() || HasLineBreakOrNul(fileName))
    return false;

  std::filesystem::path path = ProfilePath(fileName);
  std::filesystem::path folder = path.parent_path();
  if (!MakePrivateFolders(folder)) return false;

  FolderLock lock(folder);
  if (!lock.Held()) return false;
  std::optional<std::string> old = ReadExisting(path);
  if (!old) return false;
  std::string updated = SetProfileString(*old, section, key, value);
  if (updated == *old) return true;
  return WriteFileAtomically(path, updated);
}

}  // namespace qm::platform
