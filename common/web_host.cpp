#include "common/web_host.h"

#include <cstddef>

#include "platform/registry.h"
#include "platform/text.h"

namespace qm {

namespace {

constexpr std::size_t kMaxHostLength = 253;
constexpr std::size_t kMaxLabelLength = 63;

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsValidLabel(std::string_view label) {
  if (label.empty() || label.size() > kMaxLabelLength) return false;
  if (!IsLetterOrDigit(label.front()) || !IsLetterOrDigit(label.back())) return false;
  for (char c : label)
    if (!IsLetterOrDigit(c) && c != '-') return false;
  return true;
}

bool IsValidPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

bool IsValidWebHost(std::string_view host) {
  const std::size_t colon = host.find(':');
  const std::string_view name = host.substr(0, colon);
  if (colon != std::string_view::npos && !IsValidPort(host.substr(colon + 1))) return false;
  if (name.empty() || name.size() > kMaxHostLength) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = name.find('.', start);
    if (!IsValidLabel(name.substr(start, dot - start))) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

std::string ReadWebHost(std::string_view key, std::string_view program, std::ostream& warnings) {
  std::string fallback(kDefaultWebHost);  // not const: each return moves it
  std::string value;
  try {
    platform::Registry registry;
    if (!registry.OpenKey(key, false)) return fallback;
    value = registry.ReadString("WebHost");
  } catch (const platform::RegistryError& e) {
    warnings << program << ": the WebHost setting cannot be read (" << e.what() << "); using "
             << fallback << "\n";
    return fallback;
  }
  const std::string_view host = platform::TrimBlanks(value);
  if (host.empty()) return fallback;
  if (!IsValidWebHost(host)) {
    warnings << program << ": the WebHost setting \"" << value
             << "\" is not a plain host name with an optional port; using " << fallback << "\n";
    return fallback;
  }
  return std::string(host);
}

}  // namespace qm
