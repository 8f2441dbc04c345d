// The modal message boxes of the Qt frontends, centred on the screen.
//
// A QMessageBox takes its final size only while it is being shown, after QDialog has already
// placed it by the size it had before: left alone it sits off centre by half the difference.
// CentredMessageBox places itself again once its layout has settled, before it is mapped.
#pragma once

#include <QMessageBox>
#include <QString>

class QShowEvent;
class QWidget;

namespace qm {

class CentredMessageBox : public QMessageBox {
  Q_OBJECT
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override;
};

// The box's place: centred on the screen that `box` is on (the primary screen when none).
void CentreOnScreen(QWidget& box);

}  // namespace qm
