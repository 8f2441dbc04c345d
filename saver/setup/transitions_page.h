// The "Transitions" page: which of the thirty effects the show may draw, and how many seconds
// it waits between pictures.
#pragma once

#include <QLabel>
#include <QSpinBox>
#include <QWidget>
#include <string>

#include "saver/host/settings.h"
#include "saver/setup/check_list_box.h"

namespace qm::saver {

// A spin box whose number cannot be typed: it changes only by its arrow buttons, the arrow keys
// and the mouse wheel.
class TSpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit TSpinEdit(QWidget* parent = nullptr);
};

class TTransitionsPage : public QWidget {
  Q_OBJECT
 public:
  TTransitionsPage(SaverSettings& settings, QWidget* parent = nullptr);

  // A click on an entry or a selection move: TransEffects := the list's marks.
  void chklistTransEffectsClick();
  // TransEffects := one "1" or "0" per entry, first to last (30 characters).
  void changeTransEffects();
  void spinWaitBetweenFramesChange();

  // Marks entry i when character i of `mask` is "1" and clears it otherwise, for the characters
  // the mask has; entries past its end keep their marks. No handler runs.
  void ShowTransEffects(const std::string& mask);

  QLabel* Label12;
  TCheckListBox* chklistTransEffects;
  TSpinEdit* spinWaitBetweenFrames;
  QLabel* Label10;

 private:
  SaverSettings& settings_;
  bool changing_ = false;
};

}  // namespace qm::saver
