#include "maillist/web_host.h"

#include <iostream>

#include "common/web_host.h"

namespace qm::maillist {

std::string ReadWebHost() {
  return qm::ReadWebHost(kMailingListKey, "maillist", std::cerr);
}

}  // namespace qm::maillist
