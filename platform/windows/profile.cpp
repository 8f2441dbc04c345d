// Initialisation files on Windows: the system's own private-profile function.
#include "platform/profile.h"

#include <windows.h>

#include <string>

namespace qm::platform {

bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, std::string_view fileName) {
  // The system takes zero-terminated texts: a NUL inside would write a different key or value.
  for (std::string_view s : {section, key, value, fileName}) {
    if (s.find('\0') != std::string_view::npos) return false;
  }
  const std::string s(section), k(key), v(value), f(fileName);
  return ::WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(), f.c_str()) != FALSE;
}

}  // namespace qm::platform
