// The settings dialog on Qt's offscreen platform (an 800 x 800 screen), driven by clicks and keys.
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QTimer>
#include <QWheelEvent>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "common/qt/picture_view.h"
#include "platform/resources.h"
#include "saver/mode/run_mode.h"
#include "saver/settings/paths.h"
#include "saver/setup/qt/bitmaps.h"
#include "saver/setup/qt/folder_list.h"
#include "saver/setup/qt/link_label.h"
#include "saver/setup/qt/picture_check_box.h"
#include "saver/setup/qt/spin_edit.h"
#include "saver/setup/stored_pictures.h"
#include "saver/setup/theme_colour.h"
#include "saver/slideshow/qt/scrn.h"
#include "saver/transition/transition_list.h"
#include "tests/saver/setup/setup_test_support.h"
#include "tests/support/modal_box.h"

namespace qm::saver {
namespace {

using test::ClickBox;
using test::ClickEntry;
using test::Read;
using test::Store;
using test::Stored;

const std::string kOnes30(30, '1');
const std::string kZeros30(30, '0');
const std::string kOnes20(20, '1');

Stored Dword(std::int32_t v) {
  return {v, std::nullopt};
}
Stored Text(std::string v) {
  return {std::nullopt, std::move(v)};
}

std::vector<std::string> PreviewFiles() {
  const std::string dir = GetTempDirectory();
  return {dir + "jj11.bmp", dir + "jj12.bmp", dir + "znvfq1.bmp", dir + "znvfq2.bmp"};
}

using C = SetupControl;

class SetupDialogTest : public test::SetupFixture {
 protected:
  template <class T = QWidget>
  T* Ctl(SetupControl id) {
    T* w = dialog->Control<T>(id);
    EXPECT_NE(w, nullptr) << LayoutOf(id).name;
    return w;
  }
  QCheckBox* Box(SetupControl id) { return Ctl<QCheckBox>(id); }
  TCheckListBox* Effects() { return Ctl<TCheckListBox>(C::chklistTransEffects); }
  TSpinEdit* Seconds() { return Ctl<TSpinEdit>(C::spinWaitBetweenFrames); }
  TDirectoryListBox* Folders() { return Ctl<TDirectoryListBox>(C::DirectoryListBox1); }
  TDriveComboBox* Drives() { return Ctl<TDriveComboBox>(C::DriveComboBox1); }
  QPushButton* Button(SetupControl id) { return Ctl<QPushButton>(id); }
  QString TextOf(SetupControl id) {
    if (auto* label = dialog->Control<QLabel>(id)) return label->text();
    return Ctl<QAbstractButton>(id)->text();
  }
  QImage Picture(SetupControl id) {
    return Ctl<PictureView>(id)->Image().convertToFormat(QImage::Format_RGB32);
  }
  void ShowPage(SetupControl page) { dialog->PageControl1->setCurrentWidget(Ctl(page)); }
  QImage Preview() { return Picture(C::imgMonitor); }
  const TPreviewMonitor& Monitor() { return dialog->Model().Monitor(); }
};

TEST_F(SetupDialogTest, OpensAsAFixedDialogWithItsPagesAndNoTitleButtons) {
  TSetup& d = Open();
  EXPECT_EQ(d.windowTitle(), "Quillmoor Setup");
  EXPECT_EQ(d.size(), QSize(438, 370));
  EXPECT_EQ(d.minimumSize(), d.maximumSize());
  const Qt::WindowFlags flags = d.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_EQ(d.font().family(), "Arial");
  EXPECT_EQ(d.font().pixelSize(), 12);
  QStringList tabs;
  for (int i = 0; i < d.PageControl1->count(); ++i) tabs << d.PageControl1->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"Screen", "Transitions", "Music", "About", "Services", "Pictures"}));
  EXPECT_TRUE(d.OKButton->isDefault());
  EXPECT_EQ(TextOf(C::lblScreensaverContains), "This screensaver contains 20 pictures.");
  EXPECT_FALSE(TextOf(C::label22).isEmpty());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SetupDialogTest, FreshAccountShowsTheDefaultsAndOkStoresAllEightValues) {
  TSetup& d = Open();
  EXPECT_TRUE(Box(C::chkStretchImagesToFit)->isChecked());
  EXPECT_FALSE(Box(C::chkRandomImagePosition)->isChecked());
  EXPECT_FALSE(Box(C::chkRandomImagePosition)->isEnabled());
  EXPECT_TRUE(Box(C::chkShowFlag)->isChecked());
  EXPECT_EQ(Seconds()->value(), 5);
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(Effects()->Checked(i)) << i;
  EXPECT_TRUE(Box(C::chkPlayMusic)->isChecked());
  EXPECT_TRUE(TextOf(C::lblLowResWarning).isEmpty());

  // Every value is written, changed or not; the two changed ones with their new values.
  ShowPage(C::TabScreen);
  ClickBox(Box(C::chkShowFlag));
  ShowPage(C::TabMusic);
  ClickBox(Box(C::chkPlayMusic));
  QTest::mouseClick(d.OKButton, Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(Read("WaitBetweenFrames"), Dword(5));
  EXPECT_EQ(Read("StretchImagesToFit"), Dword(1));
  EXPECT_EQ(Read("RandomImagePosition"), Dword(0));
  EXPECT_EQ(Read("ShowFlag"), Dword(0));
  EXPECT_EQ(Read("TransEffects"), Text(kOnes30));
  EXPECT_EQ(Read("PlayMusic"), Dword(0));
  EXPECT_EQ(Read("MusicDir"), Text(Settings().MusicDir));
  EXPECT_EQ(Read("ShowPictures"), Text(kOnes20));
}

// --- Transitions page ---------------------------------------------------------------------------

TEST_F(SetupDialogTest, EffectsListHasTheThirtyNames) {
  Open();
  const TCheckListBox* list = Effects();
  ASSERT_EQ(list->count(), 30);
  const auto names = transition::TransitionList();
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(list->item(i)->text().toStdString(), names[static_cast<std::size_t>(i)].Name);
}

TEST_F(SetupDialogTest, UncheckingEveryEffectIsAcceptedAndStored) {
  TSetup& d = Open();
  ShowPage(C::TabTransitions);
  for (int i = 0; i < 30; ++i) ClickEntry(Effects(), i, true);
  EXPECT_EQ(Settings().TransEffects, kZeros30);
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(Read("TransEffects"), Text(kZeros30));
}

TEST_F(SetupDialogTest, SpaceBarTogglesAnEffectWithoutRecordingItUntilTheNextMove) {
  Open();
  ShowPage(C::TabTransitions);
  TCheckListBox* list = Effects();
  ClickEntry(list, 2, false);  // selects entry 3 and records the mask as it is
  ASSERT_EQ(Settings().TransEffects, kOnes30);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_FALSE(list->Checked(2));
  EXPECT_EQ(Settings().TransEffects, kOnes30);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(Settings().TransEffects, "110" + std::string(27, '1'));
  EXPECT_TRUE(list->hasFocus()) << "recording the mask keeps the keyboard in the list";
}

TEST_F(SetupDialogTest, WaitChangesByArrowsOnlyWithinTwoToSixty) {
  Store("WaitBetweenFrames", Dword(59));
  Open();
  ShowPage(C::TabTransitions);
  TSpinEdit* spin = Seconds();
  spin->setFocus();
  QTest::keyClicks(spin, "7");
  QTest::keyClick(spin, Qt::Key_Backspace);
  EXPECT_EQ(spin->value(), 59) << "the number cannot be typed";
  QTest::keyClick(spin, Qt::Key_Up);
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_EQ(spin->value(), 60);
  EXPECT_EQ(Settings().WaitBetweenFrames, 60);
  QTest::keyClick(spin, Qt::Key_Down);
  EXPECT_EQ(Settings().WaitBetweenFrames, 59);
}

TEST_F(SetupDialogTest, WaitStepsByOneWithItsArrowButtonsAndKeysAndNothingElse) {
  Store("WaitBetweenFrames", Dword(30));
  Open();
  ShowPage(C::TabTransitions);
  TSpinEdit* spin = Seconds();
  spin->setFocus();
  const auto wheel = [spin](int delta) {
    const QPointF at(spin->width() / 2.0, spin->height() / 2.0);
    QWheelEvent event(at, spin->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(spin, &event);
  };
  const auto arrowButton = [spin](QStyle::SubControl which) {
    QStyleOptionSpinBox opt;
    opt.initFrom(spin);
    opt.subControls = QStyle::SC_All;
    opt.frame = true;
    const QRect r = spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, which, spin);
    QTest::mouseClick(spin, Qt::LeftButton, {}, r.center());
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    int seconds;  // afterwards
  };
  const Step steps[] = {
      {"Page Up", [spin] { QTest::keyClick(spin, Qt::Key_PageUp); }, 30},
      {"Page Down", [spin] { QTest::keyClick(spin, Qt::Key_PageDown); }, 30},
      {"wheel up", [&] { wheel(120); }, 30},
      {"wheel down", [&] { wheel(-120); }, 30},
      {"up arrow button", [&] { arrowButton(QStyle::SC_SpinBoxUp); }, 31},
      {"Up key", [spin] { QTest::keyClick(spin, Qt::Key_Up); }, 32},
      {"down arrow button", [&] { arrowButton(QStyle::SC_SpinBoxDown); }, 31},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(spin->value(), step.seconds);
    EXPECT_EQ(Settings().WaitBetweenFrames, step.seconds);
  }
}

// --- Screen page
// ----------------------------------------------------------------------------------

TEST_F(SetupDialogTest, PlacementBoxesEnableAndDisableEachOther) {
  Open();  // stretch on by default
  ShowPage(C::TabScreen);
  QCheckBox* stretch = Box(C::chkStretchImagesToFit);
  QCheckBox* random = Box(C::chkRandomImagePosition);
  ASSERT_FALSE(random->isEnabled());
  ClickBox(random);
  EXPECT_FALSE(random->isChecked()) << "a disabled box does not take clicks";

  ClickBox(stretch);
  EXPECT_FALSE(Settings().StretchImagesToFit);
  EXPECT_TRUE(random->isEnabled());
  ClickBox(random);
  EXPECT_TRUE(Settings().RandomImagePosition);
  EXPECT_FALSE(stretch->isEnabled());
  ClickBox(random);
  EXPECT_FALSE(Settings().RandomImagePosition);
  EXPECT_TRUE(stretch->isEnabled());
  ClickBox(stretch);
  EXPECT_TRUE(Settings().StretchImagesToFit);
  EXPECT_FALSE(random->isEnabled());
}

TEST_F(SetupDialogTest, PreviewShowsTheModesOfTheBoxes) {
  Open();
  ShowPage(C::TabScreen);
  const QImage full = ToImage(Monitor().imgFullScreen);
  const QImage small = ToImage(Monitor().imgSmallScreen);
  const QImage monitor = ToImage(Monitor().imgMonitorBackup);
  const QImage flag = ToImage(StoredPicture("SMALLFLAG"));
  ASSERT_EQ(full.size(), QSize(78, 59));
  ASSERT_EQ(small.size(), QSize(39, 30));
  ASSERT_EQ(monitor.size(), QSize(100, 100));
  ASSERT_EQ(flag.size(), QSize(20, 12));

  // Stretch and flag (the defaults): the full-screen sample, with the flag over it.
  QImage p = Preview();
  ASSERT_EQ(p.size(), QSize(105, 105));
  EXPECT_EQ(p.pixel(12, 10), full.pixel(0, 0));
  EXPECT_EQ(p.pixel(89, 68), full.pixel(76, 57));
  EXPECT_EQ(p.pixel(63, 57), flag.pixel(0, 0));
  EXPECT_EQ(p.pixel(81, 66), flag.pixel(18, 9));

  // Neither placement, no flag: the small sample in the corner, the monitor around it.
  ClickBox(Box(C::chkShowFlag));
  ClickBox(Box(C::chkStretchImagesToFit));
  p = Preview();
  EXPECT_EQ(p.pixel(12, 10), small.pixel(0, 0));
  EXPECT_EQ(p.pixel(50, 38), small.pixel(38, 28));
  EXPECT_EQ(p.pixel(70, 60), monitor.pixel(70, 60)) << "the flag went with the next redraw";
  EXPECT_EQ(p.pixel(5, 5), monitor.pixel(5, 5));

  // Random position: the timer keeps redrawing, the sample always inside the screen area.
  ClickBox(Box(C::chkRandomImagePosition));
  std::set<std::pair<int, int>> places;
  for (int i = 0; i < 12; ++i) {
    dialog->timerRandomImageTimer();
    p = Preview();
    int found = 0;
    for (int y = 12; y <= 28; ++y)
      for (int x = 12; x <= 46; ++x)
        if (p.copy(x, y, 39, 29) == small.copy(0, 0, 39, 29)) {
          places.insert({x, y});
          ++found;
        }
    EXPECT_EQ(found, 1);
  }
  EXPECT_GT(places.size(), 1u);
}

TEST_F(SetupDialogTest, TimerRedrawsThePreviewTwiceASecond) {
  Open();
  EXPECT_TRUE(dialog->timerRandomImage->isActive());
  EXPECT_EQ(dialog->timerRandomImage->interval(), 500);
}

// --- Pictures page
// --------------------------------------------------------------------------------

TEST_F(SetupDialogTest, ArrowsWalkThePairsOneToTwentyAndBack) {
  Open();
  ShowPage(C::TabPictures);
  EXPECT_EQ(TextOf(C::chkboxImagePreview1), "Picture 1");
  EXPECT_EQ(TextOf(C::chkboxImagePreview2), "Picture 2");
  EXPECT_FALSE(Button(C::btnPreviousPicture)->isEnabled());
  EXPECT_TRUE(Button(C::btnNextPicture)->isEnabled());
  for (int pair = 2; pair <= 10; ++pair) {
    QTest::mouseClick(Button(C::btnNextPicture), Qt::LeftButton);
    EXPECT_EQ(TextOf(C::chkboxImagePreview1), QString("Picture %1").arg(2 * pair - 1));
    EXPECT_EQ(TextOf(C::chkboxImagePreview2), QString("Picture %1").arg(2 * pair));
    EXPECT_TRUE(Button(C::btnPreviousPicture)->isEnabled());
    EXPECT_EQ(Button(C::btnNextPicture)->isEnabled(), pair < 10);
  }
  // The thumbnails shown are those of the pair.
  const QImage left = Picture(C::imgPreview1);
  EXPECT_EQ(left, ToImage(StoredPicture("MINI19")));
  EXPECT_NE(left, ToImage(StoredPicture("MINI1")));
  QTest::mouseClick(Button(C::btnPreviousPicture), Qt::LeftButton);
  EXPECT_EQ(TextOf(C::chkboxImagePreview1), "Picture 17");
  EXPECT_EQ(TextOf(C::chkboxImagePreview2), "Picture 18");
  EXPECT_TRUE(Button(C::btnNextPicture)->isEnabled());
  EXPECT_EQ(Settings().ShowPictures, kOnes20);
}

TEST_F(SetupDialogTest, UncheckingPictureSixChangesOnlyTheSixthCharacter) {
  Open();
  ShowPage(C::TabPictures);
  QTest::mouseClick(Button(C::btnNextPicture), Qt::LeftButton);
  QTest::mouseClick(Button(C::btnNextPicture), Qt::LeftButton);
  ASSERT_EQ(TextOf(C::chkboxImagePreview2), "Picture 6");
  ClickBox(Box(C::chkboxImagePreview2));
  EXPECT_EQ(Settings().ShowPictures, "11111011111111111111");
  // Walking away and back shows the choice.
  QTest::mouseClick(Button(C::btnNextPicture), Qt::LeftButton);
  QTest::mouseClick(Button(C::btnPreviousPicture), Qt::LeftButton);
  EXPECT_TRUE(Box(C::chkboxImagePreview1)->isChecked());
  EXPECT_FALSE(Box(C::chkboxImagePreview2)->isChecked());
  QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
  EXPECT_EQ(Read("ShowPictures"), Text("11111011111111111111"));
}

TEST_F(SetupDialogTest, SpaceBarOnAPictureBoxChangesTheMarkButNotTheChoice) {
  Store("ShowPictures", Text("01"));
  Open();
  ShowPage(C::TabPictures);
  QCheckBox* left = Box(C::chkboxImagePreview1);
  EXPECT_FALSE(left->isChecked());
  EXPECT_TRUE(Box(C::chkboxImagePreview2)->isChecked());
  left->setFocus();
  QTest::keyClick(left, Qt::Key_Space);
  EXPECT_TRUE(left->isChecked());
  EXPECT_EQ(Settings().ShowPictures, "01");
  // The next arrow click shows the stored state again.
  QTest::mouseClick(Button(C::btnNextPicture), Qt::LeftButton);
  QTest::mouseClick(Button(C::btnPreviousPicture), Qt::LeftButton);
  EXPECT_FALSE(left->isChecked());
  // A mouse click past the end of a short string fills the gap with pictures not shown.
  QTest::mouseClick(Button(C::btnNextPicture), Qt::LeftButton);
  ClickBox(Box(C::chkboxImagePreview2));
  EXPECT_EQ(Settings().ShowPictures, "0101");
}

TEST_F(SetupDialogTest, OwnPicturesFolderIsTypedOrBrowsedForAndOkStoresIt) {
  const std::filesystem::path photos = home->Home() / "Photos";
  std::filesystem::create_directories(photos / "2024");
  TSetup& d = Open();
  ShowPage(C::TabPictures);
  auto* field = Ctl<QLineEdit>(C::edtPictureFolder);
  QCheckBox* own = Box(C::chkPictureFolder);
  EXPECT_EQ(own->text(), "Show my own pictures from a folder");
  EXPECT_FALSE(field->isEnabled());
  EXPECT_FALSE(Button(C::btnBrowsePictureFolder)->isEnabled());

  ClickBox(own);
  ASSERT_TRUE(field->isEnabled());
  EXPECT_FALSE(Box(C::chkboxImagePreview1)->isEnabled()) << "the marks are greyed";
  EXPECT_FALSE(Box(C::chkboxImagePreview2)->isEnabled());
  QTest::keyClicks(field, QString::fromStdString(photos.string()));
  EXPECT_EQ(Settings().PictureFolder, photos.string());

  // Browse: the folder chooser opens at the typed folder; the one chosen there goes into the
  // field. (The chooser is answered as soon as it is up, within a bound.)
  QString openedAt;
  bool answered = false;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (chooser == nullptr && clock.elapsed() < 10000) return;
    poll.stop();
    if (chooser == nullptr) return;
    openedAt = chooser->directory().absolutePath();
    chooser->setDirectory(QString::fromStdString((photos / "2024").string()));
    answered = true;
    QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
  });
  poll.start();
  QTest::mouseClick(Button(C::btnBrowsePictureFolder), Qt::LeftButton);
  ASSERT_TRUE(answered) << "no folder chooser came up";
  EXPECT_EQ(openedAt.toStdString(), photos.string());
  EXPECT_EQ(field->text().toStdString(), (photos / "2024").string());
  EXPECT_EQ(Settings().PictureFolder, (photos / "2024").string());

  // Under the field, what the folder holds; OK asks before it keeps one that holds nothing.
  ASSERT_TRUE(d.Model().SettleFolderCount(std::chrono::seconds(20)));
  EXPECT_EQ(Ctl<QLabel>(C::lblPictureFolderCount)->text(),
            "No picture in this folder or its subfolders.");
  QTest::mouseClick(d.OKButton, Qt::LeftButton);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("holds no picture"), std::string::npos) << questions[0];
  EXPECT_EQ(Read("PictureFolder"), Text((photos / "2024").string()));
  EXPECT_EQ(Read("ShowPictures"), Text(kOnes20));
}

