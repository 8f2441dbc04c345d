// The conventions by which XScreenSaver (the X11 screensaver daemon) and its settings dialog hand
// a saver the window to draw into, instead of letting it make a full-screen window of its own:
//
//   -root, --root                 draw on the screen: the window in XSCREENSAVER_WINDOW when the
//                                 daemon set it, else the root window
//   -window-id ID, --window-id ID draw into window ID ("0x" hex or decimal); wins over -root;
//                                 the settings dialog's preview passes it
//   XSCREENSAVER_WINDOW=ID        set by the daemon for every hack it runs ("0x" hex or decimal)
//   -folder DIR, --folder DIR     show the pictures of folder DIR instead of the embedded
//                                 photographs, for this run only; the settings dialog of the
//                                 daemon offers it (quillmoor.xml)
//
// These arguments match none of the switches of the run modes, so they run the show.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::saver {

// The window the show draws into, sized to it, instead of its own full-screen window. Set once
// by the start-up in Saver mode, before the show window is created; empty in every other case.
extern std::optional<unsigned long> EmbedWindow;

// The daemon's window that the show draws into now: EmbedWindow while the program runs the show
// of Saver mode; none for a test run of the settings dialog, which shows in a window of its own.
std::optional<unsigned long> ShowDaemonWindow();

// An X window id as the daemon writes it: "0x" (or "0X") and hex digits, or decimal digits;
// nothing else (no sign, no blanks), not 0 (no window), at most 32 bits.
std::optional<unsigned long> ParseWindowId(std::string_view text);

// What the command line and the environment ask for.
struct EmbedRequest {
  enum class Target {
    kOwnWindow,   // none of the conventions: the show makes its own full-screen window
    kRootWindow,  // -root without XSCREENSAVER_WINDOW: the root window of the default screen
    kWindow,      // the window in `window`
  };
  Target target = Target::kOwnWindow;
  unsigned long window = 0;
  std::string error;  // not empty when an id is missing or malformed: the start-up reports it
};

// `args` are the arguments after the program's name, as given (the switches compare without
// regard to case); `xscreensaverWindow` is the value of XSCREENSAVER_WINDOW, null when unset.
// The last -window-id wins; without one, a set XSCREENSAVER_WINDOW is used, whether or not -root
// is given; a malformed one is an error only where it would be used.
EmbedRequest ParseEmbedRequest(std::span<const std::string_view> args,
                               const char* xscreensaverWindow);

// The folder that --folder names (the last one given, as written; "" when given empty).
struct FolderOption {
  std::optional<std::string> folder;
  std::string error;  // not empty when --folder has no folder after it
};
FolderOption ParseFolderOption(std::span<const std::string_view> args);

// Where the user's own pictures come from in Saver mode: the --folder option when given (made
// absolute against the current folder); else the stored "PictureFolder" (a leading "~" there
// expanded, platform::ExpandUserFolder); else, in a daemon's
// window, the daemon's own image folder: "imageDirectory" of `daemonSettings` (the text of
// ~/.xscreensaver, when there is one) where "chooseRandomImages" is on, a leading "~" meaning
// `home`, and a feed's address ("...://...") left out. "" means the embedded photographs.
// Nothing of it is ever stored.
std::string ChoosePictureFolder(const FolderOption& option, const std::string& stored,
                                bool inDaemonWindow,
                                const std::optional<std::string>& daemonSettings,
                                const std::filesystem::path& home);

}  // namespace qm::saver
