// TLinkLabel: the links of the About and Services pages, drawn in blue, underlined, with the
// hand-pointer cursor; Click() on a left click released over the label. And the hand-over of a
// web address to the desktop's browser.
#pragma once

#include <QLabel>
#include <QUrl>
#include <functional>
#include <string>

namespace qm::saver {

class TLinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLinkLabel(QWidget* parent = nullptr);

 signals:
  void Click();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// Opens `address` with QDesktopServices; the outcome is not examined.
void OpenUrl(const std::string& address);

// Replaces QDesktopServices::openUrl, for tests; an empty function restores it.
using UrlOpenerFunction = std::function<void(const QUrl&)>;
void SetUrlOpener(UrlOpenerFunction opener);

}  // namespace qm::saver
