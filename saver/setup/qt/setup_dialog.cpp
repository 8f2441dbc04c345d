/*
 * Builds a widget for each layout row, files it in controls_ under the row's id and wires its
 * signal to a model call carrying that id. The model answers through the SetupView overrides,
 * which look the widget up again by id or use the effects_, seconds_ and folders_ shortcuts. The
 * controls must exist before the model, and the model before the event loop delivers a signal or a
 * timer tick. Closing passes through done(), where closing_ makes the model's FormClose() run
 * once; the destructor covers a dialog that never got there.
 */
#include "saver/setup/qt/setup_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>

#include "common/qt/picture_view.h"
#include "common/qt/utf8_text.h"
#include "saver/setup/qt/bitmaps.h"
#include "saver/setup/qt/check_list_box.h"
#include "saver/setup/qt/error_box.h"
#include "saver/setup/qt/folder_list.h"
#include "saver/setup/qt/link_label.h"
#include "saver/setup/qt/picture_check_box.h"
#include "saver/setup/qt/spin_edit.h"
#include "saver/setup/stored_pictures.h"
#include "saver/setup/transitions_rules.h"
#include "saver/slideshow/qt/scrn.h"

namespace qm::saver {

namespace {

using C = SetupControl;
using K = ControlKind;

QLabel* MakeLabel(const ControlLayout& row, QWidget* parent) {
  QLabel* label = row.kind == K::kLink ? new TLinkLabel(parent) : new QLabel(parent);
  label->setText(FromUtf8(row.text));
  label->setAlignment(((row.flags & kCentred) != 0 ? Qt::AlignHCenter : Qt::AlignLeft) |
                      Qt::AlignTop);
  label->setWordWrap((row.flags & kWraps) != 0);
  return label;
}

}  // namespace

TSetup::TSetup(QWidget* parent) : TSetup(Settings(), platform::ProgramRandom(), parent) {}

TSetup::TSetup(SaverSettings& settings, platform::SeededRandom& random, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Setup"));
  setWindowTitle(FromUtf8(kSetupWindow.caption));
  setFixedSize(kSetupWindow.width, kSetupWindow.height);
  // Font and text colour first: the labels measure their wrapped text with them.
  QFont font(FromUtf8(kSetupWindow.fontFamily));
  font.setPixelSize(kSetupWindow.fontPixels);
  setFont(font);
  QPalette palette = this->palette();
  // The Disabled group is left alone, so disabled controls keep their own text colour.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Active, role, Qt::black);
    palette.setColor(QPalette::Inactive, role, Qt::black);
  }
  setPalette(palette);

  CreateControls();
  // SetupView is a private base, so the conversion has to be made here, inside the class;
  // std::make_unique could not do it.
  SetupView& view = *this;
  model_ = std::make_unique<SetupModel>(view, settings, random,
                                        QCoreApplication::applicationFilePath().toStdString());

  // The timeout handler dereferences model_, so the timer comes after it. Ticks arrive from the
  // event loop, twice a second, and so not before this constructor has returned.
  timerRandomImage = new QTimer(this);
  timerRandomImage->setObjectName(QStringLiteral("timerRandomImage"));
  timerRandomImage->setInterval(500);
  connect(timerRandomImage, &QTimer::timeout, this, [this] { model_->timerRandomImageTimer(); });
  timerRandomImage->start();

  model_->FormCreate();
}

TSetup::~TSetup() {
  // A dialog destroyed without closing (the program ended by a signal) leaves no files either.
  if (!closing_) model_->FormClose();
}

// --- Controls from the layout ------------------------------------------------------------------

