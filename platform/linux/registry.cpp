// The key store of HKEY_CURRENT_USER in one registry-export text file.
//
// The file is kept as a list of lines exactly as read. A write changes only the line of the value
// it sets (or inserts one line, or appends one section), so every other key, value, comment and
// line this code does not understand comes back byte for byte. Writers serialise on an flock of a
// companion ".lock" file, re-read the file under it and replace the file by rename; readers take
// no lock, because a rename never shows them a half-written file.
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/profile.h"
#include "platform/linux/registry_file.h"
#include "platform/linux/xdg_dirs.h"
#include "platform/text.h"

namespace qm::platform {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";
constexpr std::string_view kHive = "HKEY_CURRENT_USER";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// A writer holds the lock for the few milliseconds of one write; waiting longer than this means
// something is wrong with the other process, and the write is reported as failed.
constexpr auto kLockTimeout = std::chrono::seconds(10);

// ---------------------------------------------------------------------------------------------
// Text helpers

// "\Software\X\" and "Software\\X" name the same key: "Software\X".
std::optional<std::string> NormalizeKeyPath(std::string_view path) {
  if (HasLineBreakOrNul(path)) return std::nullopt;
  std::string out;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(pos, end - pos));
    }
    pos = end + 1;
  }
  return out;
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Reads a quoted string starting at s[start] == '"'. Only \\ and \" are escapes; a backslash before
// any other character stands for itself. Gives the text and the index after the closing quote.
std::optional<std::pair<std::string, std::size_t>> Unquote(std::string_view s, std::size_t start) {
  std::string out;
  std::size_t i = start + 1;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out += s[i + 1];
      i += 2;
    } else if (c == '"') {
      return std::make_pair(std::move(out), i + 1);
    } else {
      out += c;
      ++i;
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> ParseDword(std::string_view hex) {
  if (hex.empty() || hex.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : hex) {
    std::uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

std::string DwordData(std::uint32_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "dword:%08x", value);
  return buffer;
}

// ---------------------------------------------------------------------------------------------
// The document: the file's lines and what they mean

struct Line {
  std::string text;  // without the line end
  std::string eol;   // "\n", "\r\n", or "" for a last line without one
};

// The lines of the file, each owning its text: edits replace and insert lines long after the
// bytes they were read from are gone.
std::vector<Line> ReadLines(std::string_view bytes) {
  std::vector<Line> lines;
  for (const TextLine& l : SplitLines(bytes))
    lines.push_back(Line{std::string(l.text), std::string(l.eol)});
  return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) {
    out += l.text;
    out += l.eol;
  }
  return out;
}

struct Value {
  std::size_t first = 0;  // its line
  std::size_t last = 0;   // its last continuation line
  std::string folded_name;
  RegistryValueType type = RegistryValueType::kOther;
  std::uint32_t dword = 0;
  std::string text;
};

struct Section {
  std::size_t line = 0;
  std::size_t last = 0;  // last line of its last value, or its own line
  bool ours = false;     // a key of HKEY_CURRENT_USER (not another hive, not a deletion)
  std::string folded_key;
  std::vector<Value> values;
};

struct Parsed {
  std::vector<Section> sections;
  std::string eol = "\n";  // line end used for lines this code adds
};

struct ParseFailure {
  std::size_t line = 0;  // 1-based
  std::string reason;
};

std::optional<ParseFailure> Parse(const std::vector<Line>& lines, Parsed& out) {
  out = Parsed{};
  if (lines.empty()) return std::nullopt;  // an empty file holds no keys yet
  std::string_view header = lines[0].text;
  if (header.substr(0, kUtf8Bom.size()) == kUtf8Bom) header.remove_prefix(kUtf8Bom.size());
  header = TrimBlanksRight(header);
  if (header != kHeader && header != kOldHeader) {
    return ParseFailure{1, "it does not begin with \"" + std::string(kHeader) + "\""};
  }
  if (!lines[0].eol.empty()) out.eol = lines[0].eol;

  Section* section = nullptr;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view t = TrimBlanksLeft(lines[i].text);
    if (t.empty() || t.front() == ';') continue;
    if (t.front() == '[') {
      std::string_view inner = TrimBlanksRight(t);
      if (inner.size() < 2 || inner.back() != ']')
        return ParseFailure{i + 1, "unterminated key name"};
      inner = inner.substr(1, inner.size() - 2);
      Section s;
      s.line = s.last = i;
      std::string folded = ToLowerAscii(inner);
      std::string hive = ToLowerAscii(kHive);
      if (folded == hive ||
          (folded.size() > hive.size() && folded.compare(0, hive.size(), hive) == 0 &&
           folded[hive.size()] == '\\')) {
        std::optional<std::string> key = NormalizeKeyPath(inner.substr(hive.size()));
        s.ours = key.has_value();
        if (key) s.folded_key = ToLowerAscii(*key);
      }
      out.sections.push_back(std::move(s));
      section = &out.sections.back();
      continue;
    }
    if (t.front() != '"' && t.front() != '@') continue;  // a line we do not understand: kept

    Value v;
    v.first = v.last = i;
    std::size_t pos = 1;
    if (t.front() == '"') {
      auto name = Unquote(t, 0);
      if (!name) return ParseFailure{i + 1, "unterminated value name"};
      v.folded_name = ToLowerAscii(name->first);
      pos = name->second;
    }
    std::string_view rest = TrimBlanksLeft(t.substr(pos));
    if (rest.empty() || rest.front() != '=') return ParseFailure{i + 1, "a value name without '='"};
    std::string_view data = TrimBlanksRight(TrimBlanksLeft(rest.substr(1)));
    if (!data.empty() && data.front() == '"') {
      auto text = Unquote(data, 0);
      if (!text) return ParseFailure{i + 1, "unterminated string"};
      if (text->second != data.size())
        return ParseFailure{i + 1, "text after a string's closing quote"};
      v.type = RegistryValueType::kString;
      v.text = std::move(text->first);
    } else if (ToLowerAscii(data.substr(0, 6)) == "dword:" && ParseDword(data.substr(6))) {
      v.type = RegistryValueType::kDword;
      v.dword = *ParseDword(data.substr(6));
    } else {
      // hex:, hex(n):, a deletion mark and whatever else: kept as it is, with the continuation
      // lines of a long hex list.
      v.type = RegistryValueType::kOther;
      while (v.last + 1 < lines.size() && !TrimBlanksRight(lines[v.last].text).empty() &&
             TrimBlanksRight(lines[v.last].text).back() == '\\') {
        ++v.last;
      }
      i = v.last;
    }
    if (section != nullptr) {
      section->last = v.last;
      section->values.push_back(std::move(v));
    }
  }
  return std::nullopt;
}