// The captions' box in the Qt dialog: greyed until the folder's box is on, and OK stores it.
TEST_F(SetupDialogTest, TheCaptionsBoxWorksWithTheFolderAndOkStoresIt) {
  TSetup& d = Open();
  ShowPage(C::TabPictures);
  QCheckBox* captions = Box(C::chkPictureCaptions);
  EXPECT_EQ(captions->text(), "Show the name and date of each picture");
  EXPECT_FALSE(captions->isEnabled());
  ClickBox(Box(C::chkPictureFolder));
  ASSERT_TRUE(captions->isEnabled());
  ClickBox(captions);
  EXPECT_TRUE(Settings().ShowPictureCaptions);
  QTest::mouseClick(d.OKButton, Qt::LeftButton);
  EXPECT_EQ(Read("ShowPictureCaptions"), Dword(1));
}

// Typed as the user types, "~" for the home folder: the count under the field follows the text
// once counted, and "No" at OK keeps the dialog open with nothing written.
TEST_F(SetupDialogTest, TheCountUnderTheFieldFollowsTheTypedFolder) {
  const std::filesystem::path photos = home->Home() / "Photos";
  qm::test::WriteFile(photos / "a.jpg", "x");
  qm::test::WriteFile(photos / "b.png", "x");
  TSetup& d = Open();
  ShowPage(C::TabPictures);
  ClickBox(Box(C::chkPictureFolder));
  auto* field = Ctl<QLineEdit>(C::edtPictureFolder);
  auto* count = Ctl<QLabel>(C::lblPictureFolderCount);
  QTest::keyClicks(field, "~/Photos");
  EXPECT_EQ(Settings().PictureFolder, photos.string());
  ASSERT_TRUE(d.Model().SettleFolderCount(std::chrono::seconds(20)));
  EXPECT_EQ(count->text(), "2 pictures in this folder and its subfolders.");
  EXPECT_TRUE(count->isVisible());
  const QRect under = count->geometry();
  EXPECT_GE(under.top(), field->geometry().bottom()) << "under the field";
  // The longest line it says fits its width in the dialog's font.
  const QString longest =
      QString::fromStdString(DescribeFolderCount({"", RootState::kReadable, 100000, true}));
  EXPECT_LE(count->fontMetrics().horizontalAdvance(longest), count->width());
  EXPECT_LE(count->fontMetrics().height(), count->height());

  QTest::keyClicks(field, "-not");
  EXPECT_EQ(count->text(), "Counting the pictures...");
  ASSERT_TRUE(d.Model().SettleFolderCount(std::chrono::seconds(20)));
  EXPECT_EQ(count->text(), "This folder does not exist.");
  answerYes = false;
  QTest::mouseClick(d.OKButton, Qt::LeftButton);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("does not exist"), std::string::npos) << questions[0];
  EXPECT_TRUE(d.isVisible()) << "No goes back to the dialog";
  EXPECT_EQ(Read("PictureFolder"), Stored{});
}

