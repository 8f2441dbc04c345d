// The window that the show of Saver mode draws into under XScreenSaver's conventions.
#pragma once

#include <optional>
#include <string>

#include "saver/mode/xscreensaver_args.h"

namespace qm::saver {

// The window that an XScreenSaver request names, once it is known to exist: the given window,
// or for kRootWindow the root window of the default screen. nullopt for kOwnWindow, and with
// `error` set when the display cannot be opened or the window does not exist.
std::optional<unsigned long> FindEmbedWindow(const EmbedRequest& request, std::string& error);

}  // namespace qm::saver
