// The key store of HKEY_CURRENT_USER in one registry-export text file.
//
// The file is kept as a list of lines exactly as read. A write changes only the lines of the values
// it sets (or inserts lines, or appends one section), so every other key, value, comment and
// line this code does not understand comes back byte for byte. Writers take turns on a companion
// ".lock" file (file_lock.h), re-read the file under it and replace the file by rename; readers
// take no lock, because a rename never shows them a half-written file.
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "platform/linux/posix/file_lock.h"
#include "platform/linux/xdg/profile.h"
#include "platform/linux/xdg/registry_file.h"
#include "platform/linux/xdg/xdg_dirs.h"
#include "platform/text.h"

namespace qm::platform {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";
constexpr std::string_view kHive = "HKEY_CURRENT_USER";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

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
//
// A long-used account's store runs to tens of megabytes and is read at every start, so the lines
// view the bytes as read, and a value's name and text are unescaped only when asked for.

using Line = TextLine;

constexpr std::string_view kLf = "\n";
constexpr std::string_view kCrLf = "\r\n";

// A value of another type (a long hex: list) goes on in the next line after a trailing backslash.
bool ContinuesOnNextLine(const Line& line) {
  std::string_view t = TrimBlanksRight(line.text);
  return !t.empty() && t.back() == '\\';
}

// The index of the quote that closes the string opening at s[start] == '"', or npos. Only \\ and
// \" are escapes; a backslash before any other character stands for itself.
std::size_t ClosingQuote(std::string_view s, std::size_t start) {
  for (std::size_t i = start + 1; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"'))
      ++i;
    else if (s[i] == '"')
      return i;
  }
  return std::string_view::npos;
}

// The text between a string's quotes with its escapes undone.
std::string Unescape(std::string_view quoted) {
  std::string out;
  out.reserve(quoted.size());
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 1 < quoted.size() &&
        (quoted[i + 1] == '\\' || quoted[i + 1] == '"'))
      ++i;
    out += quoted[i];
  }
  return out;
}

// Whether the escaped text between a name's quotes is `name`, ignoring case.
bool SameName(std::string_view quoted, std::string_view name) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < quoted.size(); ++i, ++n) {
    if (quoted[i] == '\\' && i + 1 < quoted.size() &&
        (quoted[i + 1] == '\\' || quoted[i + 1] == '"'))
      ++i;
    if (n >= name.size() || ToLowerAscii(quoted[i]) != ToLowerAscii(name[n])) return false;
  }
  return n == name.size();
}

struct Value {
  std::size_t first = 0;  // its line
  std::size_t last = 0;   // its last continuation line
  std::string_view name;  // as written between its quotes; empty for the default value (@)
  RegistryValueType type = RegistryValueType::kOther;
  std::uint32_t dword = 0;
  std::string_view text;  // a string's text as written between its quotes
};

struct Section {
  std::size_t line = 0;
  std::size_t last = 0;  // last line of its last value, or its own line
  bool ours = false;     // a key of HKEY_CURRENT_USER (not another hive, not a deletion)
  std::string folded_key;
  std::vector<Value> values;
};

// The file as read, its lines and what they mean. Lines this code adds or changes keep their
// texts in `made`. The lines point into the object, so it is never copied or moved.
struct Document {
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  std::string bytes;
  std::deque<std::string> made;
  std::vector<Line> lines;
  std::vector<Section> sections;
  std::string_view eol = kLf;  // line end used for lines this code adds

  std::string_view Keep(std::string text) {
    made.push_back(std::move(text));
    return made.back();
  }
};

struct ParseFailure {
  std::size_t line = 0;  // 1-based
  std::string reason;
};

