// Look-up in the program's resource table. Like the system's resource functions, names and types
// compare without regard to letter case (ASCII).
#include "platform/resources.h"

#include "platform/text.h"

namespace qm::platform {

const Resource* FindResource(std::string_view name, std::string_view type) {
  for (const Resource& r : ResourceTable()) {
    if (EqualsIgnoreCase(r.name, name) && EqualsIgnoreCase(r.type, type)) return &r;
  }
  return nullptr;
}

}  // namespace qm::platform
