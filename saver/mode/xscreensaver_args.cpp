// Reading XScreenSaver's window arguments; no X connection is needed for that.
#include "saver/mode/xscreensaver_args.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "common/xscreensaver/xscreensaver_settings.h"
#include "platform/text.h"
#include "platform/user_dirs.h"
#include "saver/mode/run_mode.h"

namespace qm::saver {

// Turns XScreenSaver-style switches and the daemon's environment variable into a request for a
// window to draw into, and picks the picture folder of a show. The parsers here touch no display
// and report wrong input through the `error` field of their result, which the start-up checks
// before it goes on. EmbedWindow is the shared state: the start-up fills it once the request has
// been resolved, and ShowDaemonWindow hands it out only for a real Saver run.
std::optional<unsigned long> EmbedWindow;

std::optional<unsigned long> ShowDaemonWindow() {
  if (RunMode != RunModeKind::Saver || TestMode) return std::nullopt;
  return EmbedWindow;
}

namespace {

// "-name" or "--name".
bool IsSwitch(std::string_view arg, std::string_view name) {
  // The length tests leave at least one character after the dashes. A bare word is refused, so a
  // value such as "root" is not taken for the switch.
  if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-')
    arg.remove_prefix(2);
  else if (arg.size() > 1 && arg[0] == '-')
    arg.remove_prefix(1);
  else
    return false;
  return platform::EqualsIgnoreCase(arg, name);
}

}  // namespace

std::optional<unsigned long> ParseWindowId(std::string_view text) {
  int base = 10;
  // A lone "0x" is too short for this branch; read as decimal, it stops at the "x" and is refused.
  // "0x1F" becomes "1F" in base 16, giving 31, while "1F" alone is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  // from_chars takes no sign for unsigned types and no "0x" prefix: what is left must be digits.
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  // Parsing in 64 bits lets an id beyond 32 bits be seen and refused here instead of being cut
  // down to another window's id.
  if (value == 0 || value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<unsigned long>(value);
}

// The order of precedence is --window-id, then the environment variable, then --root.
EmbedRequest ParseEmbedRequest(std::span<const std::string_view> args,
                               const char* xscreensaverWindow) {
  EmbedRequest request;
  bool root = false;
  std::optional<std::string_view> windowArgument;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (IsSwitch(args[i], "root")) {
      root = true;
    } else if (IsSwitch(args[i], "window-id")) {
      if (i + 1 >= args.size()) {
        request.error = std::string(args[i]) + " needs a window id";
        return request;
      }
      // Stepping over the value keeps it from being read as a switch; of several --window-id
      // switches the last one counts.
      windowArgument = args[++i];
    }
  }

  if (windowArgument) {
    const std::optional<unsigned long> id = ParseWindowId(*windowArgument);
    if (!id) {
      request.error = "'" + std::string(*windowArgument) + "' is not a valid window id";
      return request;
    }
    request.target = EmbedRequest::Target::kWindow;
    request.window = *id;
    return request;
  }

  // An empty variable counts as unset, but a malformed one is an error even when --root was given.
  if (xscreensaverWindow != nullptr && *xscreensaverWindow != '\0') {
    const std::optional<unsigned long> id = ParseWindowId(xscreensaverWindow);
    if (!id) {
      request.error =
          "XSCREENSAVER_WINDOW '" + std::string(xscreensaverWindow) + "' is not a valid window id";
      return request;
    }
    request.target = EmbedRequest::Target::kWindow;
    request.window = *id;
    return request;
  }

  if (root) request.target = EmbedRequest::Target::kRootWindow;
  return request;
}

FolderOption ParseFolderOption(std::span<const std::string_view> args) {
  FolderOption option;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!IsSwitch(args[i], "folder")) continue;
    if (i + 1 >= args.size()) {
      option.error = std::string(args[i]) + " needs a folder";
      return option;
    }
    option.folder = std::string(args[++i]);
  }
  return option;
}

std::string ChoosePictureFolder(const FolderOption& option, const std::string& stored,
                                bool inDaemonWindow,
                                const std::optional<std::string>& daemonSettings,
                                const std::filesystem::path& home) {
  if (option.folder) {
    // An explicitly empty folder still overrides the stored one.
    if (option.folder->empty()) return "";
    // With the error code a failure does not throw; the text is then used as typed.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(*option.folder, ec);
    return ec ? *option.folder : absolute.string();
  }
  // The dialog stores a typed "~" expanded; a hand-made value may still have one.
  if (!stored.empty()) return platform::ExpandUserFolder(stored);
  if (!inDaemonWindow || !daemonSettings) return "";

  // The setting that the daemon's own image hacks follow.
  const std::optional<std::string> choose =
      xscreensaver::SettingValue(*daemonSettings, "chooseRandomImages");
  // A missing setting, or one not read as true, leaves the folder empty.
  if (!choose || xscreensaver::BooleanValue(*choose) != true) return "";
  std::string folder =
      xscreensaver::SettingValue(*daemonSettings, "imageDirectory").value_or(std::string());
  // A feed's address is for the daemon's own helper; only a folder can be read here.
  if (folder.empty() || folder.find("://") != std::string::npos) return "";
  // With home "/home/user", "~/Pictures" becomes "/home/user/Pictures"; "~other/Pictures" stays as
  // it is.
  if (folder == "~" || folder.starts_with("~/")) folder = home.string() + folder.substr(1);
  return folder;
}

}  // namespace qm::saver