// --- OK, Cancel and the ways of closing ----------------------------------------------------------

TEST_F(SetupDialogTest, OnlyOkWritesAndEveryCloseRemovesThePreviewFiles) {
  enum class How { OkClick, Enter, CancelClick, Escape, WindowClose };
  for (How how : {How::OkClick, How::Enter, How::CancelClick, How::Escape, How::WindowClose}) {
    SCOPED_TRACE(static_cast<int>(how));
    TearDown();
    SetUp();
    TSetup& d = Open();
    for (const std::string& f : PreviewFiles()) EXPECT_TRUE(std::filesystem::exists(f)) << f;
    ShowPage(C::TabScreen);
    ClickBox(Box(C::chkShowFlag));  // an edit that only OK may store
    const std::string before = RegistryText();
    switch (how) {
      case How::OkClick:
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
        break;
      case How::Enter:
        QTest::keyClick(&d, Qt::Key_Enter);
        break;
      case How::CancelClick:
        QTest::mouseClick(d.cancelbutton, Qt::LeftButton);
        break;
      case How::Escape:
        QTest::keyClick(&d, Qt::Key_Escape);
        break;
      case How::WindowClose:
        d.close();
        break;
    }
    EXPECT_FALSE(d.isVisible());
    const bool ok = how == How::OkClick || how == How::Enter;
    if (ok)
      EXPECT_EQ(Read("ShowFlag"), Dword(0));
    else
      EXPECT_EQ(RegistryText(), before);
    for (const std::string& f : PreviewFiles()) EXPECT_FALSE(std::filesystem::exists(f)) << f;
    EXPECT_FALSE(d.timerRandomImage->isActive());
  }
}

