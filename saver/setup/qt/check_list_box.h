// TCheckListBox: a list of entries with check marks, like the effects list of the Transitions
// page. It reports Click() when the user clicks an entry (after a click on the check mark has
// toggled it) or moves the selection with the keyboard; toggling with the space bar changes the
// mark and reports nothing. Setting marks or the selection from code reports nothing either.
#pragma once

#include <QListWidget>
#include <QStyledItemDelegate>

namespace qm::saver {

// Gives every item of a list the same height.
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  int height_;
};

class TCheckListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TCheckListBox(QWidget* parent = nullptr);

  void SetItemHeight(int height);
  // Appends an unchecked entry.
  void AddItem(const QString& text);
  bool Checked(int index) const;
  void SetChecked(int index, bool on);

 signals:
  void Click();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace qm::saver
