// The settings dialog on Qt's offscreen platform (an 800 x 800 screen), driven by clicks and keys.
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/resources.h"
#include "saver/host/paths.h"
#include "saver/host/run_mode.h"
#include "saver/setup/about_page.h"
#include "saver/setup/bitmaps.h"
#include "saver/setup/music_page.h"
#include "saver/setup/pictures_page.h"
#include "saver/setup/screen_page.h"
#include "saver/setup/services_page.h"
#include "saver/setup/theme_colour.h"
#include "saver/setup/transitions_page.h"
#include "saver/slideshow/scrn.h"
#include "saver/transition/transition_list.h"
#include "tests/saver/setup/setup_test_support.h"

namespace qm::saver {
namespace {

using test::ClickBox;
using test::ClickEntry;
using test::Read;
using test::Store;
using test::Stored;

// One character stands for one entry, '1' for checked and '0' for unchecked: thirty transition
// effects, twenty pictures. The parentheses matter, since braces would choose the initializer-list
// constructor and give a string of two characters.
const std::string kOnes30(30, '1');
const std::string kZeros30(30, '0');
const std::string kOnes20(20, '1');

// A Stored value has a number half and a text half, and an expectation compares both. The type
// therefore counts too: Dword(1) does not equal Text("1"), and Stored{} with both halves empty
// stands for a value that is not there.
Stored Dword(std::int32_t v) { return {v, std::nullopt}; }
Stored Text(std::string v) { return {std::nullopt, std::move(v)}; }

// The names are joined straight onto the folder, so this relies on GetTempDirectory() ending in a
// separator. The folder is asked for again on each call instead of being kept across rounds of
// TearDown and SetUp.
std::vector<std::string> PreviewFiles() {
  const std::string dir = GetTempDirectory();
  return {dir + "jj11.bmp", dir + "jj12.bmp", dir + "znvfq1.bmp", dir + "znvfq2.bmp"};
}

// The page accessors dereference `dialog`, so a test calls Open() before it uses them. Values
// placed with Store() have to be there before Open(), because the dialog shows what it finds when
// it opens.
class SetupDialogTest : public test::SetupFixture {
 protected:
  TTransitionsPage& Transitions() { return *dialog->TabTransitions; }
  TScreenPage& Screen() { return *dialog->TabScreen; }
  TPicturesPage& Pictures() { return *dialog->TabPictures; }
  TMusicPage& Music() { return *dialog->TabMusic; }
  // A tab widget hides the pages that are not current, so a test brings a page up before it clicks
  // or focuses the controls on it.
  void ShowPage(QWidget* page) { dialog->PageControl1->setCurrentWidget(page); }
  // This is a copy of the picture at the moment of the call, so it has to be fetched again after a
  // redraw. The fixed RGB32 format lets pixels and whole images be compared with samples converted
  // the same way.
  QImage Preview() { return Screen().imgMonitor->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(SetupDialogTest, OpensAsAFixedDialogWithItsPagesAndNoTitleButtons) {
  TSetup& d = Open();
  EXPECT_EQ(d.windowTitle(), "Quillmoor Setup");
  EXPECT_EQ(d.size(), QSize(438, 370));
  // Equal minimum and maximum sizes are what stops Qt from letting the window be resized.
  EXPECT_EQ(d.minimumSize(), d.maximumSize());
  const Qt::WindowFlags flags = d.windowFlags();
  // CustomizeWindowHint turns off Qt's default title bar hints. Without it, leaving out the close
  // button and system menu flags would not settle what the title bar shows.
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_EQ(d.font().family(), "Arial");
  EXPECT_EQ(d.font().pixelSize(), 12);
  QStringList tabs;
  for (int i = 0; i < d.PageControl1->count(); ++i) tabs << d.PageControl1->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"Screen", "Transitions", "Music", "About", "Services", "Pictures"}));
  EXPECT_TRUE(d.OKButton->isDefault());
  EXPECT_EQ(Pictures().lblScreensaverContains->text(), "This screensaver contains 20 pictures.");
  EXPECT_FALSE(dialog->TabAbout->label22->text().isEmpty());
  // The message is evaluated only if the check fails, and then `errors` holds an entry, so front()
  // is not called on an empty vector.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SetupDialogTest, FreshAccountShowsTheDefaultsAndOkStoresAllEightValues) {
  TSetup& d = Open();
  EXPECT_TRUE(Screen().chkStretchImagesToFit->isChecked());
  EXPECT_FALSE(Screen().chkRandomImagePosition->isChecked());
  // The box is greyed because stretching is on by default and the two placements exclude each
  // other.
  EXPECT_FALSE(Screen().chkRandomImagePosition->isEnabled());
  EXPECT_TRUE(Screen().chkShowFlag->isChecked());
  EXPECT_EQ(Transitions().spinWaitBetweenFrames->value(), 5);
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(Transitions().chklistTransEffects->Checked(i)) << i;
  EXPECT_TRUE(Music().chkPlayMusic->isChecked());
  EXPECT_TRUE(Screen().lblLowResWarning->text().isEmpty());

