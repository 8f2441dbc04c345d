// Tfrm: the sign-up form of maillist. It invites the user onto the PLOVER list, checks the typed
// address and hands the subscription to the web browser, then the program ends.
#pragma once

#include <QImage>
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::maillist {

// The texts of the form and its boxes.
inline const QString kPlaceholder = QStringLiteral("Enter Your full Internet E-Mail Address Here!");
inline const QString kPleaseEnter = QStringLiteral(
    "Please enter in your FULL Internet e-mail address, then press the \"Subscribe\" button.");
inline const QString kSorry =
    QStringLiteral("I'm sorry, but you need to enter your FULL Internet e-mail address.");
inline const QString kExitQuestion =
    QStringLiteral("Exit without signing onto the mailing list. Are you sure?");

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

// The boxes Desktop() shows, built but not yet shown.
std::unique_ptr<QMessageBox> MakeWarningBox(QWidget* parent, const QString& text);
std::unique_ptr<QMessageBox> MakeConfirmBox(QWidget* parent, const QString& text);

class Tfrm : public QWidget {
  Q_OBJECT

 public:
  // `webHost`: the host of the subscription page. `artwork`: the picture of the left panel; a
  // null image leaves the panel plain navy.
  Tfrm(std::string webHost, const QImage& artwork, TfrmServices services,
       QWidget* parent = nullptr);

  // The components, owned by the form.
  QFrame* Panel2;  // navy, left
  QLabel* Image1;  // the artwork
  QFrame* Panel1;  // white, right
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* edtEmailAddress;
  QPushButton* Button1;  // Subscribe, pressed by Enter
  QPushButton* Button2;  // Cancel, pressed by Escape

  // Puts the focus in the address field (without clearing or selecting anything).
  void FormActivate();
  // A mouse click in the field: the placeholder, and only the placeholder, is emptied.
  void edtEmailAddressClick();
  // Subscribe: the placeholder and a failing address get a warning; a passing one is opened in
  // the browser and the program ends.
  void Button1Click();
  // Cancel: asks first; Yes closes the form.
  void Button2Click();

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  std::string webHost_;
  TfrmServices services_;
  bool placed_ = false;
};

}  // namespace qm::maillist
