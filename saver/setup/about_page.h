// The "About" page: an icon, three paragraphs about the screensaver and a link to its web page.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "saver/setup/web_links.h"

namespace qm::saver {

inline constexpr const char* kScreensaverPagePath = "/screensavers/quill/";

class TAboutPage : public QWidget {
  Q_OBJECT
 public:
  TAboutPage(const QString& webHost, QWidget* parent = nullptr);

  // Puts the three paragraphs into label22, label23 and label24.
  void ShowAboutTexts();
  void Label14Click();

  QLabel* Image1;
  QLabel* label22;
  QLabel* label23;
  QLabel* label24;
  TLinkLabel* Label14;

 private:
  QString webHost_;
};

}  // namespace qm::saver
