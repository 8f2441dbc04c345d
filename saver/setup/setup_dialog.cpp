#include "saver/setup/setup_dialog.h"

#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>
#include <filesystem>
#include <string>

#include "platform/registry.h"
#include "saver/host/paths.h"
#include "saver/host/run_mode.h"
#include "saver/setup/about_page.h"
#include "saver/setup/bitmaps.h"
#include "saver/setup/error_box.h"
#include "saver/setup/music_page.h"
#include "saver/setup/page_layout.h"
#include "saver/setup/pictures_page.h"
#include "saver/setup/screen_page.h"
#include "saver/setup/services_page.h"
#include "saver/setup/theme_colour.h"
#include "saver/setup/transitions_page.h"
#include "saver/setup/web_links.h"
#include "saver/slideshow/media.h"
#include "saver/slideshow/scrn.h"

namespace qm::saver {

namespace {

constexpr const char* kLowResWarning =
    "Your screen is set up with a small resolution. Thus, the images will be scaled to "
    "full-screen.";

// Closes the key also when a write throws.
struct KeyCloser {
  platform::Registry& registry;
  ~KeyCloser() { registry.CloseKey(); }
};

// TestMode is set exactly while a test run is shown, however the run ends.
struct TestModeScope {
  TestModeScope() { TestMode = true; }
  ~TestModeScope() { TestMode = false; }
  TestModeScope(const TestModeScope&) = delete;
  TestModeScope& operator=(const TestModeScope&) = delete;
};

}  // namespace

void WriteSettings(platform::Registry& registry, const SaverSettings& s) {
  KeyCloser closer{registry};
  // A key that cannot be opened leaves no key current: the first write then fails and names
  // its value.
  registry.OpenKey(kSettingsKey, true);
  registry.WriteInteger("WaitBetweenFrames", s.WaitBetweenFrames);
  registry.WriteBool("StretchImagesToFit", s.StretchImagesToFit);
  registry.WriteBool("RandomImagePosition", s.RandomImagePosition);
  registry.WriteBool("ShowFlag", s.ShowFlag);
  registry.WriteString("TransEffects", s.TransEffects);
  registry.WriteBool("PlayMusic", s.PlayMusic);
  registry.WriteString("MusicDir", s.MusicDir);
  registry.WriteString("ShowPictures", s.ShowPictures);
}

TSetup::TSetup(QWidget* parent) : TSetup(Settings(), platform::ProgramRandom(), parent) {}

TSetup::TSetup(SaverSettings& settings, platform::SeededRandom& random, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      random_(random) {
  setObjectName(QStringLiteral("Setup"));
  setWindowTitle(QStringLiteral("Quillmoor Setup"));
  setFixedSize(438, 370);
  // Font and text colour first: the pages measure their wrapped labels with them.
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(12);
  setFont(font);
  QPalette palette = this->palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Active, role, Qt::black);
    palette.setColor(QPalette::Inactive, role, Qt::black);
  }
  setPalette(palette);

  const QString host = WebHost();
  PageControl1 = Place(new QTabWidget(this), "PageControl1", 0, 0, 441, 321);
  TabScreen = new TScreenPage(settings_, random_, this);
  TabTransitions = new TTransitionsPage(settings_, this);
  TabMusic = new TMusicPage(settings_, this);
  TabAbout = new TAboutPage(host, this);
  TabServices = new TServicesPage(host, this);
  TabPictures = new TPicturesPage(settings_, this);
  PageControl1->addTab(TabScreen, QStringLiteral("Screen"));
  PageControl1->addTab(TabTransitions, QStringLiteral("Transitions"));
  PageControl1->addTab(TabMusic, QStringLiteral("Music"));
  PageControl1->addTab(TabAbout, QStringLiteral("About"));
  PageControl1->addTab(TabServices, QStringLiteral("Services"));
  PageControl1->addTab(TabPictures, QStringLiteral("Pictures"));
  PageControl1->setCurrentIndex(0);

  OKButton = Place(new QPushButton(QStringLiteral("&Ok"), this), "OKButton", 24, 328, 75, 33);
  OKButton->setDefault(true);
  cancelbutton =
      Place(new QPushButton(QStringLiteral("&Cancel"), this), "cancelbutton", 185, 328, 75, 33);
  testbutton = Place(new QPushButton(QStringLiteral("&Test"), this), "testbutton", 346, 328, 75, 33);
  connect(OKButton, &QPushButton::clicked, this, [this] { dddClick(); });
  connect(cancelbutton, &QPushButton::clicked, this, [this] { eeeClick(); });
  connect(testbutton, &QPushButton::clicked, this, [this] { Guarded(this, [this] { fffClick(); }); });

  timerRandomImage = new QTimer(this);
  timerRandomImage->setObjectName(QStringLiteral("timerRandomImage"));
  timerRandomImage->setInterval(500);
  connect(timerRandomImage, &QTimer::timeout, this, [this] { timerRandomImageTimer(); });
  timerRandomImage->start();

  FormCreate();
}

TSetup::~TSetup() {
  // A dialog destroyed without closing (the program ended by a signal) leaves no files either.
  if (!closing_) FormClose();
}

void TSetup::FormCreate() { FirstActivation = true; }