// Finds the sections and values in the document's lines.
std::optional<ParseFailure> Parse(Document& d) {
  const std::vector<Line>& lines = d.lines;
  d.sections.clear();
  d.eol = kLf;
  if (lines.empty()) return std::nullopt;  // an empty file holds no keys yet
  std::string_view header = lines[0].text;
  if (header.substr(0, kUtf8Bom.size()) == kUtf8Bom) header.remove_prefix(kUtf8Bom.size());
  header = TrimBlanksRight(header);
  if (header != kHeader && header != kOldHeader) {
    return ParseFailure{1, "it does not begin with \"" + std::string(kHeader) + "\""};
  }
  if (!lines[0].eol.empty()) d.eol = lines[0].eol;

  const std::string hive = ToLowerAscii(kHive);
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
      if (inner.size() >= hive.size() && EqualsIgnoreCase(inner.substr(0, hive.size()), hive) &&
          (inner.size() == hive.size() || inner[hive.size()] == '\\')) {
        std::optional<std::string> key = NormalizeKeyPath(inner.substr(hive.size()));
        s.ours = key.has_value();
        if (key) s.folded_key = ToLowerAscii(*key);
      }
      d.sections.push_back(std::move(s));
      section = &d.sections.back();
      continue;
    }
    if (t.front() != '"' && t.front() != '@') continue;  // a line we do not understand: kept

    Value v;
    v.first = v.last = i;
    std::size_t pos = 1;
    if (t.front() == '"') {
      std::size_t close = ClosingQuote(t, 0);
      if (close == std::string_view::npos) return ParseFailure{i + 1, "unterminated value name"};
      v.name = t.substr(1, close - 1);
      pos = close + 1;
    }
    std::string_view rest = TrimBlanksLeft(t.substr(pos));
    if (rest.empty() || rest.front() != '=') return ParseFailure{i + 1, "a value name without '='"};
    std::string_view data = TrimBlanksRight(TrimBlanksLeft(rest.substr(1)));
    if (!data.empty() && data.front() == '"') {
      std::size_t close = ClosingQuote(data, 0);
      if (close == std::string_view::npos) return ParseFailure{i + 1, "unterminated string"};
      if (close + 1 != data.size())
        return ParseFailure{i + 1, "text after a string's closing quote"};
      v.type = RegistryValueType::kString;
      v.text = data.substr(1, close - 1);
    } else if (std::optional<std::uint32_t> dword; data.size() > 6 &&
                                                   EqualsIgnoreCase(data.substr(0, 6), "dword:") &&
                                                   (dword = ParseDword(data.substr(6)))) {
      v.type = RegistryValueType::kDword;
      v.dword = *dword;
    } else {
      // hex:, hex(n):, a deletion mark and whatever else: kept as it is, with the continuation
      // lines of a long hex list.
      v.type = RegistryValueType::kOther;
      while (v.last + 1 < lines.size() && ContinuesOnNextLine(lines[v.last])) ++v.last;
      i = v.last;
    }
    if (section != nullptr) {
      section->last = v.last;
      section->values.push_back(v);
    }
  }
  return std::nullopt;
}

