// Editing ~/.xscreensaver line by line, so that nothing but the few values we set changes.
#include "makedefault/xscreensaver_prefs.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/xscreensaver/xscreensaver_settings.h"
#include "platform/files.h"
#include "platform/linux/xdg/profile.h"
#include "platform/linux/xdg/xdg_dirs.h"
#include "platform/text.h"

namespace qm::makedefault {

namespace {

using platform::IsBlank;
using platform::TextLine;
using platform::TrimBlanks;
using platform::TrimBlanksLeft;
using xscreensaver::Continues;
using xscreensaver::ParseSettings;
using xscreensaver::Setting;
using xscreensaver::ValuePart;

constexpr std::string_view kOneMinute = "0:01:00";

// The first lines of a settings file that makedefault starts.
constexpr std::string_view kNewPrefsComment =
    "# XScreenSaver Preferences File\n"
    "# Started by makedefault with the screensaver it makes the default and a timeout; "
    "XScreenSaver\n"
    "# takes every other setting from its defaults, and its settings program keeps them here.\n"
    "\n";

struct ProgramsList {
  std::vector<std::string> entries;  // blank ones left out
  bool open = false;                 // the last entry has no "\n" after it
};

ProgramsList DecodeEntries(const std::vector<TextLine>& lines, const Setting& s) {
  std::string value;
  for (std::size_t i = s.first; i <= s.last; ++i) value.append(ValuePart(lines, s, i));
  ProgramsList list;
  std::string current;
  auto finish = [&] {
    if (!TrimBlanks(current).empty()) list.entries.push_back(current);
    current.clear();
  };
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c != '\\' || i + 1 == value.size()) {
      current.push_back(c);
      continue;
    }
    char next = value[++i];
    if (next == 'n') {
      finish();
    } else if (next >= '0' && next <= '7') {
      int code = 0;
      std::size_t digits = 0;
      while (digits < 3 && i < value.size() && value[i] >= '0' && value[i] <= '7') {
        code = code * 8 + (value[i] - '0');
        ++i;
        ++digits;
      }
      --i;
      current.push_back(static_cast<char>(code));
    } else {
      current.push_back(next);
    }
  }
  list.open = !TrimBlanks(current).empty();
  finish();
  return list;
}

// The text that replaces the line of the list's last entry so that `entry` (a line of the list
// with its "\n", without a continuation) follows it as an entry of its own: an entry still open
// is ended first, and the lines between are joined by continuations. Blank lines after the last
// entry (continuations, or the blank line that ends the list) stay after the new one.
std::pair<std::size_t, std::string> AppendEntry(const std::vector<TextLine>& lines,
                                                const Setting& s, bool open, std::string_view entry,
                                                std::string_view newline) {
  std::size_t last = s.first;
  for (std::size_t i = s.first; i <= s.last; ++i)
    if (!TrimBlanks(ValuePart(lines, s, i)).empty()) last = i;
  const TextLine& l = lines[last];
  const std::string_view eol = l.eol.empty() ? newline : l.eol;
  std::string text(l.text);
  if (Continues(text)) text.pop_back();
  if (open) text += "\\n";
  text += "\\";
  text += eol;
  text += entry;
  if (last < s.last) text += "\\";  // more lines of the list follow
  text += eol;
  return {last, std::move(text)};
}

