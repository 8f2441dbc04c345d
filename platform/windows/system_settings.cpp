// The system settings on Windows: the system's own GetShortPathNameA and SystemParametersInfoA.
#include "platform/system_settings.h"

#include <windows.h>

namespace qm::platform {

static_assert(kSpiGetScreenSaveTimeout == SPI_GETSCREENSAVETIMEOUT);
static_assert(kSpiSetScreenSaveTimeout == SPI_SETSCREENSAVETIMEOUT);
static_assert(kSpiGetScreenSaveActive == SPI_GETSCREENSAVEACTIVE);
static_assert(kSpiSetScreenSaveActive == SPI_SETSCREENSAVEACTIVE);

std::string GetShortPathNameA(std::string_view longPath) {
  if (longPath.empty() || longPath.find('\0') != std::string_view::npos) return {};
  const std::string path(longPath);
  // A short name keeps the letters it has no 8.3 form for (and a volume without 8.3 names keeps
  // the long name): room for MAX_PATH characters of up to three bytes in the UTF-8 code page.
  char buffer[3 * MAX_PATH + 1] = {};
  const DWORD length = ::GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  // 0: no such path; a length beyond the buffer: the short form did not fit and was not written.
  if (length == 0 || length >= sizeof buffer) return {};
  return std::string(buffer, length);
}

bool SystemParametersInfoA(unsigned uiAction, unsigned uiParam, void* pvParam, unsigned fWinIni) {
  switch (uiAction) {
    case kSpiGetScreenSaveTimeout:
    case kSpiGetScreenSaveActive: {
      if (pvParam == nullptr) return false;
      int value = 0;  // an int for the timeout, a BOOL (also an int) for the switch
      if (!::SystemParametersInfoA(uiAction, uiParam, &value, fWinIni)) return false;
      *static_cast<int*>(pvParam) = value;
      return true;
    }
    case kSpiSetScreenSaveTimeout:
    case kSpiSetScreenSaveActive:
      return ::SystemParametersInfoA(uiAction, uiParam, nullptr, fWinIni) != FALSE;
    default:
      return false;
  }
}

}  // namespace qm::platform
