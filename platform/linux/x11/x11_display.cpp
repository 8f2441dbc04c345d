// The display check before a toolkit starts; see x11_display.h.
#include "platform/linux/x11/x11_display.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace qm::platform {

std::string X11DisplayProblem() {
  const char* platformName = std::getenv("QT_QPA_PLATFORM");
  // Unset or empty counts as xcb. Only the first three characters are compared, so a value like
  // "xcb:option" is still checked.
  if (platformName != nullptr && *platformName != '\0' && std::strncmp(platformName, "xcb", 3) != 0)
    return {};
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return "cannot open the X display: DISPLAY is not set";
  // The connection is just a probe and is closed again at once.
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return std::string("cannot open the X display '") + name + "'";
  XCloseDisplay(d);
  return {};
}

}  // namespace qm::platform