bool KeyExists(const Parsed& doc, const std::string& folded_key) {
  if (folded_key.empty()) return true;  // the root of the hive always exists
  for (const Section& s : doc.sections) {
    if (!s.ours) continue;
    if (s.folded_key == folded_key) return true;
    // A key also exists when only one of its subkeys is written out.
    if (s.folded_key.size() > folded_key.size() &&
        s.folded_key.compare(0, folded_key.size(), folded_key) == 0 &&
        s.folded_key[folded_key.size()] == '\\') {
      return true;
    }
  }
  return false;
}

// The value as an import would leave it: the last line that sets it wins.
const Value* FindValue(const Parsed& doc, const std::string& folded_key,
                       const std::string& folded_name) {
  const Value* found = nullptr;
  for (const Section& s : doc.sections) {
    if (!s.ours || s.folded_key != folded_key) continue;
    for (const Value& v : s.values) {
      if (v.folded_name == folded_name) found = &v;
    }
  }
  return found;
}

const Section* LastSection(const Parsed& doc, const std::string& folded_key) {
  const Section* found = nullptr;
  for (const Section& s : doc.sections) {
    if (s.ours && s.folded_key == folded_key) found = &s;
  }
  return found;
}

std::string SectionLine(const std::string& key) {
  return "[" + std::string(kHive) + (key.empty() ? "" : "\\" + key) + "]";
}

