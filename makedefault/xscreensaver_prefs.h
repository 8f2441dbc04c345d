// Making a program the one screensaver of XScreenSaver, through the user's ~/.xscreensaver.
//
// The file holds "name: value" lines; a value continues on the next line after a trailing
// backslash. "programs:" is a list of sh command lines, each ended by the two characters "\n";
// in it a backslash escapes the next character ("\\" is one backslash). The daemon numbers the
// entries from 0 in the order of the file, disabled ones ("-" in front) included and blank ones
// left out, and appends the hacks of the system-wide list that the user's list lacks after them.
// "mode: one" with "selected: N" runs entry N. Times are H:MM:SS (or minutes) and the timeout
// counts minutes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm::makedefault {

// The command line that runs `program` as a hack: `"<Name>" '<path>' -root`, quoted for sh and
// escaped for the programs list. nullopt for a path the list cannot hold (control characters).
std::optional<std::string> HackCommand(const std::filesystem::path& program);

// The file's text after making `program` (an absolute, canonical path) the one hack that runs:
// the first entry whose command runs it is reused, else a new entry is appended to the list;
// "mode" becomes "one", "selected" its index, and a zero "timeout" becomes 0:01:00. Every other
// line stays byte for byte. nullopt when the path cannot be put into the list.
std::optional<std::string> SelectProgram(std::string_view prefs,
                                         const std::filesystem::path& program);

// Whether XScreenSaver is installed: its daemon "xscreensaver" is a program in one of the
// absolute folders of $PATH (/usr/local/bin:/usr/bin:/bin when PATH is unset).
bool XScreenSaverInstalled();

// The text of a new settings file that runs `program` as the one hack: mode one, `program` the
// only entry of the list and selected, and a timeout of `timeoutSeconds` in whole minutes, at
// least one. Everything else is left to the daemon's defaults.
std::string NewPrefs(const std::filesystem::path& program, int timeoutSeconds);

// Applies SelectProgram to $HOME/.xscreensaver when that file exists (through a symlink, to its
// target), replacing it atomically and only when something changes. Where there is no such file
// but XScreenSaver is installed, the file is made as NewPrefs gives it (private to the user);
// without XScreenSaver nothing is made. Returns false when the file exists but could not be read
// or written, or could not be made; true otherwise.
bool MakeXScreenSaverDefault(const std::filesystem::path& program, int timeoutSeconds);

}  // namespace qm::makedefault
