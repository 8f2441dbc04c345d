#include "saver/setup/web_links.h"

#include <iostream>

#include "common/web_host.h"
#include "saver/settings/settings.h"

namespace qm::saver {

namespace {

struct LinkPage {
  SetupControl link;
  std::string_view path;
};

constexpr LinkPage kLinkPages[] = {
    {SetupControl::Label14, "/screensavers/quill/"},
    {SetupControl::Label18, "/stock_photos/"},
    {SetupControl::Label19, "/photography/"},
    {SetupControl::Label20, "/custom_screensavers/"},
};

}  // namespace

std::string WebHost() {
  return ReadWebHost(kSettingsKey, "Quillmoor", std::cerr);
}

std::optional<std::string_view> WebPagePath(SetupControl link) {
  for (const LinkPage& page : kLinkPages)
    if (page.link == link) return page.path;
  return std::nullopt;
}

std::string WebPageAddress(std::string_view host, std::string_view path) {
  std::string address = "http://";
  address += host;
  address += path;
  return address;
}

std::string WebLinkAddress(std::string_view host, std::string_view path) {
  return WebPageAddress(host, path) + "?" + std::string(kWebQuery);
}

}  // namespace qm::saver
