#include "maillist/subscription.h"

namespace qm::maillist {

bool AddressPasses(std::string_view a) {
  std::size_t at = a.find('@');
  std::size_t dot = a.find('.');
  if (at == std::string_view::npos || at == 0) return false;
  if (dot == std::string_view::npos || dot == 0) return false;
  if (at > dot) return false;
  if (a.find_first_of("<>?&") != std::string_view::npos) return false;
  return a.back() != '.';
}

std::string EncodeQueryValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  for (char c : value) {
    unsigned char u = static_cast<unsigned char>(c);
    bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                 u == '-' || u == '.' || u == '_' || u == '~' || u == '@';
    if (plain) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 0x0f]);
    }
  }
  return out;
}

std::string SubscriptionUrl(std::string_view host, std::string_view address) {
  std::string url = "http://";
  url.append(host);
  url.append("/cgi-bin/sub.pl?email=");
  url.append(EncodeQueryValue(address));
  url.append("&list=plover&saver=1");
  return url;
}

}  // namespace qm::maillist
