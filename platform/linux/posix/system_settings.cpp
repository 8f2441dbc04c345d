// The system settings on Linux: canonical paths for short ones, and the screensaver's timeout and
// switch as strings in the key store, where Windows keeps them in the registry.
#include "platform/system_settings.h"

#include <charconv>
#include <filesystem>
#include <string>

#include "platform/registry.h"

namespace qm::platform {

namespace {

// The key of the screensaver values below HKEY_CURRENT_USER.
constexpr std::string_view kDesktopKey = "Control Panel\\Desktop";
constexpr std::string_view kTimeoutValue = "ScreenSaveTimeOut";
constexpr std::string_view kActiveValue = "ScreenSaveActive";

// A desktop value holding a number that is not negative, as Windows keeps these (spaces
// around it allowed).
bool ReadNumber(std::string_view name, int& number) {
  Registry reg;
  if (!reg.OpenKey(kDesktopKey, false)) return false;
  if (reg.GetDataType(name) != RegistryValueType::kString) return false;
  std::string text = reg.ReadString(name);
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || value < 0) return false;
  number = value;
  return true;
}

bool ReadActive(int& active) {
  int value = 0;
  if (!ReadNumber(kActiveValue, value)) return false;
  active = value != 0 ? 1 : 0;
  return true;
}

bool WriteDesktopString(std::string_view name, const std::string& value) {
  Registry reg;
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
      case kSpiGetScreenSaveTimeout:
        return pvParam != nullptr && ReadNumber(kTimeoutValue, *static_cast<int*>(pvParam));
      case kSpiGetScreenSaveActive:
        return pvParam != nullptr && ReadActive(*static_cast<int*>(pvParam));
      case kSpiSetScreenSaveTimeout:
        return WriteDesktopString(kTimeoutValue, std::to_string(uiParam));
      case kSpiSetScreenSaveActive:
        return WriteDesktopString(kActiveValue, uiParam != 0 ? "1" : "0");
      default:
        return false;
    }
  } catch (const std::exception&) {
    return false;  // a store that cannot be read or written: the call failed
  }
}

}  // namespace qm::platform