void TSetup::CreateControls() {
  QWidget* previous = nullptr;
  for (const ControlLayout& row : SetupLayout()) {
    // A parent's row must precede its children's: at() throws std::out_of_range for a parent not
    // yet in controls_.
    QWidget* parent = row.parent == C::Setup ? this : controls_.at(row.parent);
    QWidget* control = CreateControl(row, parent);
    control->setObjectName(FromUtf8(row.name));
    controls_[row.id] = control;
    // The tab widget sizes its pages itself, so a page's own place is not applied. A page row also
    // needs PageControl1, hence the tab widget's row comes earlier.
    if (row.kind == K::kPage) {
      PageControl1->addTab(control, FromUtf8(row.text));
      pages_.append(control);
    } else {
      control->setGeometry(row.place.Left, row.place.Top, row.place.Width(), row.place.Height());
    }
    if ((row.flags & kStartsDisabled) != 0) control->setEnabled(false);
    ConnectEvents(row, control);
    // The keyboard walks the controls in the order of the layout.
    if (control->focusPolicy() != Qt::NoFocus && row.kind != K::kPage) {
      if (previous != nullptr) setTabOrder(previous, control);
      previous = control;
    }
  }
  PageControl1->setCurrentIndex(0);
  OKButton = Control<QPushButton>(C::OKButton);
  cancelbutton = Control<QPushButton>(C::cancelbutton);
  testbutton = Control<QPushButton>(C::testbutton);
}

// Besides returning the widget, this fills PageControl1, effects_, seconds_ and folders_, which
// ConnectEvents() and the view calls use directly. Each holds one widget, so a second row of the
// same kind would replace the first in it.
QWidget* TSetup::CreateControl(const ControlLayout& row, QWidget* parent) {
  switch (row.kind) {
    case K::kPageControl:
      return PageControl1 = new QTabWidget(parent);
    case K::kPage:
      return new QWidget(parent);
    case K::kPanel: {
      auto* panel = new QFrame(parent);
      panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      panel->setLineWidth(1);
      return panel;
    }
    case K::kPicture: {
      auto* picture = new PictureView(parent);
      if (!row.picture.empty()) picture->SetImage(ToImage(StoredPicture(row.picture)));
      return picture;
    }
    case K::kLabel:
    case K::kLink: {
      QLabel* label = MakeLabel(row, parent);
      if ((row.flags & kHeightFollowsText) != 0) {
        // Measured after MakeLabel() has set text and wrapping. The fixed height also outlasts the
        // later setGeometry(), which keeps within a widget's size limits: if the text needs 55
        // pixels and the place gives 40, the label stays 55 high.
        label->setFixedHeight(label->heightForWidth(row.place.Width()));
      }
      return label;
    }
    case K::kCheckBox: {
      auto* box = new QCheckBox(FromUtf8(row.text), parent);
      box->setChecked((row.flags & kStartsChecked) != 0);
      return box;
    }
    case K::kPictureBox: {
      auto* box = new TPictureCheckBox(FromUtf8(row.text), parent);
      box->setChecked((row.flags & kStartsChecked) != 0);
      return box;
    }
    case K::kCheckList: {
      effects_ = new TCheckListBox(parent);
      effects_->SetItemHeight(row.itemHeight);
      for (std::string_view name : EffectNames()) effects_->AddItem(FromUtf8(name));
      return effects_;
    }
    case K::kSpinBox: {
      seconds_ = new TSpinEdit(parent);
      seconds_->setRange(kMinWait, kMaxWait);
      seconds_->setSingleStep(kWaitStep);
      // Set before ConnectEvents() connects valueChanged, so this start value does not reach
      // model_, which is still null.
      seconds_->setValue(kInitialWait);
      return seconds_;
    }
    case K::kDriveList:
      return new TDriveComboBox(parent);
    case K::kFolderList: {
      folders_ = new TDirectoryListBox(parent);
      folders_->SetItemHeight(row.itemHeight);
      // Found through controls_, so the row of DriveComboBox1 must come before the folder list's.
      auto* drives = Control<TDriveComboBox>(C::DriveComboBox1);
      drives->SetDrives(MountedFileSystems());
      drives->SetDirList(folders_);
      return folders_;
    }
    case K::kButton: {
      auto* button = new QPushButton(FromUtf8(row.text), parent);
      button->setDefault((row.flags & kDefaultButton) != 0);
      return button;
    }
    case K::kTextField:
      return new QLineEdit(FromUtf8(row.text), parent);
  }
  return new QWidget(parent);
}

