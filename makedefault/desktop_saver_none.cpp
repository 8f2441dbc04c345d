// Windows: the system's own switch (SYSTEM.INI and SystemParametersInfoA) is the whole of it.
#include "makedefault/desktop_saver.h"

namespace qm::makedefault {

void MakeDesktopSaverDefault(const std::string&) {}

}  // namespace qm::makedefault
