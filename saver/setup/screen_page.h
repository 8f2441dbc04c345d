// The "Screen" page: the three display options (scale to fit, random position, flag), the
// low-resolution warning and the preview monitor that shows what the options do.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSize>
#include <QWidget>

#include "platform/random.h"
#include "saver/host/settings.h"
#include "saver/setup/preview_monitor.h"

namespace qm::saver {

class TScreenPage : public QWidget {
  Q_OBJECT
 public:
  TScreenPage(SaverSettings& settings, platform::Random& random, QWidget* parent = nullptr);

  // The two placement boxes exclude each other: checking one unchecks and disables the other.
  void chkStretchImagesToFitClick();
  void chkRandomImagePositionClick();
  void chkShowFlagClick();

  // Composes the preview from the boxes' current states and the screen's size, and shows it.
  void redrawMonitor();

  // The size of the screen the dialog is on.
  QSize ScreenSize() const;

  QFrame* Panel1;
  QLabel* imgMonitor;  // the visible preview, inside Panel1
  QLabel* Label1;
  QCheckBox* chkStretchImagesToFit;
  QLabel* Label6;
  QCheckBox* chkRandomImagePosition;
  QLabel* Label9;
  QCheckBox* chkShowFlag;
  QLabel* Label11;
  QLabel* lblLowResWarning;
  QLabel* Label7;

  // The pictures of the preview; TSetup loads the two samples when it becomes active.
  TPreviewMonitor Monitor;

 private:
  SaverSettings& settings_;
  platform::Random& random_;
};

}  // namespace qm::saver
