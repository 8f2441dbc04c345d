// The links of the About and Services pages: blue underlined labels that open one of the maker's
// web pages in the desktop's browser.
//
// The maker's host is the string value "WebHost" of the settings key (read only, never written);
// it must be a plain host name with an optional port, so that a value from outside cannot change
// the scheme, path or query of the address. A missing, mistyped or malformed value gives
// kDefaultWebHost.
#pragma once

#include <QLabel>
#include <QString>
#include <QUrl>
#include <functional>
#include <string_view>

namespace qm::saver {

inline constexpr const char* kDefaultWebHost = "www.example.com";
inline constexpr const char* kWebQuery = "quill_abs";

// The host of the maker's pages.
QString WebHost();
bool IsValidWebHost(const QString& host);

// "http://" + host + path: the address that a Services link shows.
QString WebPageAddress(const QString& host, std::string_view path);

// Opens "http://" + host + path + "?" + kWebQuery; the outcome is not examined.
void OpenWebPage(const QString& host, std::string_view path);

// Replaces QDesktopServices::openUrl, for tests; an empty function restores it.
using UrlOpenerFunction = std::function<void(const QUrl&)>;
void SetUrlOpener(UrlOpenerFunction opener);

// A label drawn in blue, underlined, with the hand-pointer cursor; Click() on a left click.
class TLinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLinkLabel(const QString& text, QWidget* parent = nullptr);

 signals:
  void Click();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace qm::saver
