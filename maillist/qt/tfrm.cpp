#include "maillist/qt/tfrm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include "common/qt/message_box.h"
#include "common/qt/picture_view.h"
#include "common/qt/utf8_text.h"
#include "maillist/signup_layout.h"

namespace qm::maillist {

namespace {

using C = SignUpControl;
using K = SignUpKind;

// The form's font where it exists, otherwise a sans serif of similar metrics, so that the texts
// fit their labels as they were laid out.
QFont FormFont() {
  QFont f;
  f.setFamilies({FromUtf8(kSignUpWindow.fontFamily), QStringLiteral("Microsoft Sans Serif"),
                 QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("Sans Serif")});
  f.setPointSize(kSignUpWindow.fontPoints);
  return f;
}

QRect Geometry(const SignUpRow& row) {
  return {row.place.Left, row.place.Top, row.place.Width(), row.place.Height()};
}

}  // namespace

std::unique_ptr<QMessageBox> MakeWarningBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<CentredMessageBox>(QMessageBox::Warning, QStringLiteral("Warning"),
                                                 text, QMessageBox::Ok, parent);
  box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  return box;
}

std::unique_ptr<QMessageBox> MakeConfirmBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<CentredMessageBox>(QMessageBox::Question, QStringLiteral("Confirm"),
                                                 text, QMessageBox::NoButton, parent);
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
      services_(std::move(services)),
      model_(*this, std::move(webHost)) {
  setObjectName(QStringLiteral("frm"));
  setWindowTitle(FromUtf8(kSignUpWindow.caption));
  setFont(FormFont());
  setFixedSize(kSignUpWindow.width, kSignUpWindow.height);
  CreateControls(artwork);
  edtEmailAddress->setFocus(Qt::OtherFocusReason);
}

void Tfrm::CreateControls(const QImage& artwork) {
  QMap<C, QWidget*> made;
  QWidget* previous = nullptr;
  for (const SignUpRow& row : SignUpLayout()) {
    QWidget* parent = row.parent == C::frm ? this : made.value(row.parent);
    QWidget* control = nullptr;
    switch (row.kind) {
      case K::kPanel: {
        auto* panel = new QFrame(parent);
        panel->setFrameShape(QFrame::NoFrame);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, QColor(QRgb(row.colour)));
        panel->setPalette(p);
        panel->setAutoFillBackground(true);
        control = panel;
        break;
      }
      case K::kPicture: {
        auto* picture = new PictureView(parent);
        picture->SetImage(artwork);
        control = picture;
        break;
      }
      case K::kLabel: {
        auto* label = new QLabel(FromUtf8(row.text), parent);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        control = label;
        break;
      }
      case K::kEdit: {
        auto* edit = new QLineEdit(FromUtf8(row.text), parent);
        edit->setMaxLength(row.maxLength);
        edit->installEventFilter(this);
        control = edit;
        break;
      }
      case K::kButton: {
        auto* button = new QPushButton(FromUtf8(row.text), parent);
        button->setAutoDefault(false);
        button->setDefault((row.flags & kDefaultButton) != 0);
        control = button;
        break;
      }
    }
    control->setObjectName(FromUtf8(row.name));
    control->setGeometry(Geometry(row));
    if (row.pointSize != 0 || (row.flags & kBold) != 0) {
      QFont f = control->font();
      if (row.pointSize != 0) f.setPointSize(row.pointSize);
      f.setBold((row.flags & kBold) != 0);
      control->setFont(f);
    }
    made[row.id] = control;
    if (control->focusPolicy() != Qt::NoFocus) {
      if (previous != nullptr) setTabOrder(previous, control);
      previous = control;
    }
  }
  Panel2 = qobject_cast<QFrame*>(made.value(C::Panel2));
  Image1 = qobject_cast<PictureView*>(made.value(C::Image1));
  Panel1 = qobject_cast<QFrame*>(made.value(C::Panel1));
  Label1 = qobject_cast<QLabel*>(made.value(C::Label1));
  Label2 = qobject_cast<QLabel*>(made.value(C::Label2));
  Label3 = qobject_cast<QLabel*>(made.value(C::Label3));
  edtEmailAddress = qobject_cast<QLineEdit*>(made.value(C::edtEmailAddress));
  Button1 = qobject_cast<QPushButton*>(made.value(C::Button1));
  Button2 = qobject_cast<QPushButton*>(made.value(C::Button2));
  connect(Button1, &QPushButton::clicked, this, [this] { model_.Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { model_.Button2Click(); });
}

// --- Events -------------------------------------------------------------------------------------

bool Tfrm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) model_.FormActivate();
  return QWidget::event(e);
}

bool Tfrm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == edtEmailAddress && e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::LeftButton &&
        edtEmailAddress->rect().contains(me->position().toPoint()))
      model_.edtEmailAddressClick();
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

// --- SignUpView ---------------------------------------------------------------------------------

std::string Tfrm::FieldText() const {
  return edtEmailAddress->text().toStdString();
}

void Tfrm::SetFieldText(std::string_view text) {
  edtEmailAddress->setText(FromUtf8(text));
}

void Tfrm::FocusField() {
  edtEmailAddress->setFocus(Qt::OtherFocusReason);
}

void Tfrm::Beep() {
  services_.Beep();
}

void Tfrm::ShowWarning(std::string_view text) {
  services_.Warn(this, FromUtf8(text));
}

bool Tfrm::Confirm(std::string_view text) {
  return services_.Confirm(this, FromUtf8(text));
}

void Tfrm::OpenWebAddress(const std::string& address) {
  services_.OpenUrl(QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::StrictMode));
}

void Tfrm::CloseForm() {
  close();
}

}  // namespace qm::maillist
