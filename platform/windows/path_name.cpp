// Names on Windows: the active code page on one side, the path's UTF-16 on the other.
#include "platform/path_name.h"

#include "platform/windows/wide_text.h"

namespace qm::platform {

std::filesystem::path PathFromName(std::string_view name) {
  return std::filesystem::path(Widen(name));
}

std::string NameOfPath(const std::filesystem::path& path) {
  return Narrow(path.native());
}

}  // namespace qm::platform