bool KeyExists(const Document& d, const std::string& folded_key) {
  if (folded_key.empty()) return true;  // the root of the hive always exists
  for (const Section& s : d.sections) {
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
const Value* FindValue(const Document& d, const std::string& folded_key, std::string_view name) {
  const Value* found = nullptr;
  for (const Section& s : d.sections) {
    if (!s.ours || s.folded_key != folded_key) continue;
    for (const Value& v : s.values) {
      if (SameName(v.name, name)) found = &v;
    }
  }
  return found;
}

const Section* LastSection(const Document& d, const std::string& folded_key) {
  const Section* found = nullptr;
  for (const Section& s : d.sections) {
    if (s.ours && s.folded_key == folded_key) found = &s;
  }
  return found;
}

std::string SectionLine(const std::string& key) {
  return "[" + std::string(kHive) + (key.empty() ? "" : "\\" + key) + "]";
}

// Gives a line without a line end the file's own. A text that ends in a CR takes CRLF instead:
// a plain LF after it would read back as one CRLF line end, and the line's text would change.
void EndLine(Line& line, const Document& d) {
  if (!line.eol.empty()) return;
  line.eol = (!line.text.empty() && line.text.back() == '\r') ? kCrLf : d.eol;
}

void AppendLine(Document& d, std::string text) {
  if (!d.lines.empty()) EndLine(d.lines.back(), d);
  d.lines.push_back(Line{d.Keep(std::move(text)), d.eol});
}

void AppendSection(Document& d, const std::string& key) {
  if (d.lines.empty()) {
    d.lines.push_back(Line{kHeader, d.eol});
    d.lines.push_back(Line{"", d.eol});
  }
  // A blank line between sections; after a value cut off in a continuation it also ends that
  // value, which would otherwise take the section line in.
  if (!TrimBlanksLeft(d.lines.back().text).empty()) AppendLine(d, "");
  AppendLine(d, SectionLine(key));
}

// Makes sure the key exists; true when the lines changed.
bool EnsureKey(Document& d, const std::string& key) {
  if (KeyExists(d, ToLowerAscii(key))) return false;
  AppendSection(d, key);
  return true;
}

// The escaped name of a value line that this code made: between its first quotes, or empty for
// "@=...".
std::string_view NameOfLine(std::string_view line) {
  if (line.front() != '"') return {};
  return line.substr(1, ClosingQuote(line, 0) - 1);
}

// Sets values of one key in one pass over the lines: each replaces the line (or lines) of its
// value, or is added after the key's last line, or in a new section at the end when the key has
// none. A later line of the same name wins. True when the lines changed.
bool SetValues(Document& d, const std::string& key, const std::vector<std::string>& value_lines) {
  const std::string folded_key = ToLowerAscii(key);
  struct Replacement {
    std::size_t last;
    std::string_view line;
  };
  std::map<std::size_t, Replacement> replaced;  // by first line
  std::deque<std::string_view> added;
  std::vector<std::pair<std::string, std::string_view*>> done;  // each name and where its line is
  bool changed = false;
  for (const std::string& text : value_lines) {
    const std::string_view line = d.Keep(text);
    const std::string name = Unescape(NameOfLine(line));
    auto earlier = std::find_if(done.begin(), done.end(),
                                [&](const auto& n) { return EqualsIgnoreCase(n.first, name); });
    if (earlier != done.end()) {
      *earlier->second = line;
      changed = true;
      continue;
    }
    if (const Value* v = FindValue(d, folded_key, name)) {
      const bool same = v->first == v->last && d.lines[v->first].text == line;
      Replacement& r = replaced[v->first] = Replacement{v->last, line};
      changed = changed || !same;
      done.emplace_back(name, &r.line);
    } else {
      added.push_back(line);
      changed = true;
      done.emplace_back(name, &added.back());
    }
  }
  if (!changed) return false;

  const Section* section = LastSection(d, folded_key);
  std::vector<Line> out;
  out.reserve(d.lines.size() + added.size() + 1);
  for (std::size_t i = 0; i < d.lines.size(); ++i) {
    std::size_t end = i;  // the last line of the file that the line put out now stands for
    if (auto r = replaced.find(i); r != replaced.end()) {
      out.push_back(Line{r->second.line, d.lines[r->second.last].eol});
      end = r->second.last;
    } else {
      out.push_back(d.lines[i]);
    }
    if (section != nullptr && !added.empty() && section->last >= i && section->last <= end) {
      // After a proper line end; a value cut off in a continuation is ended by a blank line.
      EndLine(out.back(), d);
      if (ContinuesOnNextLine(out.back())) out.push_back(Line{"", d.eol});
      for (std::string_view a : added) out.push_back(Line{a, d.eol});
    }
    i = end;
  }
  d.lines = std::move(out);
  if (section == nullptr && !added.empty()) {
    AppendSection(d, key);
    for (std::string_view a : added) AppendLine(d, std::string(a));
  }
  return true;
}

std::string Join(const std::vector<Line>& lines) {
  std::size_t size = 0;
  for (const Line& l : lines) size += l.text.size() + l.eol.size();
  std::string out;
  out.reserve(size);
  for (const Line& l : lines) {
    out += l.text;
    out += l.eol;
  }
  return out;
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

// What a path that is not a regular file is, for the reason a read of it fails.
std::string Kind(const std::filesystem::path& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return "it is not a regular file";
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a regular file";
  if (S_ISFIFO(st.st_mode)) return "it is a FIFO, not a regular file";
  if (S_ISSOCK(st.st_mode)) return "it is a socket, not a regular file";
  return "it is a device, not a regular file";
}

// The whole file; nullopt when it does not exist. Throws IoFailure on other errors, also when
// the path is no regular file (which is never waited on).
std::optional<std::string> ReadBytes(const std::filesystem::path& file) {
  int error = 0;
  std::optional<std::string> bytes = ReadWholeFile(file, &error);
  if (bytes || error == ENOENT) return bytes;
  if (error == EISDIR || error == EINVAL)
    throw IoFailure{"cannot read " + file.string() + ": " + Kind(file)};
  Fail("cannot read " + file.string(), error);
}

// Creates the folder and its missing parents, private to the user (config folders hold no one
// else's business).
void MakeFolders(const std::filesystem::path& dir) {
  std::string why;
  if (!MakePrivateFolders(dir, &why)) throw IoFailure{why};
}

// Replaces the file by a complete new one, private to the user. Called with the write lock held.
void ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
  std::string why;
  if (!WriteFileAtomically(file, bytes, &why, ReplacedMode::kLockedPrivate)) throw IoFailure{why};
}

// The write lock of the file, held while the object lives.
class WriteLock {
 public:
  explicit WriteLock(const std::filesystem::path& file) : lock_(Take(file)) {}

 private:
  static std::unique_ptr<ExclusiveFileLock> Take(const std::filesystem::path& file) {
    std::filesystem::path lock_file = file;
    lock_file += ".lock";
    try {
      return std::make_unique<ExclusiveFileLock>(lock_file);
    } catch (const FileLockError& e) {
      throw IoFailure{e.what()};
    }
  }

  std::unique_ptr<ExclusiveFileLock> lock_;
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

}  // namespace

// ---------------------------------------------------------------------------------------------

struct Registry::Impl {
  std::filesystem::path file;
  std::unique_ptr<Document> doc = std::make_unique<Document>();  // the file as last read or written
  bool parsed = true;              // false after a write until a read needs the values again
  std::optional<std::string> key;  // the open key, normalised, in the case it was asked for

  // The document with its values found.
  const Document& Doc() {
    if (!parsed) {
      // Lines this code wrote always parse; were it otherwise, nothing would read as present.
      if (Parse(*doc)) doc = std::make_unique<Document>();
      parsed = true;
    }
    return *doc;
  }

  // Reads the file for reading. A file that cannot be parsed is moved aside (under the lock, and
  // only if it is still the same file) and the store reads as empty.
  void Load() {
    doc = std::make_unique<Document>();
    parsed = true;
    std::optional<std::string> bytes;
    try {
      bytes = ReadBytes(file);
    } catch (const IoFailure& e) {
      std::fprintf(stderr, "quillmoor: %s\n", e.what.c_str());
      return;
    }
    if (!bytes) return;
    auto read = std::make_unique<Document>();
    read->bytes = std::move(*bytes);
    read->lines = SplitLines(read->bytes);
    if (!Parse(*read)) {
      doc = std::move(read);
      return;
    }
    try {
      Update([](Document&) { return false; });
    } catch (const IoFailure& e) {
      std::fprintf(stderr, "quillmoor: %s; the settings file is ignored\n", e.what.c_str());
      doc = std::make_unique<Document>();
    }
  }

  // One change of the file under the write lock: re-read, let `change` edit the document, write
  // the result if it changed. The object then holds the new content. Throws IoFailure.
  template <typename Change>
  void Update(Change change) {
    MakeFolders(file.parent_path());
    WriteLock lock(file);
    auto current = std::make_unique<Document>();
    if (std::optional<std::string> bytes = ReadBytes(file)) {
      current->bytes = std::move(*bytes);
      current->lines = SplitLines(current->bytes);
      if (std::optional<ParseFailure> failure = Parse(*current)) {
        MoveAside(file, *failure);
        current = std::make_unique<Document>();
      }
    }
    const bool changed = change(*current);
    if (changed) ReplaceFile(file, Join(current->lines));
    doc = std::move(current);
    parsed = !changed;
  }

  // Update for a write: a failure is told on stderr and raised as the failure of value `name`.
  template <typename Change>
  void Update(Change change, std::string_view name) {
    try {
      Update(change);
    } catch (const IoFailure& e) {
      std::fprintf(stderr, "quillmoor: %s\n", e.what.c_str());
      throw RegistryError::SetFailed(name);
    }
  }

  const Value* Find(std::string_view name) {
    if (!key) return nullptr;
    return FindValue(Doc(), ToLowerAscii(*key), name);
  }

  // Writes value lines of the open key in one replacement of the file; `name` names the value
  // in the error.
  void Write(std::string_view name, const std::string& line) {
    if (!key) throw RegistryError::SetFailed(name);
    Update([&](Document& d) { return SetValues(d, *key, {line}); }, name);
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
      impl_->Update([&](Document& d) { return EnsureKey(d, *key); });
    } catch (const IoFailure& e) {
      std::fprintf(stderr, "quillmoor: %s\n", e.what.c_str());
      return false;
    }
  } else {
    impl_->Load();
    if (!KeyExists(impl_->Doc(), ToLowerAscii(*key))) return false;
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
  if (v == nullptr) throw RegistryError::GetFailed(name);
  if (v->type != RegistryValueType::kDword) throw RegistryError::WrongType(name);
  return static_cast<std::int32_t>(v->dword);
}

std::string Registry::ReadString(std::string_view name) const {
  const Value* v = impl_->Find(name);
  if (v == nullptr) return {};
  if (v->type != RegistryValueType::kString) throw RegistryError::WrongType(name);
  return Unescape(v->text);
}

namespace {

// The line that stores a value, or a RegistryError for what the format cannot hold: a name or a
// text with a line break or NUL (the export format has no escape for them).
std::string ValueLine(std::string_view name, const std::variant<std::int32_t, std::string>& data) {
  if (HasLineBreakOrNul(name)) throw RegistryError::SetFailed(name);
  std::string line = (name.empty() ? std::string("@") : Quote(name)) + "=";
  if (const std::int32_t* n = std::get_if<std::int32_t>(&data)) {
    line += DwordData(static_cast<std::uint32_t>(*n));
  } else {
    const std::string& text = std::get<std::string>(data);
    if (HasLineBreakOrNul(text)) throw RegistryError::SetFailed(name);
    line += Quote(text);
  }
  return line;
}

}  // namespace

void Registry::WriteInteger(std::string_view name, std::int32_t value) {
  impl_->Write(name, ValueLine(name, value));
}

void Registry::WriteString(std::string_view name, std::string_view value) {
  impl_->Write(name, ValueLine(name, std::string(value)));
}

void Registry::WriteValues(std::string_view keyPath, const std::vector<RegistryValue>& values) {
  if (values.empty()) return;
  std::vector<std::string> lines;
  lines.reserve(values.size());
  for (const RegistryValue& v : values) lines.push_back(ValueLine(v.name, v.data));
  const std::string& first = values.front().name;
  impl_->key.reset();
  std::optional<std::string> key = NormalizeKeyPath(keyPath);
  if (!key) throw RegistryError::SetFailed(first);
  // Adding the values adds the key's section too when it is missing.
  impl_->Update([&](Document& d) { return SetValues(d, *key, lines); }, first);
  impl_->key = std::move(key);
}

}  // namespace qm::platform
