// The links of the About and Services pages: which of the maker's web pages each one opens.
//
// The maker's host is the string value "WebHost" of the settings key (read only, never written),
// checked as qm::ReadWebHost checks it: a missing, mistyped or malformed value gives the default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "saver/setup/setup_layout.h"

namespace qm::saver {

inline constexpr std::string_view kWebQuery = "quill_abs";

// The host of the maker's pages, from the settings key; a value that is not a plain host is
// reported on stderr and replaced by the default.
std::string WebHost();

// The page a link label opens: its path on the maker's host ("/stock_photos/" ...); nullopt for
// a control that is no link.
std::optional<std::string_view> WebPagePath(SetupControl link);

// "http://" + host + path: the address that a Services link shows.
std::string WebPageAddress(std::string_view host, std::string_view path);

// "http://" + host + path + "?" + kWebQuery: the address that a link opens.
std::string WebLinkAddress(std::string_view host, std::string_view path);

}  // namespace qm::saver
