// Reading XScreenSaver's settings file, ~/.xscreensaver: "name: value" lines, a value going on in
// the next line after a trailing backslash; "#" and "!" start comments. makedefault edits the file
// through these pieces, and the saver reads the daemon's image settings with them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace qm::xscreensaver {

// True when the line's last character is a backslash that is not itself escaped: the value goes
// on in the next line.
bool Continues(std::string_view text);

// One "name: value" setting: the lines it spans and where its value starts on the first one.
struct Setting {
  std::string_view name;
  std::size_t first = 0, last = 0;  // line indices, inclusive
  std::size_t valueStart = 0;       // offset of the value (after the colon and blanks)
};

// Every setting of the file, in its order; comments and lines without a name are left out.
std::vector<Setting> ParseSettings(const std::vector<platform::TextLine>& lines);

// Line `i`'s part of the value of `s`: after the name on its first line, without the backslash
// that continues it.
std::string_view ValuePart(const std::vector<platform::TextLine>& lines, const Setting& s,
                           std::size_t i);

// The value of the first setting `name` in `prefs`, its lines joined and blanks around it
// trimmed; nullopt when there is none.
std::optional<std::string> SettingValue(std::string_view prefs, std::string_view name);

// A value of a boolean setting as the daemon writes and reads it ("True", "False", also "on",
// "off", "yes", "no", "1", "0", in any case); nullopt for anything else.
std::optional<bool> BooleanValue(std::string_view value);

}  // namespace qm::xscreensaver
