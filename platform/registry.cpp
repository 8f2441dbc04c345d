// The portable half of registry.h: what both stores report, and the booleans as DWORDs.
#include "platform/registry.h"

namespace qm::platform {

RegistryError RegistryError::GetFailed(std::string_view name) {
  return RegistryError("Failed to get data for '" + std::string(name) + "'");
}

RegistryError RegistryError::WrongType(std::string_view name) {
  return RegistryError("Invalid data type for '" + std::string(name) + "'");
}

RegistryError RegistryError::SetFailed(std::string_view name) {
  return RegistryError("Failed to set data for '" + std::string(name) + "'");
}

bool Registry::ReadBool(std::string_view name) const {
  return ReadInteger(name) != 0;
}

void Registry::WriteBool(std::string_view name, bool value) {
  WriteInteger(name, value ? 1 : 0);
}

}  // namespace qm::platform
