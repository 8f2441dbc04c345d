// Look-up in the program's resource table. Like the system's resource functions, names and types
// compare without regard to letter case (ASCII).
#include "platform/resources.h"

namespace qm::platform {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

const Resource* FindResource(std::string_view name, std::string_view type) {
  for (const Resource& r : ResourceTable()) {
    if (EqualsIgnoringCase(r.name, name) && EqualsIgnoringCase(r.type, type)) return &r;
  }
  return nullptr;
}

}  // namespace qm::platform
