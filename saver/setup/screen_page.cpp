#include "saver/setup/screen_page.h"

#include <QPixmap>
#include <QGuiApplication>
#include <QScreen>

#include "saver/setup/bitmaps.h"
#include "saver/setup/page_layout.h"

namespace qm::saver {

TScreenPage::TScreenPage(SaverSettings& settings, platform::Random& random, QWidget* parent)
    : QWidget(parent), settings_(settings), random_(random) {
  setObjectName(QStringLiteral("TabScreen"));
  Panel1 = Place(new QFrame(this), "Panel1", 8, 8, 108, 108);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  imgMonitor = Place(new QLabel(Panel1), "imgMonitor", 1, 1, 105, 105);
  imgMonitor->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Label1 = MakeLabel(this, "Label1", QStringLiteral("Preview Window"), 16, 120, 113, 25);
  chkStretchImagesToFit = Place(new QCheckBox(this), "chkStretchImagesToFit", 144, 0, 17, 33);
  Label6 = MakeLabel(this, "Label6", QStringLiteral("Scale the images so they fill the screen"), 160,
                     8, 273, 33, true);
  chkRandomImagePosition = Place(new QCheckBox(this), "chkRandomImagePosition", 144, 40, 17, 33);
  Label9 = MakeLabel(this, "Label9", QStringLiteral("Place images in random positions"), 160, 48,
                     265, 49, true);
  chkShowFlag = Place(new QCheckBox(this), "chkShowFlag", 144, 88, 17, 33);
  Label11 = MakeLabel(this, "Label11", QStringLiteral("Show the U.S.A. flag "), 160, 96, 265, 41,
                      true);
  lblLowResWarning = MakeLabel(this, "lblLowResWarning", QString(), 144, 136, 281, 73, true);
  Label7 = MakeLabel(this, "Label7",
                     QStringLiteral("Check or uncheck how you would like the screensaver to "
                                    "display. Look at the preview window to see how your options "
                                    "will change the screensaver's display."),
                     8, 224, 416, 57, true);

  Monitor.imgMonitorBackup = ToSurface(StoredPicture("MONITOR"));
  Monitor.imgFlag = ToSurface(StoredPicture("SMALLFLAG"));

  // toggled fires for the user's click and for a change made from code, but only when the
  // state really changes: the boxes rely on that to keep each other consistent.
  connect(chkStretchImagesToFit, &QCheckBox::toggled, this, [this] { chkStretchImagesToFitClick(); });
  connect(chkRandomImagePosition, &QCheckBox::toggled, this, [this] { chkRandomImagePositionClick(); });
  connect(chkShowFlag, &QCheckBox::toggled, this, [this] { chkShowFlagClick(); });
}

void TScreenPage::chkStretchImagesToFitClick() {
  settings_.StretchImagesToFit = chkStretchImagesToFit->isChecked();
  chkRandomImagePosition->setEnabled(!settings_.StretchImagesToFit);
  chkRandomImagePosition->setChecked(false);  // runs its handler when that unchecks it
  redrawMonitor();
}

void TScreenPage::chkRandomImagePositionClick() {
  settings_.RandomImagePosition = chkRandomImagePosition->isChecked();
  chkStretchImagesToFit->setEnabled(!settings_.RandomImagePosition);
  redrawMonitor();
}

void TScreenPage::chkShowFlagClick() {
  settings_.ShowFlag = chkShowFlag->isChecked();
  redrawMonitor();
}

QSize TScreenPage::ScreenSize() const {
  const QScreen* s = window()->screen();
  if (s == nullptr) s = QGuiApplication::primaryScreen();
  return s != nullptr ? s->size() : QSize();
}

void TScreenPage::redrawMonitor() {
  const QSize screen = ScreenSize();
  TPreviewMonitor::Options options;
  options.StretchImagesToFit = chkStretchImagesToFit->isChecked();
  options.RandomImagePosition = chkRandomImagePosition->isChecked();
  options.ShowFlag = chkShowFlag->isChecked();
  options.ScreenWidth = screen.width();
  options.ScreenHeight = screen.height();
  Monitor.Redraw(options, random_);
  imgMonitor->setPixmap(QPixmap::fromImage(ToImage(Monitor.imgMonitor)));
}

}  // namespace qm::saver