TEST_F(SetupDialogTest, PreviewFileThatCannotBeWrittenClosesTheDialogSilently) {
  std::filesystem::create_directories(std::filesystem::path(GetTempDirectory()) / "jj12.bmp" / "x");
  TSetup& d = Open();
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(errors.empty());
  for (const char* f : {"jj11.bmp", "znvfq1.bmp", "znvfq2.bmp"})
    EXPECT_FALSE(std::filesystem::exists(GetTempDirectory() + f)) << f;
}

TEST_F(SetupDialogTest, ThumbnailThatCannotBeWrittenIsReportedAndRecordsNothing) {
  TSetup& d = Open();
  ShowPage(C::TabPictures);
  std::filesystem::remove(GetTempDirectory() + "znvfq2.bmp");
  std::filesystem::create_directories(std::filesystem::path(GetTempDirectory()) / "znvfq2.bmp" /
                                      "x");
  QTest::mouseClick(Button(C::btnNextPicture), Qt::LeftButton);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("znvfq2.bmp"), std::string::npos) << errors[0];
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Settings().ShowPictures, kOnes20);
}

// --- Music page
// -----------------------------------------------------------------------------------

TEST_F(SetupDialogTest, MusicFolderFollowsTheFolderList) {
  const std::filesystem::path music = home->Home() / "midi";
  std::filesystem::create_directories(music / "jazz");
  Store("MusicDir", Text(music.string() + "/"));
  Open();
  TDirectoryListBox* list = Folders();
  EXPECT_EQ(list->Directory().toStdString(), music.string());
  EXPECT_EQ(Settings().MusicDir, music.string()) << "the list's form: no trailing slash";
  EXPECT_EQ(Drives()->itemText(0), "/");

  ShowPage(C::TabMusic);
  const auto items = list->findItems("jazz", Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  test::DoubleClick(list->viewport(), list->visualItemRect(items[0]).center());
  EXPECT_EQ(Settings().MusicDir, (music / "jazz").string());
  // Choosing the root drive moves the list there.
  Drives()->setFocus();
  QTest::keyClick(Drives(), Qt::Key_Home);
  EXPECT_EQ(Settings().MusicDir, Drives()->CurrentFolderOf("/").toStdString());
  EXPECT_EQ(list->Directory(), Drives()->CurrentFolderOf("/"));
}

TEST_F(SetupDialogTest, MissingMusicFolderLeavesListAndSettingAlone) {
  Store("MusicDir", Text(home->Home().string() + "/nowhere"));
  Open();
  EXPECT_EQ(Folders()->Directory(), FolderListForm(QDir::currentPath()));
  EXPECT_EQ(Settings().MusicDir, home->Home().string() + "/nowhere/");
  QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
  EXPECT_EQ(Read("MusicDir"), Text(home->Home().string() + "/nowhere/"));
}

// --- Links
// ------------------------------------------------------------------------------------------

// Which host the links name is the model's (setup_model_test.cpp); here the clicks on the labels,
// the hand over them, and a host that is only read.
TEST_F(SetupDialogTest, LinksOpenTheMakersPagesWhenClicked) {
  const std::string host = "pages.example.org:8080";
  Store("WebHost", Text(host));
  Open();
  ShowPage(C::TabServices);
  EXPECT_EQ(TextOf(C::Label18).toStdString(), "http://" + host + "/stock_photos/");
  QTest::mouseClick(Ctl(C::Label18), Qt::LeftButton);
  QTest::mouseClick(Ctl(C::Label19), Qt::LeftButton);
  QTest::mouseClick(Ctl(C::Label20), Qt::LeftButton);
  ShowPage(C::TabAbout);
  QTest::mouseClick(Ctl(C::Label14), Qt::LeftButton);
  const std::string base = "http://" + host;
  EXPECT_EQ(urls, (std::vector<std::string>{base + "/stock_photos/?quill_abs",
                                            base + "/photography/?quill_abs",
                                            base + "/custom_screensavers/?quill_abs",
                                            base + "/screensavers/quill/?quill_abs"}));
  EXPECT_EQ(Ctl(C::Label14)->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
  EXPECT_EQ(Read("WebHost"), Text(host)) << "the host is only read";
}

// --- Colour
// -----------------------------------------------------------------------------------------

TEST_F(SetupDialogTest, ColourFollowsTheVisualStyleKeys) {
  const QColor buttonFace = QApplication::palette().color(QPalette::Button);
  const std::string exe = QCoreApplication::applicationFilePath().toStdString();
  struct Case {
    const char* why;
    std::optional<std::string> active, dll, compat;
    QColor expected;
  };
  const Case cases[] = {
      {"no ThemeManager key", std::nullopt, std::nullopt, std::nullopt, buttonFace},
      {"Luna, any case", "1", "C:\\WINDOWS\\Resources\\Themes\\Luna\\LUNA.MSStyles", std::nullopt,
       QColor(QRgb(kLunaColour))},
      {"Luna but disabled here", "1", "c:\\themes\\luna.msstyles", "DISABLETHEMES", buttonFace},
      {"case matters in the compatibility flag", "1", "luna.msstyles", "disablethemes",
       QColor(QRgb(kLunaColour))},
      {"another style", "1", "c:\\themes\\royale.msstyles", std::nullopt, buttonFace},
      {"styles off", "0", "luna.msstyles", std::nullopt, buttonFace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TearDown();
    SetUp();
    if (c.active) Store(kThemeManagerKey, "ThemeActive", Text(*c.active));
    if (c.dll) Store(kThemeManagerKey, "DllName", Text(*c.dll));
    if (c.compat) Store(kCompatLayersKey, exe, Text("WIN2000 " + *c.compat));
    Open();
    EXPECT_EQ(dialog->palette().color(QPalette::Window), c.expected);
    EXPECT_TRUE(errors.empty());
    // The pages take it too, as drawn: a spot of each page that no control covers.
    const QImage shot = dialog->grab().toImage();
    for (SetupControl page : {C::TabScreen, C::TabTransitions, C::TabMusic, C::TabAbout,
                              C::TabServices, C::TabPictures}) {
      ShowPage(page);
      const QImage drawn = dialog->grab().toImage();
      const QPoint spot = Ctl(page)->mapTo(dialog.get(), QPoint(433, 3));
      EXPECT_EQ(drawn.pixelColor(spot), c.expected) << LayoutOf(page).name;
    }
    EXPECT_EQ(shot.pixelColor(5, 365), c.expected) << "the strip around the buttons";
  }
}

TEST_F(SetupDialogTest, RealErrorBoxShowsTheErrorInTheMiddleOfTheScreen) {
  SetErrorBox({});
  Store(kThemeManagerKey, "ThemeActive", Dword(1));
  qm::test::ModalBoxAnswerer answer("OK");
  TSetup& d = Open();
  EXPECT_TRUE(d.isVisible()) << "the error leaves the dialog open";
  EXPECT_EQ(answer.boxes, 1);
  EXPECT_EQ(answer.title, "Quillmoor");
  EXPECT_EQ(answer.text, "Invalid data type for 'ThemeActive'");
  EXPECT_TRUE(answer.Centred()) << answer.geometry.x() << "," << answer.geometry.y();
}

// --- Test run
// ---------------------------------------------------------------------------------------

// Ends the show that Test opens with a key press, as a user would; after `limit` it closes the
// show without asking, and the test fails.
class ShowCloser {
 public:
  explicit ShowCloser(int afterMs, int limitMs = 30000) : afterMs_(afterMs), limitMs_(limitMs) {
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    clock_.start();
    timer_.start();
  }
  bool sawShow = false;
  bool testModeDuringShow = false;
  bool forced = false;

 private:
  void Tick() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* scrn = qobject_cast<TScrn*>(w);
      if (scrn == nullptr || !scrn->isVisible()) continue;
      sawShow = true;
      testModeDuringShow = TestMode;
      if (clock_.elapsed() >= limitMs_) {
        forced = true;
        scrn->CloseShow();
      } else if (clock_.elapsed() >= afterMs_) {
        QTest::keyClick(scrn, Qt::Key_Escape);
      }
    }
  }
  int afterMs_;
  int limitMs_;
  QTimer timer_;
  QElapsedTimer clock_;
};

TEST_F(SetupDialogTest, TestRunShowsTheEditsAndCancelAfterItWritesNothing) {
  TSetup& d = Open();
  const std::string before = RegistryText();
  ShowPage(C::TabPictures);
  QTest::mouseClick(Button(C::btnNextPicture), Qt::LeftButton);
  QTest::mouseClick(Button(C::btnNextPicture), Qt::LeftButton);
  ShowPage(C::TabTransitions);
  QTest::keyClick(Seconds(), Qt::Key_Up);  // an unsaved edit
  QSignalSpy ticks(d.timerRandomImage, &QTimer::timeout);

  ShowCloser closer(1200);
  QTest::mouseClick(d.testbutton, Qt::LeftButton);  // returns when the show has closed
  EXPECT_TRUE(closer.sawShow);
  EXPECT_FALSE(closer.forced);
  EXPECT_TRUE(closer.testModeDuringShow);
  EXPECT_FALSE(TestMode);
  EXPECT_GE(ticks.count(), 1) << "the preview timer runs on during the show";

  // Active again: the controls come from the settings, edits included, and pictures 1 and 2.
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(TextOf(C::chkboxImagePreview1), "Picture 1");
  EXPECT_EQ(TextOf(C::chkboxImagePreview2), "Picture 2");
  EXPECT_FALSE(Button(C::btnPreviousPicture)->isEnabled());
  EXPECT_EQ(Seconds()->value(), 6);
  for (const std::string& f : PreviewFiles()) EXPECT_TRUE(std::filesystem::exists(f)) << f;

  QTest::mouseClick(d.cancelbutton, Qt::LeftButton);
  EXPECT_EQ(RegistryText(), before);
}

// Not a check but a record: a picture of every page in the folder of QM_PICTURES_DIR, to be
// looked at. Disabled in the suite, run by scripts/record-pictures.
TEST_F(SetupDialogTest, DISABLED_WritesAScreenshotOfEveryPage) {
  Open();
  const char* pictures = std::getenv("QM_PICTURES_DIR");
  ASSERT_NE(pictures, nullptr)
      << "QM_PICTURES_DIR names no folder (scripts/record-pictures sets it)";
  const QString dir = QString::fromLocal8Bit(pictures);
  for (int i = 0; i < dialog->PageControl1->count(); ++i) {
    dialog->PageControl1->setCurrentIndex(i);
    const QImage shot = dialog->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(438, 370));
    const QString file = dir + "/setup-page-" + dialog->PageControl1->tabText(i).toLower() + ".png";
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
  }
  // The Pictures page with a folder of the user's own, counted.
  for (int i = 0; i < 1234; ++i)
    qm::test::WriteFile(home->Home() / "Photos" / ("IMG_" + std::to_string(i) + ".jpg"), "x");
  ShowPage(C::TabPictures);
  ClickBox(Box(C::chkPictureFolder));
  QTest::keyClicks(Ctl<QLineEdit>(C::edtPictureFolder), "~/Photos");
  ASSERT_TRUE(dialog->Model().SettleFolderCount(std::chrono::seconds(20)));
  const QString file = dir + "/setup-page-pictures-own-folder.png";
  EXPECT_TRUE(dialog->grab().toImage().save(file)) << file.toStdString();
}

}  // namespace
}  // namespace qm::saver
