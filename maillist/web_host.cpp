#include "maillist/web_host.h"

#include <exception>

#include "maillist/subscription.h"
#include "platform/registry.h"

namespace qm::maillist {

std::string ReadWebHost() {
  try {
    platform::Registry reg;
    if (reg.OpenKey("\\Software\\Talvence\\Mailing List", false) &&
        reg.GetDataType("WebHost") == platform::RegistryValueType::kString) {
      std::string host = reg.ReadString("WebHost");
      if (!host.empty()) return host;
    }
  } catch (const std::exception&) {
    // an unreadable store: the default host
  }
  return std::string(kDefaultWebHost);
}

}  // namespace qm::maillist
