// The "Services" page: three of the maker's services, each with a picture, a paragraph and a link.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "saver/setup/web_links.h"

namespace qm::saver {

inline constexpr const char* kStockPhotosPath = "/stock_photos/";
inline constexpr const char* kPhotographyPath = "/photography/";
inline constexpr const char* kCustomScreensaversPath = "/custom_screensavers/";

class TServicesPage : public QWidget {
  Q_OBJECT
 public:
  TServicesPage(const QString& webHost, QWidget* parent = nullptr);

  void Label18Click();
  void Label19Click();
  void Label20Click();

  QLabel* Image2;
  QLabel* Label15;
  TLinkLabel* Label18;
  QLabel* Image3;
  QLabel* Label16;
  TLinkLabel* Label19;
  QLabel* Image4;
  QLabel* Label17;
  TLinkLabel* Label20;

 private:
  QString webHost_;
};

}  // namespace qm::saver
