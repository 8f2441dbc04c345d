#include "saver/host/embed_window.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/linux/x11/foreign_window.h"

namespace qm::saver {

namespace {

std::string NoDisplay() {
  const char* name = std::getenv("DISPLAY");
  return std::string("cannot open the X display '") + (name ? name : "") + "'";
}

}  // namespace

std::optional<unsigned long> FindEmbedWindow(const EmbedRequest& request, std::string& error) {
  using platform::ForeignWindow;
  if (request.target == EmbedRequest::Target::kOwnWindow) return std::nullopt;
  if (request.target == EmbedRequest::Target::kRootWindow) {
    const std::optional<unsigned long> root = ForeignWindow::DefaultRoot();
    if (!root) error = NoDisplay();
    return root;
  }
  const std::unique_ptr<ForeignWindow> window = ForeignWindow::Open(request.window);
  if (!window) {
    error = NoDisplay();
    return std::nullopt;
  }
  if (window->Check() == ForeignWindow::State::kGone) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", request.window);
    error = std::string("there is no window ") + id + " on the X display";
    return std::nullopt;
  }
  return request.window;
}

}  // namespace qm::saver
