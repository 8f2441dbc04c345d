#include "maillist/tfrm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include "maillist/subscription.h"

namespace qm::maillist {

namespace {

const QColor kNavy(0x00, 0x00, 0x80);

// The form's font: MS Sans Serif 8 pt where it exists, otherwise a sans serif of similar metrics,
// so that the texts fit their labels as they were laid out.
QFont FormFont() {
  QFont f;
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                 QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("Sans Serif")});
  f.setPointSize(8);
  return f;
}

QFrame* MakePanel(QWidget* parent, const char* name, QRect geometry, const QColor& colour) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::NoFrame);
  panel->setGeometry(geometry);
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, colour);
  panel->setPalette(p);
  panel->setAutoFillBackground(true);
  return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(geometry);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeWarningBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Warning"), text,
                                           QMessageBox::Ok, parent);
  box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  return box;
}

std::unique_ptr<QMessageBox> MakeConfirmBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Confirm"), text,
                                           QMessageBox::NoButton, parent);
  QPushButton* yes = box->addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
  QPushButton* no = box->addButton(QStringLiteral("&No"), QMessageBox::NoRole);
  box->setDefaultButton(yes);
  box->setEscapeButton(no);
  return box;
}

TfrmServices TfrmServices::Desktop() {
  TfrmServices s;
  s.Beep = [] { QApplication::beep(); };
  s.Warn = [](QWidget* parent, const QString& text) { MakeWarningBox(parent, text)->exec(); };
  s.Confirm = [](QWidget* parent, const QString& text) {
    std::unique_ptr<QMessageBox> box = MakeConfirmBox(parent, text);
    box->exec();
    return box->clickedButton() != nullptr &&
           box->buttonRole(box->clickedButton()) == QMessageBox::YesRole;
  };
  s.OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  return s;
}

Tfrm::Tfrm(std::string webHost, const QImage& artwork, TfrmServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      webHost_(std::move(webHost)),
      services_(std::move(services)) {
  setObjectName(QStringLiteral("frm"));
  setWindowTitle(QStringLiteral("Sign Onto the Mailing List"));
  setFont(FormFont());
  setFixedSize(493, 356);

  Panel2 = MakePanel(this, "Panel2", QRect(0, 0, 161, 313), kNavy);
  Image1 = new QLabel(Panel2);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, 161, 313);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (!artwork.isNull()) Image1->setPixmap(QPixmap::fromImage(artwork));

  // Panel1 overlaps Panel2's last column and runs past the form's right edge, as laid out.
  Panel1 = MakePanel(this, "Panel1", QRect(160, 0, 337, 313), Qt::white);
  Label1 = MakeLabel(Panel1, "Label1", QRect(16, 16, 305, 81),
                     QStringLiteral("Sign onto the PLOVER e-mail list for free announcements of "
                                    "new screensavers!"));
  QFont big = font();
  big.setPointSize(12);
  big.setBold(true);
  Label1->setFont(big);
  Label2 = MakeLabel(
      Panel1, "Label2", QRect(16, 104, 305, 57),
      QStringLiteral("This form will let you sign onto the PLOVER e-mail list. This list will "
                     "provide free announcements on when new screensavers are released by "
                     "Talvence. Just enter your e-mail address below and press the \"Subscribe\" "
                     "button."));
  Label3 = MakeLabel(
      Panel1, "Label3", QRect(16, 168, 305, 105),
      QStringLiteral("This will open a new browser window and let you know if the sign-on "
                     "succeeded. Note that you should sign onto your Internet provider before "
                     "continuing."));

  edtEmailAddress = new QLineEdit(kPlaceholder, Panel1);
  edtEmailAddress->setObjectName(QStringLiteral("edtEmailAddress"));
  edtEmailAddress->setGeometry(16, 280, 305, 21);
  edtEmailAddress->setMaxLength(60);
  edtEmailAddress->installEventFilter(this);

  Button1 = MakeButton(this, "Button1", QRect(320, 320, 75, 25), QStringLiteral("&Subscribe"));
  Button1->setDefault(true);
  Button2 = MakeButton(this, "Button2", QRect(408, 320, 75, 25), QStringLiteral("&Cancel"));
  connect(Button1, &QPushButton::clicked, this, &Tfrm::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &Tfrm::Button2Click);

  setTabOrder(edtEmailAddress, Button1);
  setTabOrder(Button1, Button2);
  edtEmailAddress->setFocus(Qt::OtherFocusReason);
}

void Tfrm::FormActivate() { edtEmailAddress->setFocus(Qt::OtherFocusReason); }

void Tfrm::edtEmailAddressClick() {
  if (edtEmailAddress->text() == kPlaceholder) edtEmailAddress->clear();
}

void Tfrm::Button1Click() {
  const QString address = edtEmailAddress->text();
  if (address == kPlaceholder) {
    services_.Beep();
    services_.Warn(this, kPleaseEnter);
    edtEmailAddress->setFocus(Qt::OtherFocusReason);
    edtEmailAddress->clear();
    return;
  }
  const std::string typed = address.toStdString();
  if (AddressPasses(typed)) {
    const std::string url = SubscriptionUrl(webHost_, typed);
    services_.OpenUrl(QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode));
    close();
    return;
  }
  services_.Beep();
  services_.Warn(this, kSorry);
  edtEmailAddress->setFocus(Qt::OtherFocusReason);
}

void Tfrm::Button2Click() {
  services_.Beep();
  if (services_.Confirm(this, kExitQuestion)) close();
}

bool Tfrm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(e);
}

bool Tfrm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == edtEmailAddress && e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::LeftButton && edtEmailAddress->rect().contains(me->position().toPoint()))
      edtEmailAddressClick();
  }
  return QWidget::eventFilter(watched, e);
}

void Tfrm::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // As in any dialog: a focused button is the one Enter presses, Subscribe otherwise.
      auto* focused = qobject_cast<QPushButton*>(focusWidget());
      (focused != nullptr ? focused : Button1)->click();
      e->accept();
      return;
    }
    case Qt::Key_Escape:
      Button2->click();
      e->accept();
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

void Tfrm::showEvent(QShowEvent* e) {
  if (!placed_) {
    placed_ = true;
    if (QScreen* s = screen()) {
      // The window with its frame, as far as the frame is known yet, is what is centred.
      QRect frame = frameGeometry();
      move(pos() + s->availableGeometry().center() - frame.center());
    }
  }
  QWidget::showEvent(e);
}

}  // namespace qm::maillist
