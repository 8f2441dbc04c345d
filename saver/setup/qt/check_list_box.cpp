/*
 * Tells the user's choices apart from changes made by code: Click() is emitted only from the two
 * input handlers, after the base class has handled the event, so a receiver reads the new mark and
 * row.
 */
#include "saver/setup/qt/check_list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace qm::saver {

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
}

void TCheckListBox::SetItemHeight(int height) {
  setItemDelegate(new FixedHeightDelegate(height, this));
}

void TCheckListBox::AddItem(const QString& text) {
  auto* item = new QListWidgetItem(text, this);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
}

bool TCheckListBox::Checked(int index) const {
  const QListWidgetItem* it = item(index);
  // item() gives null for an index outside the list, which reads as unchecked here and is ignored
  // by SetChecked().
  return it != nullptr && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool on) {
  if (QListWidgetItem* it = item(index)) it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TCheckListBox::mouseReleaseEvent(QMouseEvent* event) {
  // The base class toggles the mark first when the release is on it.
  QListWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) {
    emit Click();
  }
}

void TCheckListBox::keyPressEvent(QKeyEvent* event) {
  const int before = currentRow();
  QListWidget::keyPressEvent(event);
  // Only a changed row reports, so an arrow key at either end of the list stays silent.
  if (currentRow() != before && currentRow() >= 0) emit Click();
}

}  // namespace qm::saver