void AppendLine(std::vector<Line>& lines, const Parsed& doc, std::string text) {
  if (!lines.empty() && lines.back().eol.empty()) lines.back().eol = doc.eol;
  lines.push_back(Line{std::move(text), doc.eol});
}

void StartDocument(std::vector<Line>& lines, const Parsed& doc) {
  if (!lines.empty()) return;
  lines.push_back(Line{std::string(kHeader), doc.eol});
  lines.push_back(Line{"", doc.eol});
}

void AppendSection(std::vector<Line>& lines, const Parsed& doc, const std::string& key) {
  StartDocument(lines, doc);
  if (!TrimBlanksLeft(lines.back().text).empty()) AppendLine(lines, doc, "");
  AppendLine(lines, doc, SectionLine(key));
}

// Makes sure the key exists; true when the lines changed.
bool EnsureKey(std::vector<Line>& lines, const Parsed& doc, const std::string& key) {
  if (KeyExists(doc, ToLowerAscii(key))) return false;
  AppendSection(lines, doc, key);
  return true;
}

// Sets one value, replacing the line that holds it or adding one; true when the lines changed.
bool SetValue(std::vector<Line>& lines, const Parsed& doc, const std::string& key,
              const std::string& value_line) {
  std::string folded_key = ToLowerAscii(key);
  // The line knows its own name; parse it back rather than pass the name twice.
  std::string folded_name;
  if (value_line.front() == '"') folded_name = ToLowerAscii(Unquote(value_line, 0)->first);

  if (const Value* v = FindValue(doc, folded_key, folded_name)) {
    if (v->first == v->last && lines[v->first].text == value_line) return false;
    std::string eol = lines[v->last].eol;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(v->first + 1),
                lines.begin() + static_cast<std::ptrdiff_t>(v->last + 1));
    lines[v->first] = Line{value_line, eol};
    return true;
  }
  if (const Section* s = LastSection(doc, folded_key)) {
    if (lines[s->last].eol.empty()) lines[s->last].eol = doc.eol;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(s->last + 1),
                 Line{value_line, doc.eol});
    return true;
  }
  AppendSection(lines, doc, key);
  AppendLine(lines, doc, value_line);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Files

// A failure of the file system, with the reason for the diagnostic.
struct IoFailure {
  std::string what;
};

[[noreturn]] void Fail(const std::string& what, int err) {
  throw IoFailure{what + ": " + std::strerror(err)};
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The whole file; nullopt when it does not exist. Throws IoFailure on other errors.
std::optional<std::string> ReadBytes(const std::filesystem::path& file) {
  int error = 0;
  std::optional<std::string> bytes = ReadWholeFile(file, &error);
  if (!bytes && error != ENOENT) Fail("cannot read " + file.string(), error);
  return bytes;
}

// Creates the folder and its missing parents, private to the user (config folders hold no one
// else's business).
void MakeFolders(const std::filesystem::path& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) Fail("cannot use " + dir.string(), ENOTDIR);
    return;
  }
  if (dir.has_parent_path() && dir.parent_path() != dir) MakeFolders(dir.parent_path());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    Fail("cannot create " + dir.string(), errno);
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& file) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write " + file.string(), errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Replaces the file by a complete new one: written beside it, flushed to the disk, renamed over
// it, and the rename flushed too. Called with the write lock held, so the temporary name is ours.
void ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  if (unlink(temp.c_str()) != 0 && errno != ENOENT) Fail("cannot remove " + temp.string(), errno);
  Fd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) Fail("cannot create " + temp.string(), errno);
  try {
    if (fchmod(fd.get(), 0600) != 0) Fail("cannot set the mode of " + temp.string(), errno);
    WriteAll(fd.get(), bytes, temp);
    if (fsync(fd.get()) != 0) Fail("cannot flush " + temp.string(), errno);
    if (close(fd.release()) != 0) Fail("cannot write " + temp.string(), errno);
    if (rename(temp.c_str(), file.c_str()) != 0) Fail("cannot replace " + file.string(), errno);
  } catch (...) {
    unlink(temp.c_str());
    throw;
  }
  Fd dir(open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) fsync(dir.get());  // best effort: the data itself is already safe
}

