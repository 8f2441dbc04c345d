// maillist's resource table until its artwork is embedded: no resources, so the form shows its
// plain navy panel.
#include "platform/resources.h"

namespace qm::platform {
std::span<const Resource> ResourceTable() { return {}; }
}  // namespace qm::platform
