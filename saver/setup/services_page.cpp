#include "saver/setup/services_page.h"

#include <QPixmap>

#include "saver/setup/bitmaps.h"
#include "saver/setup/page_layout.h"

namespace qm::saver {

namespace {

QLabel* MakePicture(QWidget* page, const char* name, const char* resource, int left, int top) {
  auto* picture = Place(new QLabel(page), name, left, top, 65, 65);
  picture->setPixmap(QPixmap::fromImage(StoredPicture(resource)));
  return picture;
}

TLinkLabel* MakeLink(QWidget* page, const char* name, const QString& text, int left, int top,
                     int width, int height) {
  return Place(new TLinkLabel(text, page), name, left, top, width, height);
}

}  // namespace

TServicesPage::TServicesPage(const QString& webHost, QWidget* parent)
    : QWidget(parent), webHost_(webHost) {
  setObjectName(QStringLiteral("TabServices"));
  Image2 = MakePicture(this, "Image2", "SERVICE1", 8, 8);
  Label15 = MakeLabel(this, "Label15",
                      QStringLiteral("Need stock photography for your website, presentations, or "
                                     "publications? Let Talvence help with our growing selection of "
                                     "high-quality images."),
                      88, 8, 337, 57, true);
  Label18 = MakeLink(this, "Label18", WebPageAddress(webHost_, kStockPhotosPath), 88, 80, 337, 15);

  Image3 = MakePicture(this, "Image3", "SERVICE2", 8, 108);
  Label16 = MakeLabel(this, "Label16",
                      QStringLiteral("Every photograph in this screensaver was taken by Elin "
                                     "Talvence. Businesses looking for commissioned photographs "
                                     "are welcome to contact her through the photography page."),
                      88, 108, 337, 61, true);
  Label19 = MakeLink(this, "Label19", WebPageAddress(webHost_, kPhotographyPath), 88, 176, 337, 15);

  Image4 = MakePicture(this, "Image4", "SERVICE3", 8, 208);
  Label17 = MakeLabel(this, "Label17",
                      QStringLiteral("What a great way to promote your business! Custom "
                                     "screensavers from Talvence are extremely inexpensive yet "
                                     "amazing effective for marketing!"),
                      88, 208, 337, 57, true);
  Label20 = MakeLink(this, "Label20", WebPageAddress(webHost_, kCustomScreensaversPath), 88, 272,
                     329, 15);

  connect(Label18, &TLinkLabel::Click, this, [this] { Label18Click(); });
  connect(Label19, &TLinkLabel::Click, this, [this] { Label19Click(); });
  connect(Label20, &TLinkLabel::Click, this, [this] { Label20Click(); });
}

void TServicesPage::Label18Click() { OpenWebPage(webHost_, kStockPhotosPath); }
void TServicesPage::Label19Click() { OpenWebPage(webHost_, kPhotographyPath); }
void TServicesPage::Label20Click() { OpenWebPage(webHost_, kCustomScreensaversPath); }

}  // namespace qm::saver
