// Tfrm: the Qt frontend of maillist's sign-up form. It creates its controls from SignUpLayout(),
// carries out what SignUpModel asks through SignUpView and forwards the form's events to it; the
// form's rules all live in the model.
#pragma once

#include <QImage>
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "maillist/signup_model.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {
class PictureView;
}

namespace qm::maillist {

// What the form asks of the desktop. Desktop() gives the real ones; tests put recorders here.
struct TfrmServices {
  std::function<void()> Beep;
  // A modal "Warning" box with the exclamation icon and an OK button.
  std::function<void(QWidget* parent, const QString& text)> Warn;
  // A modal "Confirm" box with the question icon, "&Yes" and "&No"; true for Yes.
  std::function<bool(QWidget* parent, const QString& text)> Confirm;
  // Hands the address to the desktop's URL handler; its result is not looked at.
  std::function<void(const QUrl& url)> OpenUrl;

  static TfrmServices Desktop();
};

// The boxes Desktop() shows, built but not yet shown; each centres itself on the screen when it
// is shown.
std::unique_ptr<QMessageBox> MakeWarningBox(QWidget* parent, const QString& text);
std::unique_ptr<QMessageBox> MakeConfirmBox(QWidget* parent, const QString& text);

class Tfrm : public QWidget, private SignUpView {
  Q_OBJECT

 public:
  // `webHost`: the host of the subscription page. `artwork`: the picture of the left panel; a
  // null image leaves the panel plain navy.
  Tfrm(std::string webHost, const QImage& artwork, TfrmServices services,
       QWidget* parent = nullptr);

  // The components, owned by the form.
  QFrame* Panel2 = nullptr;       // navy, left
  PictureView* Image1 = nullptr;  // the artwork
  QFrame* Panel1 = nullptr;       // white, right
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* edtEmailAddress = nullptr;
  QPushButton* Button1 = nullptr;  // Subscribe, pressed by Enter
  QPushButton* Button2 = nullptr;  // Cancel, pressed by Escape

  SignUpModel& Model() { return model_; }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void CreateControls(const QImage& artwork);

  // SignUpView
  std::string FieldText() const override;
  void SetFieldText(std::string_view text) override;
  void FocusField() override;
  void Beep() override;
  void ShowWarning(std::string_view text) override;
  bool Confirm(std::string_view text) override;
  void OpenWebAddress(const std::string& address) override;
  void CloseForm() override;

  TfrmServices services_;
  SignUpModel model_;
  bool placed_ = false;
};

}  // namespace qm::maillist
