// The host of the maker's web pages: a setting of the user, read from the key store and checked
// before it goes into an address, so that a value from outside can never change the scheme, the
// path or the query of a request (or move it into user information or a fragment).
//
// The saver's settings dialog and maillist read it the same way, each from its own key.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace qm {

inline constexpr std::string_view kDefaultWebHost = "www.example.com";

// A plain host name with an optional port: dot-separated labels of ASCII letters, digits and
// inner hyphens (at most 63 characters each, 253 in all), then optionally ":" and a port from 1
// to 65535. Nothing else: no scheme, user, path, query, fragment, blank or percent sign.
bool IsValidWebHost(std::string_view host);

// The string value "WebHost" of the key `key` below HKEY_CURRENT_USER, blanks around it trimmed,
// when it is a valid host; kDefaultWebHost otherwise. A missing key or value, or an empty one,
// gives the default silently; a value that is there but unusable (another type than string, not
// a plain host) gives it with one line on `warnings`, which names `program`. Nothing is written.
std::string ReadWebHost(std::string_view key, std::string_view program, std::ostream& warnings);

}  // namespace qm