void TSetup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_ || event->spontaneous()) return;
  shown_ = true;
  if (const QScreen* s = screen()) move(s->geometry().center() - rect().center());
  // The dialog becomes active once it is on the screen; the activation runs from the event loop.
  QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
}

void TSetup::FormActivate() {
  if (closing_) return;
  Guarded(this, [this] { Activate(); });
}

void TSetup::Activate() {
  ApplyThemeColour(*this);
  TabPictures->lblScreensaverContains->setText(QStringLiteral("This screensaver contains ") +
                                               QString::number(kPictureCount) +
                                               QStringLiteral(" pictures."));
  FirstPictureShown = 1;
  TabPictures->ShowPicturePair();

  try {
    WritePreviewFiles();
  } catch (const std::exception&) {
    // Without its preview files the dialog cannot work: it closes, and the program with it.
    done(QDialog::Rejected);
    return;
  }
  LoadPreviewFiles();

  setWindowTitle(QStringLiteral("Quillmoor") + QStringLiteral(" Setup"));
  if (FirstActivation) {
    random_.SeedFromClock();
    FirstActivation = false;
  }
  TabAbout->ShowAboutTexts();

  // Boxes that change state run their handlers; the settings that LoadSettings gives never have
  // both placements on, so this only redraws the preview.
  TabScreen->chkStretchImagesToFit->setChecked(settings_.StretchImagesToFit);
  TabScreen->chkRandomImagePosition->setChecked(settings_.RandomImagePosition);
  TabScreen->chkShowFlag->setChecked(settings_.ShowFlag);

  // The spin box brings the value into 2 ... 60; its change handler copies what it shows back.
  TabTransitions->spinWaitBetweenFrames->setValue(settings_.WaitBetweenFrames);

  const QSize screen = TabScreen->ScreenSize();
  if (TPreviewMonitor::IsLowResolution(screen.width(), screen.height())) {
    TabScreen->lblLowResWarning->setText(QString::fromLatin1(kLowResWarning));
    TabScreen->chkStretchImagesToFit->setEnabled(false);
    TabScreen->chkRandomImagePosition->setEnabled(false);
  } else {
    TabScreen->lblLowResWarning->clear();
    TabScreen->chkStretchImagesToFit->setEnabled(!TabScreen->chkRandomImagePosition->isChecked());
    TabScreen->chkRandomImagePosition->setEnabled(!TabScreen->chkStretchImagesToFit->isChecked());
  }

  TabTransitions->ShowTransEffects(settings_.TransEffects);
  TabMusic->chkPlayMusic->setChecked(settings_.PlayMusic);

  const QString musicDir = QString::fromStdString(settings_.MusicDir);
  if (!musicDir.isEmpty() && QFileInfo(musicDir).isDir()) {
    // Counts as a change of the folder list: MusicDir takes the list's form of the path.
    TabMusic->DirectoryListBox1->SetDirectory(musicDir);
    TabMusic->DirectoryListBox1Change();
  }
}

void TSetup::WritePreviewFiles() {
  const std::string dir = GetTempDirectory();
  ExtractResourceToFile("PREVL", dir + kFullScreenSampleFile, "BMP");
  ExtractResourceToFile("PREVS", dir + kSmallSampleFile, "BMP");
  ExtractResourceToFile("MINI1", dir + kLeftThumbnailFile, "BMP");
  ExtractResourceToFile("MINI2", dir + kRightThumbnailFile, "BMP");
}

void TSetup::LoadPreviewFiles() {
  const std::string dir = GetTempDirectory();
  TabScreen->Monitor.imgFullScreen = ToSurface(LoadPictureFile(dir + kFullScreenSampleFile));
  TabScreen->Monitor.imgSmallScreen = ToSurface(LoadPictureFile(dir + kSmallSampleFile));
  TPicturesPage::LoadThumbnail(TabPictures->imgPreview1, kLeftThumbnailFile);
  TPicturesPage::LoadThumbnail(TabPictures->imgPreview2, kRightThumbnailFile);
}

void TSetup::dddClick() {
  const bool written = Guarded(this, [this] {
    platform::Registry registry;
    WriteSettings(registry, settings_);
  });
  if (written) done(QDialog::Accepted);  // after an error the dialog stays open
}

void TSetup::eeeClick() { done(QDialog::Rejected); }

void TSetup::reject() { eeeClick(); }

void TSetup::fffClick() {
  {
    const TestModeScope testMode;
    TScrn scrn;  // owned by the application, not by the dialog
    scrn.ShowModal();
  }
  if (closing_) return;  // the show ended the program
  activateWindow();
  setFocus();
  // Back from the show, the dialog is active again.
  FormActivate();
}

void TSetup::FormClose() {
  try {
    const std::string dir = GetTempDirectory();
    for (const char* file :
         {kFullScreenSampleFile, kSmallSampleFile, kLeftThumbnailFile, kRightThumbnailFile}) {
      std::error_code ignored;
      std::filesystem::remove(dir + file, ignored);
    }
  } catch (...) {
    DebugTrace("error deleting mini preview bmps");
  }
}

void TSetup::timerRandomImageTimer() { redrawMonitor(); }

void TSetup::redrawMonitor() { TabScreen->redrawMonitor(); }

void TSetup::done(int result) {
  if (!closing_) {
    closing_ = true;
    timerRandomImage->stop();
    FormClose();
  }
  QDialog::done(result);
}

}  // namespace qm::saver