// The program an entry runs: the first sh word of its command, after the "-" of a disabled entry,
// a visual ("GL:") and a quoted name.
std::string CommandWord(std::string_view entry) {
  std::string_view e = TrimBlanksLeft(entry);
  if (!e.empty() && e.front() == '-') e = TrimBlanksLeft(e.substr(1));
  std::size_t n = 0;
  while (n < e.size() &&
         (std::isalnum(static_cast<unsigned char>(e[n])) || e[n] == '_' || e[n] == '-'))
    ++n;
  if (n > 0 && n < e.size() && e[n] == ':' && (n + 1 == e.size() || IsBlank(e[n + 1])))
    e = TrimBlanksLeft(e.substr(n + 1));
  if (!e.empty() && e.front() == '"') {
    std::size_t close = e.find('"', 1);
    e = close == std::string_view::npos ? std::string_view() : TrimBlanksLeft(e.substr(close + 1));
  }
  std::string word;
  for (std::size_t i = 0; i < e.size(); ++i) {
    char c = e[i];
    if (IsBlank(c) || c == ';' || c == '&' || c == '|' || c == '<' || c == '>' || c == '(' ||
        c == ')')
      break;
    if (c == '\'') {
      std::size_t close = e.find('\'', i + 1);
      if (close == std::string_view::npos) close = e.size();
      word.append(e.substr(i + 1, close - i - 1));
      i = close;
    } else if (c == '"') {
      for (++i; i < e.size() && e[i] != '"'; ++i) {
        if (e[i] == '\\' && i + 1 < e.size() &&
            std::string_view("$`\"\\").find(e[i + 1]) != std::string_view::npos)
          ++i;
        word.push_back(e[i]);
      }
    } else if (c == '\\' && i + 1 < e.size()) {
      word.push_back(e[++i]);
    } else {
      word.push_back(c);
    }
  }
  return word;
}

bool RunsProgram(std::string_view entry, const std::filesystem::path& program) {
  std::string word = CommandWord(entry);
  if (word.empty() || word.front() != '/') return false;
  if (word == program.string()) return true;
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(word, ec);
  return !ec && resolved == program;
}

// "0:00:00", "0:00" and "0" are all a zero time; anything not a time is left alone.
bool IsZeroTime(std::string_view value) {
  value = TrimBlanks(value);
  if (value.empty()) return false;
  int fields = 0;
  std::size_t pos = 0;
  while (true) {
    std::size_t colon = value.find(':', pos);
    std::string_view field =
        value.substr(pos, colon == std::string_view::npos ? std::string_view::npos : colon - pos);
    if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos)
      return false;
    if (field.find_first_not_of('0') != std::string_view::npos) return false;
    if (++fields > 3) return false;
    if (colon == std::string_view::npos) return true;
    pos = colon + 1;
  }
}

bool HasControlCharacter(std::string_view s) {
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return true;
  }
  return false;
}

// Everything the programs list reads as an escape must be escaped.
std::string EscapeForList(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Quotes only what needs it: the settings program names a hack's description after the bare
// file name of its command, so a quoted plain path would hide the description from it.
std::string ShellQuote(std::string_view s) {
  if (!s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                        "0123456789/._+,:@%-") == std::string_view::npos)
    return std::string(s);
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out.append("'\\''");
    else
      out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

}  // namespace

std::optional<std::string> HackCommand(const std::filesystem::path& program) {
  std::string path = program.string();
  if (path.empty() || HasControlCharacter(path)) return std::nullopt;
  std::string name = program.stem().string();
  bool nameFits = !name.empty() && !HasControlCharacter(name) &&
                  name.find_first_of("\"\\") == std::string::npos;
  std::string command;
  if (nameFits) command = "\"" + name + "\" ";
  command += ShellQuote(path) + " -root";
  return EscapeForList(command);
}

