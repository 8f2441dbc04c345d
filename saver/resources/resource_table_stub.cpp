/*
 * Supplies an empty resource table, so lookups through it have no entries.
 */
#include "platform/resources.h"

namespace qm::platform {
std::span<const Resource> ResourceTable() { return {}; }
}  // namespace qm::platform
