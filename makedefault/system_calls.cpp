/*
 * Stands in for two Windows calls: paths go through std::filesystem, and the screensaver's timeout
 * and switch are kept as strings under one registry key. SystemParametersInfoA picks a helper by
 * action, and each helper opens the key anew, so calls share nothing but the stored values.
 * Failures come back as false or an empty string.
 */
#include "makedefault/system_calls.h"

#include <charconv>
#include <filesystem>
#include <string>

#include "platform/registry.h"

namespace qm::makedefault {

namespace {

constexpr std::string_view kTimeoutValue = "ScreenSaveTimeOut";
constexpr std::string_view kActiveValue = "ScreenSaveActive";

// Parses into a local first, so `seconds` changes only on success: " 600 " gives 600, while "-5"
// and a number too large for int fail.
bool ReadTimeout(int& seconds) {
  platform::Registry reg;
  if (!reg.OpenKey(kDesktopKey, false)) return false;
  if (reg.GetDataType(kTimeoutValue) != platform::RegistryValueType::kString) return false;
  std::string text = reg.ReadString(kTimeoutValue);
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  int value = 0;
  // from_chars stops at the first character it cannot use, so without the comparison of `end` a
  // value like "10m" would pass as 10.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || value < 0) return false;
  seconds = value;
  return true;
}

bool WriteDesktopString(std::string_view name, const std::string& value) {
  platform::Registry reg;
  if (!reg.OpenKey(kDesktopKey, true)) return false;
  reg.WriteString(name, value);
  return true;
}

}  // namespace

std::string GetShortPathNameA(std::string_view longPath) {
  if (longPath.empty()) return {};
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(std::filesystem::path(longPath), ec);
  if (ec) return {};
  return canonical.string();
}

bool SystemParametersInfoA(unsigned uiAction, unsigned uiParam, void* pvParam,
                           unsigned /*fWinIni*/) {
  try {
    switch (uiAction) {
      case SPI_GETSCREENSAVETIMEOUT:
        return pvParam != nullptr && ReadTimeout(*static_cast<int*>(pvParam));
      case SPI_SETSCREENSAVETIMEOUT:
        return WriteDesktopString(kTimeoutValue, std::to_string(uiParam));
      case SPI_SETSCREENSAVEACTIVE:
        return WriteDesktopString(kActiveValue, uiParam != 0 ? "1" : "0");
      default:
        return false;
    }
  } catch (const std::exception&) {
    return false;  // a store that cannot be read or written: the call failed
  }
}

}  // namespace qm::makedefault