// The exclusive write lock of the file, held while the object lives.
class WriteLock {
 public:
  explicit WriteLock(const std::filesystem::path& file) : fd_(-1) {
    std::filesystem::path lock_file = file;
    lock_file += ".lock";
    fd_ = open(lock_file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) Fail("cannot open " + lock_file.string(), errno);
    auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
    auto pause = std::chrono::microseconds(200);
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      int err = errno;
      if ((err != EWOULDBLOCK && err != EINTR) || std::chrono::steady_clock::now() > deadline) {
        close(fd_);
        Fail("cannot lock " + lock_file.string(), err == EWOULDBLOCK ? ETIMEDOUT : err);
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
  }
  ~WriteLock() { close(fd_); }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  int fd_;
};

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return buffer;
}

// Keeps an unreadable file under a new name instead of writing over it. Called with the lock held.
void MoveAside(const std::filesystem::path& file, const ParseFailure& failure) {
  std::string base = file.string() + ".corrupt-" + Timestamp();
  std::string aside = base;
  struct stat st {};
  for (int n = 2; lstat(aside.c_str(), &st) == 0; ++n) aside = base + "-" + std::to_string(n);
  if (rename(file.c_str(), aside.c_str()) != 0) {
    int err = errno;
    std::fprintf(stderr, "quillmoor: cannot parse %s (line %zu: %s) and cannot move it aside: %s\n",
                 file.c_str(), failure.line, failure.reason.c_str(), std::strerror(err));
    Fail("cannot move " + file.string() + " aside", err);
  }
  std::fprintf(stderr,
               "quillmoor: cannot parse %s (line %zu: %s); it was kept as %s and a new one is "
               "started\n",
               file.c_str(), failure.line, failure.reason.c_str(), aside.c_str());
}

