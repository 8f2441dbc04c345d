/*
 * Builds the About page at fixed positions and opens the screensaver's web page when the link is
 * clicked. The constructor leaves the three paragraphs empty, so ShowAboutTexts has to run before
 * they can be read. The web host given at construction is kept until a click needs it.
 */
#include "saver/setup/about_page.h"

#include <QPixmap>

#include "saver/setup/bitmaps.h"
#include "saver/setup/page_layout.h"

namespace qm::saver {

namespace {

const char* const kAboutText1 =
    "Quillmoor is a photo slideshow screensaver from Talvence. It brings twenty photographs to "
    "your screen one after another, each one arriving with one of thirty transition effects.";
const char* const kAboutText2 =
    "Use the Screen and Transitions pages to choose how the pictures are placed, whether the flag "
    "is shown, which effects appear and how long each picture stays. The Pictures page picks the "
    "photographs and the Music page a folder of your own MIDI songs.";
const char* const kAboutText3 =
    "Nothing is saved until you press OK. Press Test to watch the slideshow with your choices as "
    "they stand; move the mouse or press a key to come back to this window.";

}  // namespace

// The child widgets get this page as their parent, so Qt deletes them with it and the raw pointers
// need no cleanup.
TAboutPage::TAboutPage(const QString& webHost, QWidget* parent)
    : QWidget(parent), webHost_(webHost) {
  setObjectName(QStringLiteral("TabAbout"));
  Image1 = Place(new QLabel(this), "Image1", 8, 16, 32, 32);
  Image1->setPixmap(QPixmap::fromImage(StoredPicture("ABOUTICON")));
  label22 = MakeLabel(this, "label22", QString(), 48, 16, 377, 73, true);
  label23 = MakeLabel(this, "label23", QString(), 8, 96, 417, 73, true);
  label24 = MakeLabel(this, "label24", QString(), 8, 176, 417, 73, true);
  Label14 = Place(new TLinkLabel(QStringLiteral("Click here for the screensaver's webpage (Requires "
                                                "Net Connection)"),
                                 this),
                  "Label14", 8, 256, 417, 33);
  Label14->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label14->setWordWrap(true);
  // With `this` as context, Qt drops the connection when the page is destroyed, so the lambda
  // cannot run on a dead page.
  connect(Label14, &TLinkLabel::Click, this, [this] { Label14Click(); });
}

// Replaces the whole text of each label, so calling it again does no harm.
void TAboutPage::ShowAboutTexts() {
  label22->setText(QString::fromUtf8(kAboutText1));
  label23->setText(QString::fromUtf8(kAboutText2));
  label24->setText(QString::fromUtf8(kAboutText3));
}

// Joins the stored host with the fixed page path at click time.
void TAboutPage::Label14Click() { OpenWebPage(webHost_, kScreensaverPagePath); }

}  // namespace qm::saver