// Runs straight after CreateControl() for the same row. The handlers copy the id, not the row, and
// read model_ when the event arrives. With the dialog as context object, Qt drops the connections
// when it is destroyed.
void TSetup::ConnectEvents(const ControlLayout& row, QWidget* control) {
  const SetupControl id = row.id;
  switch (row.kind) {
    case K::kCheckBox:
    case K::kButton:
      // clicked: the user's clicks and the space bar, never a state set by the program.
      connect(static_cast<QAbstractButton*>(control), &QAbstractButton::clicked, this,
              [this, id] { model_->Clicked(id); });
      break;
    case K::kLink:
      connect(static_cast<TLinkLabel*>(control), &TLinkLabel::Click, this,
              [this, id] { model_->Clicked(id); });
      break;
    case K::kCheckList:
      connect(effects_, &TCheckListBox::Click, this, [this, id] { model_->Clicked(id); });
      break;
    case K::kPictureBox:
      connect(static_cast<TPictureCheckBox*>(control), &TPictureCheckBox::MouseUp, this,
              [this, id] { model_->MouseUp(id); });
      break;
    case K::kSpinBox:
      // valueChanged also fires when the program sets the number, which is why SetSpinValue()
      // blocks signals.
      connect(seconds_, &QSpinBox::valueChanged, this, [this, id] { model_->Changed(id); });
      break;
    case K::kDriveList:
      connect(static_cast<TDriveComboBox*>(control), &TDriveComboBox::Change, this,
              [this, id] { model_->Changed(id); });
      break;
    case K::kFolderList:
      connect(folders_, &TDirectoryListBox::Change, this, [this, id] { model_->Changed(id); });
      break;
    case K::kTextField:
      // textEdited: the user's edits only, never a text set by the program.
      connect(static_cast<QLineEdit*>(control), &QLineEdit::textEdited, this,
              [this, id] { model_->Changed(id); });
      break;
    // Pages, panels, pictures and plain labels report nothing to the model.
    default:
      break;
  }
}

// --- The window's life --------------------------------------------------------------------------

void TSetup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, for instance when a minimised window is
  // restored. Centring and activation belong to the first show alone, so a position the user chose
  // later is kept.
  if (shown_ || event->spontaneous()) return;
  shown_ = true;
  // On a 1920 x 1080 screen at the origin, a 400 x 300 dialog moves to (959 - 199, 539 - 149) =
  // (760, 390).
  if (const QScreen* s = screen()) move(s->geometry().center() - rect().center());
  // The dialog becomes active once it is on the screen; the activation runs from the event loop.
  QMetaObject::invokeMethod(
      this, [this] { model_->FormActivate(); }, Qt::QueuedConnection);
}

void TSetup::done(int result) {
  // The flag is set before FormClose(), so a nested or repeated done() skips the cleanup, as does
  // the destructor. The timer stops first, so no tick reaches the model after its cleanup.
  if (!closing_) {
    closing_ = true;
    timerRandomImage->stop();
    model_->FormClose();
  }
  QDialog::done(result);
}

// Does not call QDialog::reject(): the dialog stays open unless the model answers with
// CloseDialog().
void TSetup::reject() {
  model_->Clicked(C::cancelbutton);
}

// --- SetupView ----------------------------------------------------------------------------------

bool TSetup::IsChecked(SetupControl box) const {
  // An id without a widget, or one whose widget is not a button, counts as unchecked.
  const auto* b = Control<QAbstractButton>(box);
  return b != nullptr && b->isChecked();
}

void TSetup::SetChecked(SetupControl box, bool checked) {
  // setChecked() emits neither clicked nor MouseUp, so the model does not hear its own change
  // back.
  if (auto* b = Control<QAbstractButton>(box)) b->setChecked(checked);
}

void TSetup::SetEnabled(SetupControl control, bool enabled) {
  if (QWidget* w = Control(control)) w->setEnabled(enabled);
}

