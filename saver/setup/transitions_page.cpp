#include "saver/setup/transitions_page.h"

#include <QLineEdit>
#include <algorithm>

#include "saver/setup/page_layout.h"
#include "saver/transition/transition_list.h"

namespace qm::saver {

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  // Typed keys go to the read-only text and die there; the arrows still step the value.
  lineEdit()->setReadOnly(true);
}

TTransitionsPage::TTransitionsPage(SaverSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
  setObjectName(QStringLiteral("TabTransitions"));
  Label12 = MakeLabel(this, "Label12", QStringLiteral("Transition Effects (Check to Enable)"), 8, 8,
                      409, 25);
  chklistTransEffects = Place(new TCheckListBox(this), "chklistTransEffects", 8, 40, 409, 201);
  chklistTransEffects->SetItemHeight(15);
  for (const transition::TransitionEntry& entry : transition::TransitionList()) {
    chklistTransEffects->AddItem(
        QString::fromUtf8(entry.Name.data(), static_cast<qsizetype>(entry.Name.size())));
  }
  spinWaitBetweenFrames = Place(new TSpinEdit(this), "spinWaitBetweenFrames", 8, 256, 73, 24);
  spinWaitBetweenFrames->setRange(2, 60);
  spinWaitBetweenFrames->setSingleStep(1);
  spinWaitBetweenFrames->setValue(5);
  Label10 = MakeLabel(this, "Label10", QStringLiteral("Seconds to wait between frames (2-60)"), 88,
                      256, 329, 25);

  connect(chklistTransEffects, &TCheckListBox::Click, this, [this] { chklistTransEffectsClick(); });
  connect(spinWaitBetweenFrames, &QSpinBox::valueChanged, this,
          [this] { spinWaitBetweenFramesChange(); });
}

void TTransitionsPage::chklistTransEffectsClick() {
  // While the mask is rebuilt no further click may start another rebuild. (Disabling the list
  // for the moment, as one might, would also take the keyboard focus away from it.)
  if (changing_) return;
  changing_ = true;
  changeTransEffects();
  changing_ = false;
}

void TTransitionsPage::changeTransEffects() {
  settings_.TransEffects.clear();
  for (int i = 0; i < chklistTransEffects->count(); ++i) {
    settings_.TransEffects += chklistTransEffects->Checked(i) ? '1' : '0';
  }
}

void TTransitionsPage::spinWaitBetweenFramesChange() {
  settings_.WaitBetweenFrames = spinWaitBetweenFrames->value();
}

void TTransitionsPage::ShowTransEffects(const std::string& mask) {
  const int n = std::min(static_cast<int>(mask.size()), chklistTransEffects->count());
  for (int i = 0; i < n; ++i) {
    chklistTransEffects->SetChecked(i, mask[static_cast<std::size_t>(i)] == '1');
  }
}

}  // namespace qm::saver
