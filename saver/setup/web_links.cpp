#include "saver/setup/web_links.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPalette>
#include <QRegularExpression>

#include "platform/registry.h"
#include "saver/host/settings.h"

namespace qm::saver {

namespace {
UrlOpenerFunction& Opener() {
  static UrlOpenerFunction opener;
  return opener;
}
}  // namespace

bool IsValidWebHost(const QString& host) {
  // Dot-separated DNS labels, then an optional port; nothing that could start a path, a query,
  // user information or another scheme.
  static const QRegularExpression pattern(QStringLiteral(
      "^(?=.{1,253}(:|$))[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
      "(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*(:[0-9]{1,5})?$"));
  return pattern.match(host).hasMatch();
}

QString WebHost() {
  QString host;
  try {
    platform::Registry registry;
    if (registry.OpenKey(kSettingsKey, false)) {
      host = QString::fromStdString(registry.ReadString("WebHost")).trimmed();
    }
  } catch (const platform::RegistryError&) {
    host.clear();  // a value of another type: the default serves
  }
  return IsValidWebHost(host) ? host : QString::fromLatin1(kDefaultWebHost);
}

QString WebPageAddress(const QString& host, std::string_view path) {
  return QStringLiteral("http://") + host +
         QString::fromLatin1(path.data(), static_cast<qsizetype>(path.size()));
}

void OpenWebPage(const QString& host, std::string_view path) {
  const QUrl url(WebPageAddress(host, path) + QLatin1Char('?') + QString::fromLatin1(kWebQuery),
                 QUrl::StrictMode);
  if (Opener()) {
    Opener()(url);
  } else {
    QDesktopServices::openUrl(url);
  }
}

void SetUrlOpener(UrlOpenerFunction opener) { Opener() = std::move(opener); }

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // Only the colour and the underline are set here; family and size follow the dialog's font.
  QPalette p;
  p.setColor(QPalette::WindowText, Qt::blue);
  setPalette(p);
  QFont f;
  f.setUnderline(true);
  setFont(f);
  setCursor(Qt::PointingHandCursor);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit Click();
  }
}

}  // namespace qm::saver