std::string GetFailed(std::string_view name) {
  return "Failed to get data for '" + std::string(name) + "'";
}
std::string SetFailed(std::string_view name) {
  return "Failed to set data for '" + std::string(name) + "'";
}
std::string WrongType(std::string_view name) {
  return "Invalid data type for '" + std::string(name) + "'";
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct Registry::Impl {
  std::filesystem::path file;
  std::vector<Line> lines;  // the file as last read or written
  Parsed doc;
  std::optional<std::string> key;  // the open key, normalised, in the case it was asked for

  // Reads the file for reading. A file that cannot be parsed is moved aside (under the lock, and
  // only if it is still the same file) and the store reads as empty.
  void Load() {
    lines.clear();
    doc = Parsed{};
    std::optional<std::string> bytes;
    try {
      bytes = ReadBytes(file);
    } catch (const IoFailure& e) {
      std::fprintf(stderr, "quillmoor: %s\n", e.what.c_str());
      return;
    }
    if (!bytes) return;
    std::vector<Line> read = ReadLines(*bytes);
    Parsed parsed;
    if (!Parse(read, parsed)) {
      lines = std::move(read);
      doc = std::move(parsed);
      return;
    }
    try {
      Update([](std::vector<Line>&, const Parsed&) { return false; });
    } catch (const IoFailure& e) {
      std::fprintf(stderr, "quillmoor: %s; the settings file is ignored\n", e.what.c_str());
      lines.clear();
      doc = Parsed{};
    }
  }

  // One change of the file under the write lock: re-read, let `change` edit the lines, write the
  // result if it changed. The object then holds the new content. Throws IoFailure.
  template <typename Change>
  void Update(Change change) {
    MakeFolders(file.parent_path());
    WriteLock lock(file);
    std::vector<Line> current;
    Parsed parsed;
    if (std::optional<std::string> bytes = ReadBytes(file)) {
      current = ReadLines(*bytes);
      if (std::optional<ParseFailure> failure = Parse(current, parsed)) {
        MoveAside(file, *failure);
        current.clear();
        parsed = Parsed{};
      }
    }
    if (change(current, parsed)) {
      ReplaceFile(file, JoinLines(current));
      Parse(current, parsed);
    }
    lines = std::move(current);
    doc = std::move(parsed);
  }

  const Value* Find(std::string_view name) const {
    if (!key) return nullptr;
    return FindValue(doc, ToLowerAscii(*key), ToLowerAscii(name));
  }

  void Write(std::string_view name, const std::string& data) {
    if (!key || HasLineBreakOrNul(name)) throw RegistryError(SetFailed(name));
    std::string line = (name.empty() ? std::string("@") : Quote(name)) + "=" + data;
    try {
      Update([&](std::vector<Line>& l, const Parsed& d) { return SetValue(l, d, *key, line); });
    } catch (const IoFailure& e) {
      std::fprintf(stderr, "quillmoor: %s\n", e.what.c_str());
      throw RegistryError(SetFailed(name));
    }
  }
};

std::filesystem::path RegistryFile() {
  return ConfigHome() / "quillmoor" / "user.reg";
}

Registry::Registry() : impl_(std::make_unique<Impl>()) {
  impl_->file = RegistryFile();
}

Registry::~Registry() = default;

bool Registry::OpenKey(std::string_view keyPath, bool canCreate) {
  impl_->key.reset();
  std::optional<std::string> key = NormalizeKeyPath(keyPath);
  if (!key) return false;
  if (canCreate) {
    try {
      impl_->Update([&](std::vector<Line>& l, const Parsed& d) { return EnsureKey(l, d, *key); });
    } catch (const IoFailure& e) {
      std::fprintf(stderr, "quillmoor: %s\n", e.what.c_str());
      return false;
    }
  } else {
    impl_->Load();
    if (!KeyExists(impl_->doc, ToLowerAscii(*key))) return false;
  }
  impl_->key = std::move(key);
  return true;
}

void Registry::CloseKey() {
  impl_->key.reset();
}

bool Registry::HasCurrentKey() const {
  return impl_->key.has_value();
}

bool Registry::ValueExists(std::string_view name) const {
  return impl_->Find(name) != nullptr;
}

RegistryValueType Registry::GetDataType(std::string_view name) const {
  const Value* v = impl_->Find(name);
  return v ? v->type : RegistryValueType::kNone;
}

std::int32_t Registry::ReadInteger(std::string_view name) const {
  const Value* v = impl_->Find(name);
  if (v == nullptr) throw RegistryError(GetFailed(name));
  if (v->type != RegistryValueType::kDword) throw RegistryError(WrongType(name));
  return static_cast<std::int32_t>(v->dword);
}

bool Registry::ReadBool(std::string_view name) const {
  return ReadInteger(name) != 0;
}

std::string Registry::ReadString(std::string_view name) const {
  const Value* v = impl_->Find(name);
  if (v == nullptr) return {};
  if (v->type != RegistryValueType::kString) throw RegistryError(WrongType(name));
  return v->text;
}

void Registry::WriteInteger(std::string_view name, std::int32_t value) {
  impl_->Write(name, DwordData(static_cast<std::uint32_t>(value)));
}

void Registry::WriteBool(std::string_view name, bool value) {
  WriteInteger(name, value ? 1 : 0);
}

void Registry::WriteString(std::string_view name, std::string_view value) {
  // The export format has no escape for line breaks; such a text cannot be stored faithfully.
  if (HasLineBreakOrNul(value)) throw RegistryError(SetFailed(name));
  impl_->Write(name, Quote(value));
}

}  // namespace qm::platform