void TSetup::SetText(SetupControl control, std::string_view text) {
  const QString t = FromUtf8(text);
  // Setup stands for the dialog itself. The classes tried below do not derive from one another, so
  // their order does not matter; a control of another kind is left unchanged.
  if (control == C::Setup) {
    setWindowTitle(t);
  } else if (auto* label = Control<QLabel>(control)) {
    label->setText(t);
  } else if (auto* button = Control<QAbstractButton>(control)) {
    button->setText(t);
  } else if (auto* field = Control<QLineEdit>(control)) {
    field->setText(t);
  }
}

std::string TSetup::FieldText(SetupControl field) const {
  const auto* f = Control<QLineEdit>(field);
  return f != nullptr ? f->text().toStdString() : std::string();
}

void TSetup::SetPicture(SetupControl picture, const platform::Surface& pixels) {
  if (auto* p = Control<PictureView>(picture)) p->SetImage(ToImage(pixels));
}

bool TSetup::IsEffectChecked(int index) const {
  // effects_ is used without a null check, as seconds_ and folders_ are below, so the layout must
  // contain all three controls.
  return effects_->Checked(index);
}

void TSetup::SetEffectChecked(int index, bool checked) {
  effects_->SetChecked(index, checked);
}

int TSetup::SpinValue() const {
  return seconds_->value();
}

void TSetup::SetSpinValue(int value) {
  // Without the blocker, setValue() would emit valueChanged and call the model's Changed() from
  // within its own update. The spin box still limits the value to kMinWait ... kMaxWait, so
  // SpinValue() may return a different number from the one passed in.
  const QSignalBlocker quiet(seconds_);
  seconds_->setValue(value);
}

std::string TSetup::FolderListDirectory() const {
  return folders_->Directory().toStdString();
}

bool TSetup::SetFolderListDirectory(const std::string& path) {
  return folders_->SetDirectory(QString::fromStdString(path));
}

std::optional<std::string> TSetup::ChooseFolder(std::string_view caption,
                                                const std::string& start) {
  const QString folder =
      QFileDialog::getExistingDirectory(this, FromUtf8(caption), QString::fromStdString(start));
  // Cancelling the chooser gives an empty string, passed on as no choice rather than as an empty
  // path.
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

ScreenSize TSetup::Screen() const {
  const QScreen* s = screen();
  if (s == nullptr) s = QGuiApplication::primaryScreen();
  if (s == nullptr) return {};
  // Qt's sizes are in the desktop's scaled pixels; the show's rules count the screen's own.
  const qreal scale = s->devicePixelRatio();
  // At a scale of 1.5, a reported 1280 x 720 becomes 1920 x 1080. Rounding matters with fractional
  // scales: 1097 x 1.75 = 1919.75 gives 1920, where truncation would give 1919.
  return {qRound(s->size().width() * scale), qRound(s->size().height() * scale)};
}

void TSetup::SetColour(DialogColour colour) {
  const QColor c = colour == DialogColour::kLuna ? QColor(QRgb(kLunaColour))
                                                 : QApplication::palette().color(QPalette::Button);
  // The pages take the colour too: left alone, the tab widget's style paints them its own way.
  QList<QWidget*> surfaces = pages_;
  surfaces.prepend(this);
  for (QWidget* w : surfaces) {
    // Starting from the widget's current palette keeps the black text colours set in the
    // constructor.
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // A child widget does not paint its Window colour by itself; without this the pages would not
    // show it.
    w->setAutoFillBackground(true);
  }
}

void TSetup::ShowErrorBox(std::string_view text) {
  // Qualified because the member of the same name hides the free function here.
  qm::saver::ShowErrorBox(this, FromUtf8(text));
}

bool TSetup::AskYesNo(std::string_view text) {
  return AskQuestion(this, FromUtf8(text));
}

void TSetup::OpenWebAddress(const std::string& address) {
  OpenUrl(address);
}

void TSetup::RunTestShow() {
  TScrn scrn;  // owned by the application, not by the dialog
  scrn.ShowModal();
}

void TSetup::TakeFocus() {
  activateWindow();
  setFocus();
}

void TSetup::CloseDialog() {
  // Calls done() directly, since reject() would send Cancel to the model again. Every close the
  // model asks for therefore has the result Rejected.
  done(QDialog::Rejected);
}

}  // namespace qm::saver
