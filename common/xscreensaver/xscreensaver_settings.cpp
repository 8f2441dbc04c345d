// The line grammar of ~/.xscreensaver, once for every program that reads or edits the file.
#include "common/xscreensaver/xscreensaver_settings.h"

namespace qm::xscreensaver {

using platform::IsBlank;
using platform::TextLine;
using platform::TrimBlanks;
using platform::TrimBlanksLeft;

bool Continues(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && text[text.size() - 1 - n] == '\\') ++n;
  return n % 2 == 1;
}

std::vector<Setting> ParseSettings(const std::vector<TextLine>& lines) {
  std::vector<Setting> settings;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view t = lines[i].text;
    std::size_t start = t.size() - TrimBlanksLeft(t).size();
    std::size_t last = i;
    while (last + 1 < lines.size() && Continues(lines[last].text)) ++last;
    std::string_view body = t.substr(start);
    std::size_t colon = body.find(':');
    bool comment = !body.empty() && (body.front() == '#' || body.front() == '!');
    if (!comment && colon != std::string_view::npos && colon > 0) {
      std::string_view name = body.substr(0, colon);
      if (name.find_first_of(" \t") == std::string_view::npos) {
        std::size_t value = start + colon + 1;
        while (value < t.size() && IsBlank(t[value])) ++value;
        settings.push_back({name, i, last, value});
      }
    }
    i = last;
  }
  return settings;
}

std::string_view ValuePart(const std::vector<TextLine>& lines, const Setting& s, std::size_t i) {
  std::string_view t = lines[i].text;
  if (i == s.first) t.remove_prefix(s.valueStart);
  if (Continues(t)) t.remove_suffix(1);
  return t;
}

std::optional<std::string> SettingValue(std::string_view prefs, std::string_view name) {
  const std::vector<TextLine> lines = platform::SplitLines(prefs);
  for (const Setting& s : ParseSettings(lines)) {
    if (s.name != name) continue;
    std::string value;
    for (std::size_t i = s.first; i <= s.last; ++i) value.append(ValuePart(lines, s, i));
    return std::string(TrimBlanks(value));
  }
  return std::nullopt;
}

std::optional<bool> BooleanValue(std::string_view value) {
  value = TrimBlanks(value);
  for (std::string_view yes : {"true", "on", "yes", "1"})
    if (platform::EqualsIgnoreCase(value, yes)) return true;
  for (std::string_view no : {"false", "off", "no", "0"})
    if (platform::EqualsIgnoreCase(value, no)) return false;
  return std::nullopt;
}

}  // namespace qm::xscreensaver
