// Names on Linux are the bytes the kernel takes, and std::filesystem keeps them as they are.
#include "platform/path_name.h"

namespace qm::platform {

std::filesystem::path PathFromName(std::string_view name) {
  return std::filesystem::path(name);
}

std::string NameOfPath(const std::filesystem::path& path) {
  return path.native();
}

}  // namespace qm::platform