std::optional<std::string> SelectProgram(std::string_view prefs,
                                         const std::filesystem::path& program) {
  std::optional<std::string> command = HackCommand(program);
  if (!command) return std::nullopt;

  std::vector<TextLine> lines = platform::SplitLines(prefs);
  std::string_view newline = platform::FirstLineEnding(lines, "\n");
  std::vector<Setting> settings = ParseSettings(lines);

  const Setting* programs = nullptr;
  for (const Setting& s : settings) {
    if (s.name == "programs") {
      programs = &s;
      break;
    }
  }
  std::size_t selected = 0;
  bool reuse = false;
  ProgramsList list;
  if (programs) {
    list = DecodeEntries(lines, *programs);
    selected = list.entries.size();
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
      if (RunsProgram(list.entries[i], program)) {
        selected = i;
        reuse = true;
        break;
      }
    }
  }
  std::string newEntry = "\t\t\t\t" + *command + "\t\\n";

  // What replaces each line: nullopt keeps it, otherwise the replacement (possibly several
  // lines, or none). Additions go before a line or at the end.
  std::vector<std::optional<std::string>> replaced(lines.size());
  std::vector<std::string> before(lines.size() + 1);
  bool haveMode = false, haveSelected = false;
  auto setValue = [&](const Setting& s, std::string_view value) {
    std::string text(lines[s.first].text.substr(0, s.valueStart));
    text.append(value);
    text.append(lines[s.last].eol);
    replaced[s.first] = std::move(text);
    for (std::size_t i = s.first + 1; i <= s.last; ++i) replaced[i] = std::string();
  };
  for (const Setting& s : settings) {
    std::string_view value = lines[s.first].text.substr(s.valueStart);
    if (s.name == "mode") {
      haveMode = true;
      if (s.first != s.last || TrimBlanks(value) != "one") setValue(s, "one");
    } else if (s.name == "selected") {
      haveSelected = true;
      if (s.first != s.last || TrimBlanks(value) != std::to_string(selected))
        setValue(s, std::to_string(selected));
    } else if (s.name == "timeout" && s.first == s.last && IsZeroTime(value)) {
      setValue(s, kOneMinute);
    }
  }

  std::string additions;
  if (!haveMode) additions += "mode:\t\tone" + std::string(newline);
  if (!haveSelected) additions += "selected:\t" + std::to_string(selected) + std::string(newline);

  std::string tail;  // text after the last line
  if (programs) {
    before[programs->first] += additions;
    if (!reuse) {
      auto [line, text] = AppendEntry(lines, *programs, list.open, newEntry, newline);
      replaced[line] = std::move(text);
    }
  } else {
    tail += additions;
    tail += "programs:\t\\" + std::string(newline) + newEntry + "\\" + std::string(newline) +
            std::string(newline);
  }

  std::string out;
  out.reserve(prefs.size() + 256);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += before[i];
    if (replaced[i]) {
      out += *replaced[i];
    } else {
      out.append(lines[i].text);
      out.append(lines[i].eol);
    }
  }
  if (!tail.empty()) {
    if (!lines.empty()) {
      if (lines.back().eol.empty()) out += newline;
      // A line of its own: after a value the file left open, or after any text.
      if (Continues(lines.back().text) || !TrimBlanks(lines.back().text).empty()) out += newline;
    }
    out += tail;
  }
  return out;
}

bool XScreenSaverInstalled() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // An empty entry means the current folder, which says nothing about what is installed.
    if (dir.empty() || dir.front() != '/') continue;
    std::error_code ec;
    const std::filesystem::file_status st =
        std::filesystem::status(std::filesystem::path(dir) / "xscreensaver", ec);
    using std::filesystem::perms;
    if (!ec && std::filesystem::is_regular_file(st) &&
        (st.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
            perms::none)
      return true;
  }
  return false;
}

std::string NewPrefs(const std::filesystem::path& program, int timeoutSeconds) {
  // Whole minutes, at least one: the daemon's own settings count minutes.
  const int minutes = timeoutSeconds > 60 ? (timeoutSeconds + 59) / 60 : 1;
  char timeout[32];
  std::snprintf(timeout, sizeof timeout, "%d:%02d:00", minutes / 60, minutes % 60);
  const std::string start = std::string(kNewPrefsComment) + "timeout:\t" + timeout + "\n";
  return SelectProgram(start, program).value_or(std::string());
}

bool MakeXScreenSaverDefault(const std::filesystem::path& program, int timeoutSeconds) {
  std::filesystem::path file = platform::HomeDirectory() / ".xscreensaver";
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
    if (!XScreenSaverInstalled() || !HackCommand(program)) return true;
    return platform::WriteFileAtomically(file, NewPrefs(program, timeoutSeconds));
  }
  if (!std::filesystem::is_regular_file(file, ec)) return false;

  std::optional<std::string> text = platform::ReadWholeFile(file);
  if (!text) return false;

  std::optional<std::string> updated = SelectProgram(*text, program);
  if (!updated) return true;  // a path the list cannot hold: leave the file alone
  if (*updated == *text) return true;
  return platform::WriteFileAtomically(file, *updated);
}

}  // namespace qm::makedefault