  // Every value is written, changed or not; the two changed ones with their new values.
  ShowPage(&Screen());
  ClickBox(Screen().chkShowFlag);
  ShowPage(&Music());
  ClickBox(Music().chkPlayMusic);
  QTest::mouseClick(d.OKButton, Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  // Numbers and check boxes are stored as numbers, a box as 0 or 1, while the masks and the folder
  // are stored as text.
  EXPECT_EQ(Read("WaitBetweenFrames"), Dword(5));
  EXPECT_EQ(Read("StretchImagesToFit"), Dword(1));
  EXPECT_EQ(Read("RandomImagePosition"), Dword(0));
  EXPECT_EQ(Read("ShowFlag"), Dword(0));
  EXPECT_EQ(Read("TransEffects"), Text(kOnes30));
  EXPECT_EQ(Read("PlayMusic"), Dword(0));
  // The default folder is not written out here; the stored text is compared with the setting the
  // dialog holds.
  EXPECT_EQ(Read("MusicDir"), Text(Settings().MusicDir));
  EXPECT_EQ(Read("ShowPictures"), Text(kOnes20));
}

// --- Transitions page ---------------------------------------------------------------------------

TEST_F(SetupDialogTest, EffectsListHasTheThirtyNames) {
  Open();
  const TCheckListBox* list = Transitions().chklistTransEffects;
  // ASSERT instead of EXPECT, because the loop below dereferences item(i) for thirty entries and
  // must not run on a shorter list.
  ASSERT_EQ(list->count(), 30);
  const auto names = transition::TransitionList();
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(list->item(i)->text().toStdString(), names[static_cast<std::size_t>(i)].Name);
}

TEST_F(SetupDialogTest, UncheckingEveryEffectIsAcceptedAndStored) {
  TSetup& d = Open();
  ShowPage(&Transitions());
  // With `true` the click lands on the entry's check mark and toggles it. A fresh account starts
  // with thirty marks set, so one click per entry clears the whole list.
  for (int i = 0; i < 30; ++i) ClickEntry(Transitions().chklistTransEffects, i, true);
  EXPECT_EQ(Settings().TransEffects, kZeros30);
  // The key goes to the dialog and not to a button; it reaches OK because OK is the default
  // button.
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(Read("TransEffects"), Text(kZeros30));
}

TEST_F(SetupDialogTest, StoredMasksOfOtherLengthsAreShownAndKeptUntilTheListIsClicked) {
  // The long mask has 32 characters, two more than the list has entries. Its trailing "01" has no
  // entry to show it and is lost once the mask is rebuilt from the marks.
  const std::string longMask = kOnes30 + "01";
  struct Case {
    std::string stored;
    std::string checks;      // marks shown for entries 1 ... 30
    std::string afterClick;  // TransEffects after a click on entry 5's text
  };
  for (const Case& c : {Case{"101", "101" + std::string(27, '0'), "101" + std::string(27, '0')},
                        Case{longMask, kOnes30, kOnes30}}) {
    SCOPED_TRACE(c.stored);
    // The fixture is torn down and set up by hand so that this round starts from a fresh store and
    // a new dialog. TearDown comes first because the framework, or the previous round, has already
    // run SetUp; the final TearDown is again left to the framework.
    TearDown();
    SetUp();
    Store("TransEffects", Text(c.stored));
    Open();
    std::string shown;
    for (int i = 0; i < 30; ++i) shown += Transitions().chklistTransEffects->Checked(i) ? '1' : '0';
    EXPECT_EQ(shown, c.checks);
    EXPECT_EQ(Settings().TransEffects, c.stored) << "showing the mask changes nothing";

    // Moving the selection counts as a click: the mask is then exactly thirty characters.
    ShowPage(&Transitions());
    // Index 4 is entry 5. The click lands on the text, so it moves the selection without toggling
    // the mark, and the rebuilt mask equals what was shown: "101" becomes "101" and 27 zeros.
    ClickEntry(Transitions().chklistTransEffects, 4, false);
    EXPECT_EQ(Settings().TransEffects, c.afterClick);
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    EXPECT_EQ(Read("TransEffects"), Text(c.afterClick));
  }
}

TEST_F(SetupDialogTest, StoredMaskIsWrittenBackUnchangedWithoutAClick) {
  // This text has the wrong length and a character that is neither '0' nor '1'. It survives OK
  // because the mask is rebuilt from the marks only when the list is clicked or its selection
  // moves, not when the dialog saves.
  Store("TransEffects", Text("1x0"));
  Open();
  QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
  EXPECT_EQ(Read("TransEffects"), Text("1x0"));
}

TEST_F(SetupDialogTest, SpaceBarTogglesAnEffectWithoutRecordingItUntilTheNextMove) {
  Open();
  ShowPage(&Transitions());
  TCheckListBox* list = Transitions().chklistTransEffects;
  ClickEntry(list, 2, false);  // selects entry 3 and records the mask as it is
  ASSERT_EQ(Settings().TransEffects, kOnes30);
  // The space bar changes the mark but not the selection, and it is the selection change that
  // records the mask. Until the Down key moves to entry 4, the setting still has thirty ones; then
  // the third character turns to '0', giving "110" and 27 ones.
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_FALSE(list->Checked(2));
  EXPECT_EQ(Settings().TransEffects, kOnes30);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(Settings().TransEffects, "110" + std::string(27, '1'));
  EXPECT_TRUE(list->hasFocus()) << "recording the mask keeps the keyboard in the list";
}

TEST_F(SetupDialogTest, WaitBelowTwoIsShownAsTwoAndStoredAsTwo) {
  for (int stored : {0, 1}) {
    SCOPED_TRACE(stored);
    TearDown();
    SetUp();
    Store("WaitBetweenFrames", Dword(stored));
    Open();
    EXPECT_EQ(Transitions().spinWaitBetweenFrames->value(), 2);
    // The value is raised in the settings as soon as the dialog opens, not just in the control,
    // which is why OK stores 2 although nobody touched the spin box.
    EXPECT_EQ(Settings().WaitBetweenFrames, 2);
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    EXPECT_EQ(Read("WaitBetweenFrames"), Dword(2));
  }
}

TEST_F(SetupDialogTest, WaitChangesByArrowsOnlyWithinTwoToSixty) {
  // Starting at 59 leaves a single step of room: the first Up reaches 60, the second is held there
  // without wrapping round, and the Down afterwards gives 59 again.
  Store("WaitBetweenFrames", Dword(59));
  Open();
  ShowPage(&Transitions());
  TSpinEdit* spin = Transitions().spinWaitBetweenFrames;
  spin->setFocus();
  QTest::keyClicks(spin, "7");
  QTest::keyClick(spin, Qt::Key_Backspace);
  EXPECT_EQ(spin->value(), 59) << "the number cannot be typed";
  QTest::keyClick(spin, Qt::Key_Up);
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_EQ(spin->value(), 60);
  EXPECT_EQ(Settings().WaitBetweenFrames, 60);
  QTest::keyClick(spin, Qt::Key_Down);
  // The setting follows the spin box at once; OK is needed only to write it to the store.
  EXPECT_EQ(Settings().WaitBetweenFrames, 59);
}

// --- Screen page ----------------------------------------------------------------------------------

TEST_F(SetupDialogTest, PlacementBoxesEnableAndDisableEachOther) {
  Open();  // stretch on by default
  ShowPage(&Screen());
  QCheckBox* stretch = Screen().chkStretchImagesToFit;
  QCheckBox* random = Screen().chkRandomImagePosition;
  ASSERT_FALSE(random->isEnabled());
  ClickBox(random);
  EXPECT_FALSE(random->isChecked()) << "a disabled box does not take clicks";

  // The boxes form a small cycle. Clearing stretch frees random, checking random locks stretch,
  // and the way back runs in reverse order. Both may be clear at the same time, but a checked one
  // keeps the other disabled.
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

TEST_F(SetupDialogTest, StoredRandomPositionChecksItsBoxAndDisablesStretch) {
  // Stretch has to be stored as 0 here, since it is on when nothing is stored and would then
  // disable the random box.
  Store("StretchImagesToFit", Dword(0));
  Store("RandomImagePosition", Dword(1));
  Open();
  EXPECT_TRUE(Screen().chkRandomImagePosition->isChecked());
  EXPECT_TRUE(Screen().chkRandomImagePosition->isEnabled());
  EXPECT_FALSE(Screen().chkStretchImagesToFit->isEnabled());
}

TEST_F(SetupDialogTest, PreviewShowsTheModesOfTheBoxes) {
  Open();
  ShowPage(&Screen());
  // The expected pixels are taken from the page's own samples, so the test checks where they are
  // placed and does not depend on their colours.
  const QImage full = ToImage(Screen().Monitor.imgFullScreen);
  const QImage small = ToImage(Screen().Monitor.imgSmallScreen);
  const QImage monitor = ToImage(Screen().Monitor.imgMonitorBackup);
  const QImage flag = StoredPicture("SMALLFLAG").convertToFormat(QImage::Format_RGB32);
  // The coordinates below are worked out for exactly these sizes, so a sample of another size
  // stops the test here instead of giving puzzling pixel failures.
  ASSERT_EQ(full.size(), QSize(78, 59));
  ASSERT_EQ(small.size(), QSize(39, 30));
  ASSERT_EQ(monitor.size(), QSize(100, 100));
  ASSERT_EQ(flag.size(), QSize(20, 12));

  // Stretch and flag (the defaults): the full-screen sample, with the flag over it.
  QImage p = Preview();
  ASSERT_EQ(p.size(), QSize(105, 105));
  EXPECT_EQ(p.pixel(12, 10), full.pixel(0, 0));
  // A plain copy from (12, 10) would put column 77 and row 58 of the sample here, yet column 76
  // and row 57 are expected. The far pixel can therefore not be derived from the corner alone.
  EXPECT_EQ(p.pixel(89, 68), full.pixel(76, 57));
  // The flag does follow a plain offset of (63, 57): 63 + 18 = 81 and 57 + 9 = 66 give the second
  // point.
  EXPECT_EQ(p.pixel(63, 57), flag.pixel(0, 0));
  EXPECT_EQ(p.pixel(81, 66), flag.pixel(18, 9));

  // Neither placement, no flag: the small sample in the corner, the monitor around it.
  ClickBox(Screen().chkShowFlag);
  // The preview is read only after this second click, because the flag disappears with the redraw
  // that it causes.
  ClickBox(Screen().chkStretchImagesToFit);
  p = Preview();
  EXPECT_EQ(p.pixel(12, 10), small.pixel(0, 0));
  // The small sample sits at the offset (12, 10) without scaling: 12 + 38 = 50 and 10 + 28 = 38.
  EXPECT_EQ(p.pixel(50, 38), small.pixel(38, 28));
  // This point lay under the flag before, which covered columns 63 to 82 and rows 57 to 68. Seeing
  // the monitor here shows that both the flag and the full-screen sample are gone.
  EXPECT_EQ(p.pixel(70, 60), monitor.pixel(70, 60)) << "the flag went with the next redraw";
  EXPECT_EQ(p.pixel(5, 5), monitor.pixel(5, 5));

  // Random position: the timer keeps redrawing, the sample always inside the screen area.
  ClickBox(Screen().chkRandomImagePosition);
  std::set<std::pair<int, int>> places;
  for (int i = 0; i < 12; ++i) {
    // The slot is called directly, so twelve redraws need no waiting for the timer. The random box
    // could be checked only because stretch was cleared above.
    dialog->timerRandomImageTimer();
    p = Preview();
    int found = 0;
    // The loops try the 35 x 17 positions in which the sample may lie. The comparison uses 39 x 29
    // pixels, one row less than the sample's height of 30.
    for (int y = 12; y <= 28; ++y)
      for (int x = 12; x <= 46; ++x)
        if (p.copy(x, y, 39, 29) == small.copy(0, 0, 39, 29)) {
          places.insert({x, y});
          ++found;
        }
    // Zero would mean that the sample was drawn outside the permitted range, more than one that
    // the match is not unique.
    EXPECT_EQ(found, 1);
  }
  // Two redraws may land on the same place, which the set counts once. The test asks just that the
  // twelve do not all coincide.
  EXPECT_GT(places.size(), 1u);
}

TEST_F(SetupDialogTest, TimerRedrawsThePreviewTwiceASecond) {
  Open();
  EXPECT_TRUE(dialog->timerRandomImage->isActive());
  // The interval is read instead of timed: 500 ms makes two redraws a second.
  EXPECT_EQ(dialog->timerRandomImage->interval(), 500);
}

// --- Pictures page --------------------------------------------------------------------------------

TEST_F(SetupDialogTest, ArrowsWalkThePairsOneToTwentyAndBack) {
  Open();
  ShowPage(&Pictures());
  TPicturesPage& page = Pictures();
  EXPECT_EQ(page.chkboxImagePreview1->text(), "Picture 1");
  EXPECT_EQ(page.chkboxImagePreview2->text(), "Picture 2");
  EXPECT_FALSE(page.btnPreviousPicture->isEnabled());
  EXPECT_TRUE(page.btnNextPicture->isEnabled());
  // Pair n shows pictures 2n - 1 and 2n, so nine clicks lead from 1 and 2 to 19 and 20, where the
  // forward arrow switches off.
  for (int pair = 2; pair <= 10; ++pair) {
    QTest::mouseClick(page.btnNextPicture, Qt::LeftButton);
    EXPECT_EQ(page.chkboxImagePreview1->text(), QString("Picture %1").arg(2 * pair - 1));
    EXPECT_EQ(page.chkboxImagePreview2->text(), QString("Picture %1").arg(2 * pair));
    EXPECT_TRUE(page.btnPreviousPicture->isEnabled());
    EXPECT_EQ(page.btnNextPicture->isEnabled(), pair < 10);
  }
  // The thumbnails shown are those of the pair.
  const QImage left = page.imgPreview1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(left, StoredPicture("MINI19").convertToFormat(QImage::Format_RGB32));
  // The second comparison makes sure that the first one means something: the two thumbnails
  // differ, so an image left over from the first pair would be noticed.
  EXPECT_NE(left, StoredPicture("MINI1").convertToFormat(QImage::Format_RGB32));
  QTest::mouseClick(page.btnPreviousPicture, Qt::LeftButton);
  EXPECT_EQ(page.chkboxImagePreview1->text(), "Picture 17");
  EXPECT_EQ(page.chkboxImagePreview2->text(), "Picture 18");
  EXPECT_TRUE(page.btnNextPicture->isEnabled());
  EXPECT_EQ(Settings().ShowPictures, kOnes20);
}

TEST_F(SetupDialogTest, UncheckingPictureSixChangesOnlyTheSixthCharacter) {
  Open();
  ShowPage(&Pictures());
  QTest::mouseClick(Pictures().btnNextPicture, Qt::LeftButton);
  QTest::mouseClick(Pictures().btnNextPicture, Qt::LeftButton);
  // Two steps forward lead from pictures 1 and 2 to 5 and 6. The assertion makes sure that the
  // click below hits picture 6 and not another one.
  ASSERT_EQ(Pictures().chkboxImagePreview2->text(), "Picture 6");
  ClickBox(Pictures().chkboxImagePreview2);
  EXPECT_EQ(Settings().ShowPictures, "11111011111111111111");
  // Walking away and back shows the choice.
  QTest::mouseClick(Pictures().btnNextPicture, Qt::LeftButton);
  QTest::mouseClick(Pictures().btnPreviousPicture, Qt::LeftButton);
  EXPECT_TRUE(Pictures().chkboxImagePreview1->isChecked());
  EXPECT_FALSE(Pictures().chkboxImagePreview2->isChecked());
  QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
  EXPECT_EQ(Read("ShowPictures"), Text("11111011111111111111"));
}

TEST_F(SetupDialogTest, SpaceBarOnAPictureBoxChangesTheMarkButNotTheChoice) {
  // Two characters for twenty pictures: picture 1 is off, picture 2 is on, and the rest lie past
  // the end of the string, which counts as not shown.
  Store("ShowPictures", Text("01"));
  Open();
  ShowPage(&Pictures());
  TPictureCheckBox* left = Pictures().chkboxImagePreview1;
  EXPECT_FALSE(left->isChecked());
  EXPECT_TRUE(Pictures().chkboxImagePreview2->isChecked());
  left->setFocus();
  // A key toggles the widget's own mark, while the setting changes on a mouse click. The mark and
  // the setting therefore disagree until the pair is loaded again.
  QTest::keyClick(left, Qt::Key_Space);
  EXPECT_TRUE(left->isChecked());
  EXPECT_EQ(Settings().ShowPictures, "01");
  // The next arrow click shows the stored state again.
  QTest::mouseClick(Pictures().btnNextPicture, Qt::LeftButton);
  QTest::mouseClick(Pictures().btnPreviousPicture, Qt::LeftButton);
  EXPECT_FALSE(left->isChecked());
  // A mouse click past the end of a short string fills the gap with pictures not shown.
  QTest::mouseClick(Pictures().btnNextPicture, Qt::LeftButton);
  // The right box is now picture 4, past the end of "01". Position 3 is filled with '0', and the
  // click turns picture 4 on, which gives "0101".
  ClickBox(Pictures().chkboxImagePreview2);
  EXPECT_EQ(Settings().ShowPictures, "0101");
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
    ShowPage(&Screen());
    ClickBox(Screen().chkShowFlag);  // an edit that only OK may store
    // Taken after the edit, so the comparison below covers what the closing itself writes.
    const std::string before = RegistryText();
    switch (how) {
      case How::OkClick: QTest::mouseClick(d.OKButton, Qt::LeftButton); break;
      // Key_Enter is the key on the number pad, a different code from Key_Return; both have to
      // press OK.
      case How::Enter: QTest::keyClick(&d, Qt::Key_Enter); break;
      case How::CancelClick: QTest::mouseClick(d.cancelbutton, Qt::LeftButton); break;
      case How::Escape: QTest::keyClick(&d, Qt::Key_Escape); break;
      case How::WindowClose: d.close(); break;
    }
    EXPECT_FALSE(d.isVisible());
    const bool ok = how == How::OkClick || how == How::Enter;
    if (ok) EXPECT_EQ(Read("ShowFlag"), Dword(0));
    else EXPECT_EQ(RegistryText(), before);
    for (const std::string& f : PreviewFiles()) EXPECT_FALSE(std::filesystem::exists(f)) << f;
    // Closing hides the dialog without destroying it, so its timer can still be asked. A timer
    // left running would go on redrawing a preview nobody sees.
    EXPECT_FALSE(d.timerRandomImage->isActive());
  }
}

TEST_F(SetupDialogTest, WriteErrorIsShownAndTheDialogStaysOpen) {
  TSetup& d = Open();
  // The store's file can no longer be replaced: a folder stands where it was.
  std::filesystem::remove(home->RegistryFile());
  // The file has to go first, as a folder cannot be created where a file stands. The child folder
  // keeps the new folder from being empty, so that it cannot simply be replaced by a file.
  std::filesystem::create_directories(home->RegistryFile() / "blocker");
  QTest::mouseClick(d.OKButton, Qt::LeftButton);
  // There is one message although eight values are to be written, and it names the value whose
  // write failed. The assertion also guards the access to errors[0].
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Failed to set data for 'WaitBetweenFrames'");
  EXPECT_TRUE(d.isVisible());
  QTest::mouseClick(d.cancelbutton, Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
}

TEST_F(SetupDialogTest, PreviewFileThatCannotBeWrittenClosesTheDialogSilently) {
  // A folder with something in it takes the file's name before the dialog opens, so the file can
  // neither be written nor easily deleted. jj12.bmp is missing from the list below because that
  // name is the obstacle itself.
  std::filesystem::create_directories(std::filesystem::path(GetTempDirectory()) / "jj12.bmp" / "x");
  TSetup& d = Open();
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(errors.empty());
  for (const char* f : {"jj11.bmp", "znvfq1.bmp", "znvfq2.bmp"})
    EXPECT_FALSE(std::filesystem::exists(GetTempDirectory() + f)) << f;
}

TEST_F(SetupDialogTest, ThumbnailThatCannotBeWrittenIsReportedAndRecordsNothing) {
  TSetup& d = Open();
  ShowPage(&Pictures());
  std::filesystem::remove(GetTempDirectory() + "znvfq2.bmp");
  // This obstacle is placed after Open(), when the four files have already been written once. The
  // failure then comes from the arrow click that writes the next pair's thumbnails, and unlike a
  // failure during opening it is reported and leaves the dialog open.
  std::filesystem::create_directories(std::filesystem::path(GetTempDirectory()) / "znvfq2.bmp" / "x");
  QTest::mouseClick(Pictures().btnNextPicture, Qt::LeftButton);
  ASSERT_EQ(errors.size(), 1u);
  // Only the file name is searched for, so the test does not depend on the rest of the wording.
  EXPECT_NE(errors[0].find("znvfq2.bmp"), std::string::npos) << errors[0];
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Settings().ShowPictures, kOnes20);
}

// --- Music page -----------------------------------------------------------------------------------

TEST_F(SetupDialogTest, MusicFolderFollowsTheFolderList) {
  const std::filesystem::path music = home->Home() / "midi";
  std::filesystem::create_directories(music / "jazz");
  Store("MusicDir", Text(music.string() + "/"));
  Open();
  TDirectoryListBox* list = Music().DirectoryListBox1;
  EXPECT_EQ(list->Directory().toStdString(), music.string());
  EXPECT_EQ(Settings().MusicDir, music.string()) << "the list's form: no trailing slash";
  EXPECT_EQ(Music().DriveComboBox1->itemText(0), "/");

  ShowPage(&Music());
  const auto items = list->findItems("jazz", Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  // Item rectangles are given in the viewport's coordinates, so the double click has to be sent to
  // the viewport and not to the list itself.
  test::DoubleClick(list->viewport(), list->visualItemRect(items[0]).center());
  EXPECT_EQ(Settings().MusicDir, (music / "jazz").string());
  // Choosing the root drive moves the list there.
  Music().DriveComboBox1->setFocus();
  // Home selects the first entry, which was checked above to be "/".
  QTest::keyClick(Music().DriveComboBox1, Qt::Key_Home);
  // The expected folder is asked of the drive box, since choosing a drive leads to that drive's
  // current folder, which need not be its root.
  EXPECT_EQ(Settings().MusicDir, Music().DriveComboBox1->CurrentFolderOf("/").toStdString());
  EXPECT_EQ(list->Directory(), Music().DriveComboBox1->CurrentFolderOf("/"));
}

TEST_F(SetupDialogTest, MissingMusicFolderLeavesListAndSettingAlone) {
  Store("MusicDir", Text(home->Home().string() + "/nowhere"));
  Open();
  EXPECT_EQ(Music().DirectoryListBox1->Directory(), FolderListForm(QDir::currentPath()));
  // A folder that does not exist gets a trailing slash and keeps it, because the list cannot take
  // it over and return its own form without one.
  EXPECT_EQ(Settings().MusicDir, home->Home().string() + "/nowhere/");
  QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
  EXPECT_EQ(Read("MusicDir"), Text(home->Home().string() + "/nowhere/"));
}

// --- Links ------------------------------------------------------------------------------------------

TEST_F(SetupDialogTest, LinksOpenTheMakersPagesOnTheConfiguredHost) {
  struct Case {
    std::optional<std::string> stored;
    std::string host;
  };
  // Three cases: nothing stored gives the default host, a host with a port is taken as it is, and
  // a text with a path and a query is not accepted as a host, so the default is used again.
  for (const Case& c : {Case{std::nullopt, "www.example.com"}, Case{"pages.example.org:8080", "pages.example.org:8080"},
                        Case{"evil.example/x?y", "www.example.com"}}) {
    SCOPED_TRACE(c.host);
    TearDown();
    SetUp();
    if (c.stored) Store("WebHost", Text(*c.stored));
    Open();
    ShowPage(dialog->TabServices);
    // The label shows the address without the "?quill_abs" that is added when the link is opened.
    EXPECT_EQ(dialog->TabServices->Label18->text().toStdString(), "http://" + c.host + "/stock_photos/");
    QTest::mouseClick(dialog->TabServices->Label18, Qt::LeftButton);
    QTest::mouseClick(dialog->TabServices->Label19, Qt::LeftButton);
    QTest::mouseClick(dialog->TabServices->Label20, Qt::LeftButton);
    ShowPage(dialog->TabAbout);
    QTest::mouseClick(dialog->TabAbout->Label14, Qt::LeftButton);
    const std::string base = "http://" + c.host;
    // The order is that of the clicks, and the list has to match as a whole, so a link opened
    // twice or not at all fails too.
    EXPECT_EQ(urls, (std::vector<std::string>{base + "/stock_photos/?quill_abs",
                                               base + "/photography/?quill_abs",
                                               base + "/custom_screensavers/?quill_abs",
                                               base + "/screensavers/quill/?quill_abs"}));
    EXPECT_EQ(dialog->TabAbout->Label14->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    // In the third case the refused text also stays in the store; the default is used but not
    // written over it.
    EXPECT_EQ(Read("WebHost"), c.stored ? Text(*c.stored) : Stored{}) << "the host is only read";
  }
}

// --- Colour -----------------------------------------------------------------------------------------

TEST_F(SetupDialogTest, ColourFollowsTheVisualStyleKeys) {
  const QColor buttonFace = QApplication::palette().color(QPalette::Button);
  const std::string exe = QCoreApplication::applicationFilePath().toStdString();
  // An empty optional means that the value is not stored at all, which is a different case from a
  // stored value that switches styles off.
  struct Case {
    const char* why;
    std::optional<std::string> active, dll, compat;
    QColor expected;
  };
  // Luna is recognised by the file name in any case, with or without a folder in front. The
  // compatibility flag must match in capitals, and ThemeActive "0" outweighs a Luna file name.
  const Case cases[] = {
      {"no ThemeManager key", std::nullopt, std::nullopt, std::nullopt, buttonFace},
      {"Luna, any case", "1", "C:\\WINDOWS\\Resources\\Themes\\Luna\\LUNA.MSStyles", std::nullopt, kLunaColour},
      {"Luna but disabled here", "1", "c:\\themes\\luna.msstyles", "DISABLETHEMES", buttonFace},
      {"case matters in the compatibility flag", "1", "luna.msstyles", "disablethemes", kLunaColour},
      {"another style", "1", "c:\\themes\\royale.msstyles", std::nullopt, buttonFace},
      {"styles off", "0", "luna.msstyles", std::nullopt, buttonFace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TearDown();
    SetUp();
    if (c.active) Store(kThemeManagerKey, "ThemeActive", Text(*c.active));
    if (c.dll) Store(kThemeManagerKey, "DllName", Text(*c.dll));
    // The entry is named after the program's own path. The flag follows another word, as in
    // "WIN2000 DISABLETHEMES", so it has to be found within the text and not just as the whole of
    // it.
    if (c.compat) Store(kCompatLayersKey, exe, Text("WIN2000 " + *c.compat));
    Open();
    EXPECT_EQ(dialog->palette().color(QPalette::Window), c.expected);
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(SetupDialogTest, MistypedStyleValueIsReportedAndSkipsTheRestOfTheActivation) {
  // The value is expected as text, so a number of the same meaning has the wrong type. The colour
  // is settled before the pictures page is filled, which is why the picture count below stays
  // empty.
  Store(kThemeManagerKey, "ThemeActive", Dword(1));
  Open();
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(Pictures().lblScreensaverContains->text().isEmpty());
}

// --- Test run ---------------------------------------------------------------------------------------

// Ends the show that Test opens with a key press, as a user would; after `limit` it closes the
// show without asking, and the test fails.
class ShowCloser {
 public:
  // Both times are counted from construction, not from the moment the show appears. The object has
  // to exist before Test is clicked, because that click returns only after the show has closed and
  // the timer is what acts in between.
  explicit ShowCloser(int afterMs, int limitMs = 30000) : afterMs_(afterMs), limitMs_(limitMs) {
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    clock_.start();
    timer_.start();
  }
  // These are results for the test to read after the click on Test has returned.
  bool sawShow = false;
  bool testModeDuringShow = false;
  bool forced = false;

 private:
  void Tick() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // Other windows, the settings dialog among them, give null here and are passed over.
      auto* scrn = qobject_cast<TScrn*>(w);
      if (scrn == nullptr || !scrn->isVisible()) continue;
      sawShow = true;
      testModeDuringShow = TestMode;
      // The limit is checked first, since a time past it is normally past afterMs_ as well and
      // would otherwise just send another key. Between the two times Escape is repeated at each
      // tick, so a key press that the show ignores is followed by another.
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
  ShowPage(&Pictures());
  // Walking to pictures 5 and 6 makes it visible later that the dialog goes back to 1 and 2 when
  // it becomes active again.
  QTest::mouseClick(Pictures().btnNextPicture, Qt::LeftButton);
  QTest::mouseClick(Pictures().btnNextPicture, Qt::LeftButton);
  ShowPage(&Transitions());
  QTest::keyClick(Transitions().spinWaitBetweenFrames, Qt::Key_Up);  // an unsaved edit
  QSignalSpy ticks(d.timerRandomImage, &QTimer::timeout);

  // 1200 ms leaves room for two ticks of the 500 ms preview timer, of which the check below asks
  // for one.
  ShowCloser closer(1200);
  QTest::mouseClick(d.testbutton, Qt::LeftButton);  // returns when the show has closed
  EXPECT_TRUE(closer.sawShow);
  EXPECT_FALSE(closer.forced);
  EXPECT_TRUE(closer.testModeDuringShow);
  EXPECT_FALSE(TestMode);
  EXPECT_GE(ticks.count(), 1) << "the preview timer runs on during the show";

  // Active again: the controls come from the settings, edits included, and pictures 1 and 2.
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Pictures().chkboxImagePreview1->text(), "Picture 1");
  EXPECT_EQ(Pictures().chkboxImagePreview2->text(), "Picture 2");
  EXPECT_FALSE(Pictures().btnPreviousPicture->isEnabled());
  // The default 5 plus one Up gives 6. The edit lives in the settings in memory, so it outlasts
  // the show although it has not been stored.
  EXPECT_EQ(Transitions().spinWaitBetweenFrames->value(), 6);
  for (const std::string& f : PreviewFiles()) EXPECT_TRUE(std::filesystem::exists(f)) << f;

  QTest::mouseClick(d.cancelbutton, Qt::LeftButton);
  // The show must not have saved the edit on its way, and Cancel must not save it either.
  EXPECT_EQ(RegistryText(), before);
}

// Not a check but a record: a picture of every page in the build folder, to be looked at.
TEST_F(SetupDialogTest, WritesAScreenshotOfEveryPage) {
  Open();
  const char* build = std::getenv("QM_BUILD_DIR");
  // Without QM_BUILD_DIR the pictures go to the current folder.
  const QString dir = build != nullptr ? QString::fromLocal8Bit(build) : QDir::currentPath();
  for (int i = 0; i < dialog->PageControl1->count(); ++i) {
    dialog->PageControl1->setCurrentIndex(i);
    const QImage shot = dialog->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(438, 370));
    // The file is named after its tab, for example setup-page-screen.png, and a later run writes
    // over it.
    const QString file = dir + "/setup-page-" + dialog->PageControl1->tabText(i).toLower() + ".png";
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
  }
}

}  // namespace
}  // namespace qm::saver
