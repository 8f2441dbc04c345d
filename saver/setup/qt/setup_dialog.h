// TSetup: the Qt frontend of the settings dialog of Configure mode.
//
// It creates its controls from SetupLayout(), shows what SetupModel sets through the SetupView
// calls, and forwards the user's events to the model; the dialog's rules all live there.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <map>
#include <memory>

#include "platform/random.h"
#include "saver/settings/settings.h"
#include "saver/setup/setup_layout.h"
#include "saver/setup/setup_model.h"
#include "saver/setup/setup_view.h"

namespace qm::saver {

class TCheckListBox;
class TDirectoryListBox;
class TSpinEdit;

class TSetup : public QDialog, private SetupView {
  Q_OBJECT
 public:
  explicit TSetup(QWidget* parent = nullptr);
  TSetup(SaverSettings& settings, platform::SeededRandom& random, QWidget* parent = nullptr);
  ~TSetup() override;

  // The widget made for a row of the layout; T is its class (QCheckBox, TCheckListBox ...).
  template <class T = QWidget>
  T* Control(SetupControl id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : qobject_cast<T*>(it->second);
  }
  SetupModel& Model() { return *model_; }

  // Forwarded to the model; tests call them as the event loop would.
  void FormActivate() { model_->FormActivate(); }
  void timerRandomImageTimer() { model_->timerRandomImageTimer(); }

  QTabWidget* PageControl1 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* cancelbutton = nullptr;
  QPushButton* testbutton = nullptr;
  QTimer* timerRandomImage = nullptr;

 public slots:
  void done(int result) override;  // every close ends here
  void reject() override;          // Escape and the window's close: Cancel

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  QWidget* CreateControl(const ControlLayout& row, QWidget* parent);
  void ConnectEvents(const ControlLayout& row, QWidget* control);

  // SetupView
  bool IsChecked(SetupControl box) const override;
  void SetChecked(SetupControl box, bool checked) override;
  void SetEnabled(SetupControl control, bool enabled) override;
  void SetText(SetupControl control, std::string_view text) override;
  std::string FieldText(SetupControl field) const override;
  void SetPicture(SetupControl picture, const platform::Surface& pixels) override;
  bool IsEffectChecked(int index) const override;
  void SetEffectChecked(int index, bool checked) override;
  int SpinValue() const override;
  void SetSpinValue(int value) override;
  std::string FolderListDirectory() const override;
  bool SetFolderListDirectory(const std::string& path) override;
  std::optional<std::string> ChooseFolder(std::string_view caption,
                                          const std::string& start) override;
  ScreenSize Screen() const override;
  void SetColour(DialogColour colour) override;
  void ShowErrorBox(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  void OpenWebAddress(const std::string& address) override;
  void RunTestShow() override;
  void TakeFocus() override;
  void CloseDialog() override;

  std::map<SetupControl, QWidget*> controls_;
  QList<QWidget*> pages_;
  TCheckListBox* effects_ = nullptr;
  TSpinEdit* seconds_ = nullptr;
  TDirectoryListBox* folders_ = nullptr;
  std::unique_ptr<SetupModel> model_;
  bool shown_ = false;
  bool closing_ = false;
};

}  // namespace qm::saver
