// The settings dialog's rules on their own, through SetupModel with a fake view: what becoming
// active sets and in what order, the boxes that run their handlers when the dialog's own code
// changes them, the seconds clamp, the effects mask, the picture chooser, OK's writes, the test
// run, the links and the errors, the folder of the user's own pictures. No Qt: these run
// wherever the model builds.
#include "saver/setup/setup_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/path_name.h"
#include "platform/registry.h"
#include "platform/user_dirs.h"
#include "saver/mode/run_mode.h"
#include "saver/settings/paths.h"
#include "saver/settings/picture_caption_setting.h"
#include "saver/settings/picture_folder_setting.h"
#include "saver/setup/theme_colour.h"
#include "tests/support/files.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

using C = SetupControl;

// A folder below the root of the file system in the platform's spelling: "music/jazz/" is
// "/music/jazz/" on Linux and "c:\music\jazz\" on Windows.
std::string Folder(std::string_view path) {
  // The argument must not begin with a slash, since the root already ends in a separator and the
  // loop adds none of its own. A slash at the end is kept, which the music folder test relies on
  // to store a path in a different form from the list's.
  std::string folder = platform::RootFolder();
  for (char c : path) folder += c == '/' ? platform::kPathSeparator : c;
  return folder;
}

// A view that keeps each control's state as a frontend would and records what the model asks.
class FakeView : public SetupView {
 public:
  // Gives each control of the layout an entry in the three maps. IsChecked and FieldText need
  // this, because they read with at(), which throws for a control that has no entry.
  FakeView() {
    // As a newly created dialog: the states the layout gives.
    for (const ControlLayout& row : SetupLayout()) {
      // The two flags work in opposite directions: a row with neither of them starts unchecked but
      // enabled.
      checked[row.id] = (row.flags & kStartsChecked) != 0;
      enabled[row.id] = (row.flags & kStartsDisabled) == 0;
      texts[row.id] = std::string(row.text);
    }
  }

  // The user clicks a check box: it toggles (when enabled), then the event reaches the model.
  void UserClicksBox(SetupModel& model, C box) {
    // A disabled box swallows the click, so the model never hears of it. The tests of boxes that
    // lock each other depend on this to show what a user can and cannot reach.
    if (!enabled[box]) return;
    // The toggle has to come before the event. Clicked is given only the control's id, so the
    // model can learn the new state only by asking the view.
    checked[box] = !checked[box];
    model.Clicked(box);
  }

  bool IsChecked(C box) const override { return checked.at(box); }
  // Only records the request and stores the state; it raises no event. When a change made by the
  // dialog's own code has to run the box's handler, the model must see to that itself, and the
  // tests count the redraws to check that it does.
  void SetChecked(C box, bool on) override {
    log.push_back("check " + Name(box) + (on ? " on" : " off"));
    checked[box] = on;
  }
  // Not logged, unlike checks and texts: tests look at the resulting state in the map, not at how
  // often it was set.
  void SetEnabled(C control, bool on) override { enabled[control] = on; }
  // The entry names the control but not the text, so the log tells order and number of changes,
  // while the words themselves are checked in texts.
  void SetText(C control, std::string_view text) override {
    log.push_back("text " + Name(control));
    texts[control] = std::string(text);
  }
  void SetPicture(C picture, const platform::Surface& pixels) override {
    log.push_back("picture " + Name(picture));
    pictures[picture] = pixels;
  }
  // at() throws for an index outside 0 to 29, so a model that walked past the end of the list
  // would fail the test instead of reading stray memory.
  bool IsEffectChecked(int index) const override {
    return effects.at(static_cast<std::size_t>(index));
  }
  void SetEffectChecked(int index, bool on) override {
    effects.at(static_cast<std::size_t>(index)) = on;
  }
  int SpinValue() const override { return spin; }
  // The value is part of the entry, so the clamp test can tell a number written again from one
  // left alone. Assigning to spin directly, as the tests do, leaves no entry.
  void SetSpinValue(int value) override {
    log.push_back("spin " + std::to_string(value));
    spin = value;
  }
  std::string FieldText(C field) const override { return texts.at(field); }
  // Notes where the chooser was opened, then gives the prepared answer. An empty chosenFolder
  // plays the user's cancel.
  std::optional<std::string> ChooseFolder(std::string_view caption,
                                          const std::string& start) override {
    chooserCalls.push_back(std::string(caption) + " at " + start);
    return chosenFolder;
  }
  std::string FolderListDirectory() const override { return folder; }
  // Accepts only a folder listed in folders, and keeps it without separators at its end:
  // "/music/jazz/" becomes "/music/jazz". The size check stops a lone "/" from being stripped to
  // nothing. The model then reads the list's form back through FolderListDirectory.
  bool SetFolderListDirectory(const std::string& path) override {
    std::string form = path;
    while (form.size() > 1 && form.back() == platform::kPathSeparator) form.pop_back();
    // A refusal leaves the current folder as it was, so a missing folder does not move the list.
    if (folders.count(form) == 0) return false;
    folder = form;
    return true;
  }
  ScreenSize Screen() const override { return screen; }
  void SetColour(DialogColour c) override {
    log.push_back("colour");
    colour = c;
  }
  void ShowErrorBox(std::string_view text) override { errors.emplace_back(text); }
  bool AskYesNo(std::string_view text) override {
    questions.emplace_back(text);
    return answerYes;
  }
  void OpenWebAddress(const std::string& address) override { opened.push_back(address); }
  // Samples the global TestMode while the show is supposed to be running, since by the time the
  // model returns it has been reset. The duringShow hook lets a test act in the middle of the
  // show, for example by closing the dialog.
  void RunTestShow() override {
    ++testShows;
    testModeDuringShow = TestMode;
    if (duringShow) duringShow();
  }
  void TakeFocus() override { log.push_back("focus"); }
  // Counts the request first and then passes it on through onClose, which the tests connect to the
  // model's FormClose, so a close asked for by the model comes back to it as an event.
  void CloseDialog() override {
    ++closes;
    if (onClose) onClose();
  }

  // Setup is answered before LayoutOf is asked for a row; the other ids take their name from the
  // layout.
  static std::string Name(C id) {
    return id == C::Setup ? "Setup" : std::string(LayoutOf(id).name);
  }
  // Compares whole entries, so "spin 2" does not also count "spin 20".
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
  }
  // Writes the thirty marks as a string of 0 and 1, the same form as the TransEffects setting, so
  // the two can be compared directly.
  std::string Marks() const {
    std::string s;
    for (bool on : effects) s += on ? '1' : '0';
    return s;
  }

  // Reading one of these maps with [] adds a missing control as false or empty text, so a test
  // that reads this way sees a default and no error.
  std::map<C, bool> checked, enabled;
  std::map<C, std::string> texts;
  std::map<C, platform::Surface> pictures;
  // A default member initialiser cannot use parentheses, and braces would take 30 and false as two
  // elements, so the vector of thirty unchecked entries is built by name.
  std::vector<bool> effects = std::vector<bool>(30, false);
  // Equal to the default of WaitBetweenFrames, so becoming active with default settings has no
  // number to change here.
  int spin = 5;
  std::string folder = Folder("start");
  // Holds the folders that exist for the list, written without a separator at the end, because
  // SetFolderListDirectory strips it before looking.
  std::set<std::string> folders{Folder("start")};
  // Above both limits of the low resolution warning, so tests that don't set a screen see the
  // placement boxes free of that lock.
  ScreenSize screen{1024, 768};
  std::optional<DialogColour> colour;
  std::vector<std::string> log, errors, opened, questions;
  bool answerYes = true;  // the question box's answer
  std::vector<std::string> chooserCalls;
  std::optional<std::string> chosenFolder;  // the folder chooser's answer
  int closes = 0, testShows = 0;
  bool testModeDuringShow = false;
  std::function<void()> duringShow, onClose;
};

// Gives each test a fresh home, settings, view and model. The model works on the fixture's own
// settings and view, so tests change these directly and see the model's changes in them at once.
class SetupModelTest : public ::testing::Test {
 protected:
  // A close requested by the model must reach FormClose, as it would through a real window;
  // without this link the preview files would stay and events would still be handled.
  SetupModelTest() : model(view, settings, random, "/opt/quillmoor/Quillmoor") {
    view.onClose = [this] { model.FormClose(); };
  }
  // As the start-up does it: create, load the settings, become active.
  void Open() {
    // The order matters: values put in with Store must be there before this runs, because the
    // settings are read once, between creation and activation. The log is cleared just before
    // FormActivate so that its first entry is the first thing activation did.
    model.FormCreate();
    platform::Registry registry;
    LoadSettings(registry, settings);
    view.log.clear();
    model.FormActivate();
  }
  // Writes a number, a text or both, whichever is given, and so can also store a value under the
  // wrong type on purpose. A failed ASSERT_TRUE leaves only this helper, not the test that called
  // it.
  void Store(const char* key, const std::string& name, std::optional<int> dword,
             std::optional<std::string> text = std::nullopt) {
    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    if (dword) reg.WriteInteger(name, *dword);
    if (text) reg.WriteString(name, *text);
  }
  // Short form for the screensaver's own key. The compiler tells the two apart by the second
  // argument: a value name in the longer form, an optional number here.
  void Store(const std::string& name, std::optional<int> dword,
             std::optional<std::string> text = std::nullopt) {
    Store(kSettingsKey, name, dword, std::move(text));
  }

  // Declared first, so the temporary home is in place before the other members are built and goes
  // away after them.
  test::TempHome home;
  SaverSettings settings;
  platform::SeededRandom random;
  FakeView view;
  // Declared last and so destroyed first, while the view and the settings it works on still exist.
  SetupModel model;
};

TEST_F(SetupModelTest, BecomingActiveSetsTheColourFirstAndEveryControlFromTheSettings) {
  Store("TransEffects", std::nullopt, "0110");
  Store("WaitBetweenFrames", 9);
  Open();
  // The message is evaluated only when the assertion fails, so front() is never called on an empty
  // list. It shows the first error, which explains why the controls below would be unset.
  ASSERT_TRUE(view.errors.empty()) << view.errors.front();
  // Has to stop the test, since front() on an empty log is undefined.
  ASSERT_FALSE(view.log.empty());
  EXPECT_EQ(view.log.front(), "colour");
  EXPECT_EQ(view.colour, DialogColour::kButtonFace);
  EXPECT_EQ(view.texts[C::lblScreensaverContains], "This screensaver contains 20 pictures.");
  EXPECT_EQ(view.texts[C::Setup], "Quillmoor Setup");
  EXPECT_FALSE(view.texts[C::label22].empty());
  EXPECT_EQ(view.texts[C::Label18], "http://www.example.com/stock_photos/");
  // Defaults of a fresh store: stretch and flag on, music on.
  EXPECT_TRUE(view.checked[C::chkStretchImagesToFit]);
  EXPECT_FALSE(view.checked[C::chkRandomImagePosition]);
  // Stretching fills the screen, so there is no position to choose, and the random box is locked
  // while stretch is on.
  EXPECT_FALSE(view.enabled[C::chkRandomImagePosition]);
  EXPECT_TRUE(view.checked[C::chkShowFlag]);
  EXPECT_TRUE(view.checked[C::chkPlayMusic]);
  EXPECT_EQ(view.spin, 9);
  EXPECT_EQ(settings.WaitBetweenFrames, 9);
  // The stored mask has four characters and the list thirty entries, so the 26 entries beyond its
  // end are shown unchecked.
  EXPECT_EQ(view.Marks(), "0110" + std::string(26, '0'));
  EXPECT_EQ(settings.TransEffects, "0110") << "showing the mask changes nothing";
  EXPECT_EQ(view.texts[C::lblLowResWarning], "");
  EXPECT_EQ(view.pictures[C::imgPreview1].Width(), 153);
  EXPECT_FALSE(model.FirstActivation);
}

// Redraws of the monitor picture stand in for handler runs here: a handler that ran leaves one
// entry in the log, a box set to the state it already had leaves none.
TEST_F(SetupModelTest, BoxesSetByTheDialogRunTheirHandlersOnlyWhenTheirStateChanges) {
  Open();
  // Two boxes changed state (stretch and flag went on): each ran its handler, which redrew.
  EXPECT_EQ(view.Count("picture imgMonitor"), 2);
  EXPECT_TRUE(settings.StretchImagesToFit);
  EXPECT_TRUE(settings.ShowFlag);
  // Becoming active again with the same states changes no box and so redraws nothing.
  view.log.clear();
  // The view's boxes already match the settings, which is why the model must compare before it
  // sets.
  model.FormActivate();
  EXPECT_EQ(view.Count("picture imgMonitor"), 0);

  // Unchecking stretch from code: its handler enables the random box and unchecks it, which
  // (already unchecked) runs nothing more.
  view.log.clear();
  view.UserClicksBox(model, C::chkStretchImagesToFit);
  EXPECT_FALSE(settings.StretchImagesToFit);
  EXPECT_TRUE(view.enabled[C::chkRandomImagePosition]);
  EXPECT_EQ(view.Count("picture imgMonitor"), 1);

  // Random on, then stretch on: stretch's handler unchecks random, whose own handler runs and
  // clears RandomImagePosition and enables stretch again; then both redraw.
  view.UserClicksBox(model, C::chkRandomImagePosition);
  EXPECT_TRUE(settings.RandomImagePosition);
  // The two placement boxes exclude each other: whichever is on disables the other, so both
  // settings cannot be turned on by clicking.
  EXPECT_FALSE(view.enabled[C::chkStretchImagesToFit]);
  view.enabled[C::chkStretchImagesToFit] = true;  // only the interlock above keeps a user off it
  view.log.clear();
  view.UserClicksBox(model, C::chkStretchImagesToFit);
  EXPECT_TRUE(settings.StretchImagesToFit);
  EXPECT_FALSE(view.checked[C::chkRandomImagePosition]);
  EXPECT_FALSE(settings.RandomImagePosition);
  EXPECT_FALSE(view.enabled[C::chkRandomImagePosition]);
  EXPECT_EQ(view.Count("picture imgMonitor"), 2);
}

// The setting is corrected only as a side effect of the number shown changing. A value out of
// range can therefore stay in the settings when its clamped form is already on show.
TEST_F(SetupModelTest, SecondsAreClampedAndCopiedBackOnlyWhenTheShownNumberChanges) {
  struct Case {
    // WaitBetweenFrames before activation.
    int stored;
    // What the spin control holds before activation; it decides whether showing the clamped value
    // is a change.
    int shownBefore;
    int shown;
    int setting;  // WaitBetweenFrames afterwards
  };
  // The range is 2 to 60. Stored 61 over a shown 5 is clamped to 60, the control changes from 5 to
  // 60, and 60 is copied back. In the last case stored 0 is clamped to 2, but 2 is already shown,
  // so nothing changes and the setting stays 0.
  for (const Case& c : {Case{0, 5, 2, 2}, Case{1, 5, 2, 2}, Case{61, 5, 60, 60}, Case{2, 5, 2, 2},
                        Case{5, 5, 5, 5}, Case{0, 2, 2, 0}}) {
    SCOPED_TRACE(std::to_string(c.stored) + " over " + std::to_string(c.shownBefore));
    // The same model serves all the cases, so the settings are reset or one case's result would
    // leak into the next.
    settings = SaverSettings{};
    settings.WaitBetweenFrames = c.stored;
    view.spin = c.shownBefore;
    view.log.clear();
    model.FormActivate();
    EXPECT_EQ(view.spin, c.shown);
    EXPECT_EQ(settings.WaitBetweenFrames, c.setting);
    // One entry when the number changes, none when it was already there; a needless write would
    // show up as an extra entry.
    EXPECT_EQ(view.Count("spin " + std::to_string(c.shown)), c.shown == c.shownBefore ? 0 : 1);
  }
}

TEST_F(SetupModelTest, EffectsMaskFollowsTheListOnlyWhenClicked) {
  // Thirty-two characters for a list of thirty entries: the last two have nothing to be shown in.
  Store("TransEffects", std::nullopt, std::string(30, '1') + "01");
  Open();
  EXPECT_EQ(view.Marks(), std::string(30, '1'));
  view.effects[3] = false;  // the space bar changes a mark and tells nobody
  EXPECT_EQ(settings.TransEffects, std::string(30, '1') + "01");
  model.Clicked(C::chklistTransEffects);  // the next click or selection move records the list
  // The string is rebuilt from the list, so entry 3 becomes 0 and the two surplus characters are
  // gone: 3 + 1 + 26 makes thirty.
  EXPECT_EQ(settings.TransEffects, "111" + std::string("0") + std::string(26, '1'));
  for (int i = 0; i < 30; ++i) view.effects[static_cast<std::size_t>(i)] = false;
  model.Clicked(C::chklistTransEffects);
  EXPECT_EQ(settings.TransEffects, std::string(30, '0')) << "no entry has to stay checked";
}

TEST_F(SetupModelTest, StoredChoicesOutsideTheDefaultsAreShownAsStored) {
  // The reverse of the defaults, so the lock has to work in the other direction: random position
  // on, stretch disabled.
  Store("StretchImagesToFit", 0);
  Store("RandomImagePosition", 1);
  Store("TransEffects", std::nullopt, "101");
  Open();
  EXPECT_TRUE(view.checked[C::chkRandomImagePosition]);
  EXPECT_TRUE(view.enabled[C::chkRandomImagePosition]);
  EXPECT_FALSE(view.checked[C::chkStretchImagesToFit]);
  EXPECT_FALSE(view.enabled[C::chkStretchImagesToFit]);
  // A short mask: the missing entries unchecked, the stored text kept until the list is clicked,
  // then exactly thirty characters.
  EXPECT_EQ(view.Marks(), "101" + std::string(27, '0'));
  EXPECT_EQ(settings.TransEffects, "101");
  model.Clicked(C::chklistTransEffects);
  EXPECT_EQ(settings.TransEffects, "101" + std::string(27, '0'));
}

TEST_F(SetupModelTest, PictureChooserWalksThePairsAndRecordsMarksOnMouseUp) {
  // Character n belongs to picture n, so pictures 1, 2 and 4 are marked and 3 is not.
  Store("ShowPictures", std::nullopt, "1101");
  Open();
  EXPECT_EQ(view.texts[C::chkboxImagePreview1], "Picture 1");
  EXPECT_TRUE(view.checked[C::chkboxImagePreview1]);
  EXPECT_TRUE(view.checked[C::chkboxImagePreview2]);
  EXPECT_FALSE(view.enabled[C::btnPreviousPicture]);
  EXPECT_TRUE(view.enabled[C::btnNextPicture]);

  model.Clicked(C::btnNextPicture);
  // Counts pictures from 1 and moves in pairs, so its values are the odd numbers from 1 to 19. The
  // pair on show is now 3 and 4, whose characters in "1101" are 0 and 1.
  EXPECT_EQ(model.FirstPictureShown, 3);
  EXPECT_FALSE(view.checked[C::chkboxImagePreview1]);
  EXPECT_TRUE(view.checked[C::chkboxImagePreview2]);
  EXPECT_EQ(settings.ShowPictures, "1101") << "showing the marks records nothing";

  // A release records the box's state, whatever it is; past the string's end the gap is filled.
  view.checked[C::chkboxImagePreview1] = true;
  // Recording hangs on the mouse release, not on the click event, so the box is set by hand and
  // only the release is sent. It belongs to picture 3, and "1101" becomes "1111".
  model.MouseUp(C::chkboxImagePreview1);
  EXPECT_EQ(settings.ShowPictures, "1111");
  // From 3, eight clicks reach 19; the other four must do nothing.
  for (int i = 0; i < 12; ++i) model.Clicked(C::btnNextPicture);  // never past the last pair
  EXPECT_EQ(model.FirstPictureShown, 19);
  EXPECT_EQ(view.texts[C::chkboxImagePreview2], "Picture 20");
  EXPECT_FALSE(view.enabled[C::btnNextPicture]);
  view.checked[C::chkboxImagePreview2] = true;
  model.MouseUp(C::chkboxImagePreview2);
  // Picture 20 lies beyond the four characters stored, so positions 5 to 19 are filled with 0
  // before the 1 is put in: 4 + 15 + 1 makes twenty.
  EXPECT_EQ(settings.ShowPictures, "1111" + std::string(15, '0') + "1");
  model.Clicked(C::btnPreviousPicture);
  EXPECT_EQ(view.texts[C::chkboxImagePreview1], "Picture 17");
  // Eight clicks lead from 17 back to 1, and the remaining four must not go below it.
  for (int i = 0; i < 12; ++i) model.Clicked(C::btnPreviousPicture);
  EXPECT_EQ(model.FirstPictureShown, 1);
  EXPECT_FALSE(view.enabled[C::btnPreviousPicture]);
}

TEST_F(SetupModelTest, SmallScreensWarnAndLockBothPlacementBoxes) {
  Open();
  for (const ScreenSize screen :
       {ScreenSize{640, 480}, ScreenSize{1024, 576}, ScreenSize{799, 600}, ScreenSize{800, 600}}) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    // Either side being too small is enough: 1024x576 fails by its height, 799x600 by its width.
    // 800x600 is the smallest screen that passes, and comes last so that the lock is also seen to
    // be lifted again.
    const bool low = screen.width < 800 || screen.height < 600;
    view.screen = screen;
    // The screen is asked for at every activation, so a change of resolution is noticed without
    // creating the dialog anew.
    model.FormActivate();
    EXPECT_EQ(view.texts[C::lblLowResWarning], low ? kLowResWarning : "");
    EXPECT_EQ(view.enabled[C::chkStretchImagesToFit], !low);
    EXPECT_FALSE(view.enabled[C::chkRandomImagePosition]);  // stretch is on
  }
}

TEST_F(SetupModelTest, OkWritesTheEightValuesInTheirOrderAndCloses) {
  Open();
  // One setting is moved off its default, so the file is seen to hold the user's choice and not
  // just defaults.
  view.UserClicksBox(model, C::chkShowFlag);
  // A store written afresh keeps its values in the order they were written.
  home.ClearKeyStore();
  model.Clicked(C::OKButton);
  EXPECT_EQ(view.closes, 1);
  const std::string file = home.KeyStoreText().value_or("");
  // Each search starts at the previous hit, so a value written out of its order is not found and
  // the test fails naming it. MusicDir is matched by name alone, as its text depends on the
  // folder.
  std::size_t at = 0;
  for (const char* value :
       {"\"WaitBetweenFrames\"=dword:00000005", "\"StretchImagesToFit\"=dword:00000001",
        "\"RandomImagePosition\"=dword:00000000", "\"ShowFlag\"=dword:00000000",
        "\"TransEffects\"=\"111111111111111111111111111111\"", "\"PlayMusic\"=dword:00000001",
        "\"MusicDir\"=", "\"ShowPictures\"=\"11111111111111111111\""}) {
    const std::size_t found = file.find(value, at);
    ASSERT_NE(found, std::string::npos) << value << " after " << at << "\n" << file;
    at = found;
  }
}

TEST_F(SetupModelTest, AWriteThatFailsIsShownAndTheDialogStaysOpen) {
  Open();
  home.BlockKeyStore();
  model.Clicked(C::OKButton);
  // Exactly one error, for the value that is written first: the first failure ends the writing,
  // and the others are not tried and reported in turn.
  EXPECT_EQ(view.errors, std::vector<std::string>{"Failed to set data for 'WaitBetweenFrames'"});
  EXPECT_EQ(view.closes, 0);
  // Cancel writes nothing, so it must still close the dialog when the store cannot be written.
  model.Clicked(C::cancelbutton);
  EXPECT_EQ(view.closes, 1);
}

TEST_F(SetupModelTest, MistypedStyleValueStopsTheActivationWithItsError) {
  // Stored as a number on purpose: the value is expected to be text, and reading it with the wrong
  // type raises an error.
  Store(kThemeManagerKey, "ThemeActive", 1);
  Open();
  // Must stop the test on failure, because the next line indexes the list.
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_NE(view.errors[0].find("ThemeActive"), std::string::npos) << view.errors[0];
  EXPECT_EQ(view.texts[C::lblScreensaverContains], "") << "the rest of the activation is skipped";
  EXPECT_EQ(view.closes, 0);
}

TEST_F(SetupModelTest, TestRunSetsTestModeAndBecomesActiveAgain) {
  Open();
  // Moves off the first pair, so that the return to picture 1 below shows that the activation ran
  // again.
  model.Clicked(C::btnNextPicture);
  view.log.clear();
  model.Clicked(C::testbutton);
  EXPECT_EQ(view.testShows, 1);
  EXPECT_TRUE(view.testModeDuringShow);
  // The flag is global and would affect whatever runs next, so it has to be reset when the show
  // ends.
  EXPECT_FALSE(TestMode);
  ASSERT_FALSE(view.log.empty());
  EXPECT_EQ(view.log[0], "focus");
  EXPECT_EQ(view.log[1], "colour") << "then the whole activation again";
  EXPECT_EQ(model.FirstPictureShown, 1);

  // Ended while the show ran (the session's signal): nothing more happens after the show.
  view.duringShow = [this] { view.CloseDialog(); };
  view.log.clear();
  model.Clicked(C::testbutton);
  // Reset on this path as well, even though the model stops before taking the focus and becoming
  // active.
  EXPECT_FALSE(TestMode);
  EXPECT_EQ(view.Count("focus"), 0);
  EXPECT_EQ(view.Count("colour"), 0);
}

TEST_F(SetupModelTest, LinksOpenTheMakersPagesOnTheCheckedHost) {
  struct Case {
    std::optional<std::string> stored;
    std::string host;
  };
  // The case with nothing stored has to come first, because the key store is not cleared between
  // passes and a stored host would remain. A host with a port is accepted; a value with a path and
  // a query is refused and the default host takes its place.
  for (const Case& c : {Case{std::nullopt, "www.example.com"},
                        Case{"pages.example.org:8080", "pages.example.org:8080"},
                        Case{"evil.example/x?y", "www.example.com"}}) {
    SCOPED_TRACE(c.host);
    if (c.stored) Store("WebHost", std::nullopt, *c.stored);
    view.opened.clear();
    // Captured because a refused host is reported on the error stream, which the check below
    // requires in that case and forbids in the others.
    testing::internal::CaptureStderr();
    // The host is read at creation, so FormCreate alone is enough to pick up the value just
    // stored.
    model.FormCreate();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.empty(), c.stored != "evil.example/x?y") << said;
    // The order of the clicks is the order of the addresses expected below.
    for (C link : {C::Label18, C::Label19, C::Label20, C::Label14}) model.Clicked(link);
    const std::string base = "http://" + c.host;
    EXPECT_EQ(view.opened, (std::vector<std::string>{base + "/stock_photos/?quill_abs",
                                                     base + "/photography/?quill_abs",
                                                     base + "/custom_screensavers/?quill_abs",
                                                     base + "/screensavers/quill/?quill_abs"}));
    // The text on the dialog leaves off the query that is added to the address when the link is
    // opened.
    EXPECT_EQ(view.texts[C::Label20], base + "/custom_screensavers/");
  }
}

TEST_F(SetupModelTest, MusicFolderFollowsTheListAndAMissingOneIsLeftAlone) {
  view.folders.insert(Folder("music/jazz"));
  // Stored with a separator at the end, while the list knows the folder without one; the lookup
  // succeeds and the setting then takes the list's form.
  Store("MusicDir", std::nullopt, Folder("music/jazz/"));
  Open();
  EXPECT_EQ(view.folder, Folder("music/jazz"));
  EXPECT_EQ(settings.MusicDir, Folder("music/jazz")) << "the list's form of the path";
  view.folder = Folder("other");
  // Moving the list in the fake raises no event, so the change has to be announced by hand before
  // the setting follows.
  model.Changed(C::DirectoryListBox1);
  EXPECT_EQ(settings.MusicDir, Folder("other"));

  // Not among the view's folders, so the list refuses it. The setting must keep the stored path,
  // which may be on a drive that is only absent for now.
  settings.MusicDir = Folder("nowhere/");
  model.FormActivate();
  EXPECT_EQ(view.folder, Folder("other"));
  EXPECT_EQ(settings.MusicDir, Folder("nowhere/"));
}

// --- The user's own pictures --------------------------------------------------------------

// Whether the key has the value, and what LoadSettings then gives.
std::optional<std::string> StoredPictureFolder() {
  // Nothing means that the value is not in the key, while an empty string means that it is there
  // but cleared. The tests below need that difference, so the presence is checked before the value
  // is read.
  platform::Registry reg;
  if (!reg.OpenKey(kSettingsKey, false) || !reg.ValueExists(kPictureFolderValue))
    return std::nullopt;
  return ReadPictureFolder(reg);
}

TEST_F(SetupModelTest, OwnPicturesBoxTakesTheFolderGreysTheMarksAndOkStoresItAfterTheEight) {
  Open();
  EXPECT_FALSE(view.checked[C::chkPictureFolder]);
  EXPECT_FALSE(view.enabled[C::edtPictureFolder]);
  EXPECT_FALSE(view.enabled[C::btnBrowsePictureFolder]);
  EXPECT_TRUE(view.enabled[C::chkboxImagePreview1]);

  view.UserClicksBox(model, C::chkPictureFolder);
  EXPECT_EQ(settings.PictureFolder, "") << "no folder chosen yet";
  EXPECT_TRUE(view.enabled[C::edtPictureFolder]);
  EXPECT_TRUE(view.enabled[C::btnBrowsePictureFolder]);
  for (C mark : {C::chkboxImagePreview1, C::chkboxImagePreview2})
    EXPECT_FALSE(view.enabled[mark]) << FakeView::Name(mark);
  // The arrows still walk the thumbnails.
  model.Clicked(C::btnNextPicture);
  EXPECT_EQ(view.texts[C::chkboxImagePreview1], "Picture 3");

  // Browse opens the chooser at the Pictures folder while the field holds none; a cancel changes
  // nothing, a choice goes into the field and the setting.
  model.Clicked(C::btnBrowsePictureFolder);
  // The chooser has no answer prepared yet, which counts as a cancel.
  EXPECT_EQ(settings.PictureFolder, "");
  view.chosenFolder = home.Root().string();
  model.Clicked(C::btnBrowsePictureFolder);
  // The first call was cancelled, so the field was still empty at the second one and both start at
  // the Pictures folder.
  EXPECT_EQ(view.chooserCalls,
            (std::vector<std::string>{
                std::string(kChoosePictureFolderCaption) + " at " + platform::PicturesFolder(),
                std::string(kChoosePictureFolderCaption) + " at " + platform::PicturesFolder()}));
  EXPECT_EQ(view.texts[C::edtPictureFolder], home.Root().string());
  EXPECT_EQ(settings.PictureFolder, home.Root().string());
  model.Clicked(C::btnBrowsePictureFolder);
  EXPECT_EQ(view.chooserCalls.back(),
            std::string(kChoosePictureFolderCaption) + " at " + home.Root().string())
      << "opened at the folder of the field";

  // Typing changes it at each edit.
  view.texts[C::edtPictureFolder] = "/srv/Photos 2024";
  model.Changed(C::edtPictureFolder);
  EXPECT_EQ(settings.PictureFolder, "/srv/Photos 2024");

  // Clearing first makes the order of the values in the file the order in which OK writes them.
  home.ClearKeyStore();
  model.Clicked(C::OKButton);
  EXPECT_EQ(view.closes, 1);
  const std::string file = home.KeyStoreText().value_or("");
  const std::size_t eighth = file.find("\"ShowPictures\"=");
  // Must stop the test, since the position is used as the start of the next search.
  ASSERT_NE(eighth, std::string::npos) << file;
  // After the eight values, where the store keeps the order of the writes.
  EXPECT_NE(file.find("\"PictureFolder\"=\"/srv/Photos 2024\"",
                      test::TempHome::kKeepsWriteOrder ? eighth : 0),
            std::string::npos)
      << file;
  // Loads into fresh settings, so the folder can only have come from the store.
  SaverSettings loaded;
  platform::Registry registry;
  LoadSettings(registry, loaded);
  EXPECT_EQ(loaded.PictureFolder, "/srv/Photos 2024");
}

// The new controls take free room of their page: every control that was there keeps its place,
// uncovered.
TEST(SetupLayoutTest, TheOwnPicturesControlsOverlapNothingElseOnTheirPage) {
  const std::set<C> added = {C::chkPictureFolder, C::edtPictureFolder, C::btnBrowsePictureFolder,
                             C::lblPictureFolderCount};
  for (C id : added) {
    const ControlLayout& row = LayoutOf(id);
    EXPECT_EQ(row.parent, C::TabPictures) << row.name;
    for (const ControlLayout& other : SetupLayout()) {
      // Only controls of the same page can cover each other. The new controls are not exempt from
      // being compared among themselves.
      if (other.parent != row.parent || other.id == id) continue;
      const platform::Rect& a = row.place;
      const platform::Rect& b = other.place;
      // Strict comparisons, so controls that merely touch do not overlap: one ending at 100 and
      // the next starting at 100 are fine.
      const bool overlap =
          a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
      EXPECT_FALSE(overlap) << row.name << " covers " << other.name;
    }
  }
}

TEST_F(SetupModelTest, WithoutAChosenFolderOkStoresTheEightValuesOnly) {
  Open();
  view.UserClicksBox(model, C::chkPictureFolder);
  // A folder has been typed before the box goes off again, so it is the box, not an empty field,
  // that decides that no folder is stored.
  view.texts[C::edtPictureFolder] = "/typed/then/off";
  model.Changed(C::edtPictureFolder);
  view.UserClicksBox(model, C::chkPictureFolder);  // off again
  EXPECT_EQ(settings.PictureFolder, "");
  EXPECT_TRUE(view.enabled[C::chkboxImagePreview2]);
  model.Clicked(C::OKButton);
  EXPECT_EQ(view.closes, 1);
  // Not even an empty value is written when there was none before.
  EXPECT_EQ(StoredPictureFolder(), std::nullopt);
  EXPECT_EQ(home.KeyStoreText().value_or("").find("PictureFolder"), std::string::npos);
}

TEST_F(SetupModelTest, AStoredFolderIsShownAndSwitchingItOffClearsItAtOk) {
  Store(kPictureFolderValue, std::nullopt, "/srv/pictures");
  Open();
  EXPECT_TRUE(view.checked[C::chkPictureFolder]);
  EXPECT_EQ(view.texts[C::edtPictureFolder], "/srv/pictures");
  EXPECT_TRUE(view.enabled[C::edtPictureFolder]);
  EXPECT_FALSE(view.enabled[C::chkboxImagePreview1]);

  view.UserClicksBox(model, C::chkPictureFolder);
  EXPECT_EQ(settings.PictureFolder, "");
  EXPECT_EQ(view.texts[C::edtPictureFolder], "/srv/pictures") << "kept for switching on again";
  // Back from a test run the folder stays off and its text stays.
  model.Clicked(C::testbutton);
  EXPECT_FALSE(view.checked[C::chkPictureFolder]);
  EXPECT_EQ(view.texts[C::edtPictureFolder], "/srv/pictures");
  model.Clicked(C::OKButton);
  // The value was in the key beforehand, so it is overwritten with empty text; leaving it
  // untouched would bring the old folder back at the next start.
  EXPECT_EQ(StoredPictureFolder(), std::string()) << "cleared, meaning the embedded twenty";
}

// Whether the key has the captions' value, and what it holds.
std::optional<int> StoredPictureCaptions() {
  // As with the folder, a missing value is kept apart from a stored 0.
  platform::Registry reg;
  if (!reg.OpenKey(kSettingsKey, false) || !reg.ValueExists(kShowPictureCaptionsValue))
    return std::nullopt;
  return reg.ReadInteger(kShowPictureCaptionsValue);
}

// The captions are the folder's pictures' own: the box works while the folder's box is on, and
// keeps its mark, greyed, while it is off.
TEST_F(SetupModelTest, TheCaptionsBoxWorksWithTheFolderAndOkStoresItAfterTheEight) {
  Open();
  EXPECT_FALSE(view.checked[C::chkPictureCaptions]);
  EXPECT_FALSE(view.enabled[C::chkPictureCaptions]);
  view.UserClicksBox(model, C::chkPictureCaptions);
  EXPECT_FALSE(settings.ShowPictureCaptions) << "greyed: a click does nothing";

  view.UserClicksBox(model, C::chkPictureFolder);
  EXPECT_TRUE(view.enabled[C::chkPictureCaptions]);
  view.UserClicksBox(model, C::chkPictureCaptions);
  EXPECT_TRUE(settings.ShowPictureCaptions);
  view.UserClicksBox(model, C::chkPictureFolder);  // the folder off again
  // Switching the folder off empties the folder setting but only greys the captions box, whose
  // mark and setting both survive.
  EXPECT_FALSE(view.enabled[C::chkPictureCaptions]);
  EXPECT_TRUE(view.checked[C::chkPictureCaptions]);
  EXPECT_TRUE(settings.ShowPictureCaptions) << "kept for the folder's next switch on";

  home.ClearKeyStore();
  model.Clicked(C::OKButton);
  EXPECT_EQ(view.closes, 1);
  EXPECT_EQ(StoredPictureCaptions(), 1);
  const std::string file = home.KeyStoreText().value_or("");
  const std::size_t eighth = file.find("\"ShowPictures\"=");
  ASSERT_NE(eighth, std::string::npos) << file;
  EXPECT_NE(file.find("\"ShowPictureCaptions\"=dword:00000001",
                      test::TempHome::kKeepsWriteOrder ? eighth : 0),
            std::string::npos)
      << file;
}

TEST_F(SetupModelTest, CaptionsNeverChosenStoreNothingAndAStoredChoiceIsShownAndCleared) {
  Open();
  view.UserClicksBox(model, C::chkPictureFolder);
  view.UserClicksBox(model, C::chkPictureCaptions);
  view.UserClicksBox(model, C::chkPictureCaptions);  // off again
  // On and off again ends at the default with nothing stored before, so OK leaves the value out.
  model.Clicked(C::OKButton);
  EXPECT_EQ(StoredPictureCaptions(), std::nullopt);
  EXPECT_EQ(home.KeyStoreText().value_or("").find("ShowPictureCaptions"), std::string::npos);

  Store(kPictureFolderValue, std::nullopt, "/srv/pictures");
  Store(kShowPictureCaptionsValue, 1);
  // The first model has been closed and no longer handles events, so a second one is built on the
  // same view and settings. It goes through the steps of Open by hand, since Open works on the
  // fixture's model.
  SetupModel again(view, settings, random, "/opt/quillmoor/Quillmoor");
  again.FormCreate();
  platform::Registry registry;
  LoadSettings(registry, settings);
  again.FormActivate();
  EXPECT_TRUE(view.checked[C::chkPictureCaptions]);
  EXPECT_TRUE(view.enabled[C::chkPictureCaptions]);
  view.UserClicksBox(again, C::chkPictureCaptions);
  EXPECT_FALSE(settings.ShowPictureCaptions);
  again.Clicked(C::OKButton);
  // A 0 is written only because the key already held the value; skipping it would leave the old 1
  // in force.
  EXPECT_EQ(StoredPictureCaptions(), 0) << "written over the value that was there";
}

TEST(SetupLayoutTest, TheCaptionsBoxOverlapsNothingElseOnItsPage) {
  const ControlLayout& row = LayoutOf(C::chkPictureCaptions);
  EXPECT_EQ(row.parent, C::TabPictures);
  for (const ControlLayout& other : SetupLayout()) {
    // Leaves out other pages and the box itself, which would otherwise overlap itself.
    if (other.parent != row.parent || other.id == row.id) continue;
    const platform::Rect& a = row.place;
    const platform::Rect& b = other.place;
    EXPECT_FALSE(a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom)
        << "covers " << other.name;
  }
}

// A "~" typed at the start stands for the user's folder, in the setting and so at OK; the field
// keeps what was typed.
TEST_F(SetupModelTest, ATypedTildeIsTheUsersFolder) {
  Open();
  view.UserClicksBox(model, C::chkPictureFolder);
  const std::string typed = std::string("~") + platform::kPathSeparator + "Photos";
  view.texts[C::edtPictureFolder] = typed;
  // Expansion happens as the edit is handled, not at OK, so the setting holds a full path from the
  // first moment.
  model.Changed(C::edtPictureFolder);
  const std::string expanded = platform::UserFolder() + platform::kPathSeparator + "Photos";
  EXPECT_EQ(settings.PictureFolder, expanded);
  EXPECT_EQ(view.texts[C::edtPictureFolder], typed);
  home.ClearKeyStore();
  model.Clicked(C::OKButton);
  EXPECT_EQ(StoredPictureFolder(), expanded);
}

// Under the field: how many pictures the folder holds, or what is wrong with it, once counted
// (off the dialog's thread; the test waits for the count as the next tick would show it).
TEST_F(SetupModelTest, UnderTheFieldTheFolderSaysHowManyPicturesItHolds) {
  const std::filesystem::path root = home.Root() / "count";
  // The contents are a single letter and no real images, so the expected counts show that a file
  // is counted by its name.
  test::WriteFile(root / "one" / "a.jpg", "x");
  test::WriteFile(root / "three" / "a.jpg", "x");
  test::WriteFile(root / "three" / "b.png", "x");
  // Lies one level deeper, and is the third picture of "three": a.jpg and b.png beside it, c.bmp
  // below.
  test::WriteFile(root / "three" / "deeper" / "c.bmp", "x");
  test::WriteFile(root / "none" / "notes.txt", "x");
  test::WriteFile(root / "file", "x");
  const struct {
    const char* folder;
    const char* says;
  } cases[] = {
      {"one", "1 picture in this folder and its subfolders."},
      {"three", "3 pictures in this folder and its subfolders."},
      {"none", "No picture in this folder or its subfolders."},
      {"missing", "This folder does not exist."},
      {"file", "This is a file, not a folder."},
  };
  Open();
  EXPECT_EQ(view.texts[C::lblPictureFolderCount], "") << "the box is off";
  view.UserClicksBox(model, C::chkPictureFolder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    view.texts[C::edtPictureFolder] = platform::NameOfPath(root / c.folder);
    model.Changed(C::edtPictureFolder);
    // Shown at once, before any result is in, so the text of the previous folder does not stand
    // beside the new name.
    EXPECT_EQ(view.texts[C::lblPictureFolderCount], kCountingPictures);
    // Waits up to twenty seconds for the running count and puts its result on the dialog. The
    // limit only keeps a stuck count from hanging the test.
    ASSERT_TRUE(model.SettleFolderCount(std::chrono::seconds(20)));
    EXPECT_EQ(view.texts[C::lblPictureFolderCount], c.says);
  }
  view.UserClicksBox(model, C::chkPictureFolder);  // off: nothing to count
  EXPECT_EQ(view.texts[C::lblPictureFolderCount], "");
  // With the box off no count is under way, so there is nothing to settle and the answer is false.
  EXPECT_FALSE(model.SettleFolderCount(std::chrono::milliseconds(1)));
}

TEST(SetupModelTextTest, ACountReadsAsEnglish) {
  const struct {
    // Folder, state of its root, number found, and whether the count stopped early. With the last
    // one true, 100000 reads "At least 100,000"; 999 needs no comma.
    FolderCount count;
    const char* says;
  } cases[] = {
      {{"f", RootState::kReadable, 1234567, false},
       "1,234,567 pictures in this folder and its subfolders."},
      {{"f", RootState::kReadable, 100000, true},
       "At least 100,000 pictures in this folder and its subfolders."},
      {{"f", RootState::kReadable, 999, false}, "999 pictures in this folder and its subfolders."},
      {{"f", RootState::kUnreadable, 0, false}, "This folder cannot be read."},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeFolderCount(c.count), c.says);
}

// OK looks at the folder: one with nothing to show is kept only when the user says so; No goes
// back to the dialog with nothing written.
TEST_F(SetupModelTest, OkAsksBeforeItKeepsAFolderWithNothingToShow) {
  const std::filesystem::path root = home.Root() / "ok";
  test::WriteFile(root / "good" / "a.jpg", "x");
  test::WriteFile(root / "empty" / "notes.txt", "x");
  const struct {
    const char* folder;
    std::string question;  // "" when none is asked
  } cases[] = {
      {"good", ""},
      {"missing", "does not exist."},
      {"empty", "holds no picture, nor do its subfolders."},
  };
  for (const auto& c : cases) {
    // Both answers are tried for the good folder too, where they must make no difference because
    // nothing is asked.
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.folder) + (yes ? ", Yes" : ", No"));
      // Each pass starts from default settings with its own view and model, since the fixture's
      // settings are shared and would carry the previous folder over.
      SaverSettings fresh;
      settings = fresh;
      FakeView v;
      v.answerYes = yes;
      SetupModel m(v, settings, random, "/opt/quillmoor/Quillmoor");
      v.onClose = [&m] { m.FormClose(); };
      m.FormCreate();
      m.FormActivate();
      v.UserClicksBox(m, C::chkPictureFolder);
      const std::string folder = platform::NameOfPath(root / c.folder);
      v.texts[C::edtPictureFolder] = folder;
      m.Changed(C::edtPictureFolder);
      // Removes what an earlier pass stored. Only then does a missing value after No prove that
      // nothing was written.
      home.ClearKeyStore();
      m.Clicked(C::OKButton);
      if (c.question.empty()) {
        EXPECT_TRUE(v.questions.empty());
        EXPECT_EQ(v.closes, 1);
        EXPECT_EQ(StoredPictureFolder(), folder);
        continue;
      }
      ASSERT_EQ(v.questions.size(), 1u);
      EXPECT_EQ(v.questions[0],
                "The folder \"" + folder + "\" " + c.question + "\n\n" + kKeepFolderQuestion);
      EXPECT_EQ(v.closes, yes ? 1 : 0);
      EXPECT_EQ(StoredPictureFolder(), yes ? std::optional<std::string>(folder) : std::nullopt);
      // Nothing waits for the background count here: OK's own look at the folder has already put
      // its finding under the field.
      EXPECT_EQ(v.texts[C::lblPictureFolderCount],
                std::string(c.folder) == "missing"
                    ? "This folder does not exist."
                    : "No picture in this folder or its subfolders.");
      // After No the dialog is still open, so the close that would remove its preview files has to
      // be sent by hand.
      if (!yes) m.FormClose();
    }
  }
}

TEST_F(SetupModelTest, ClosingRemovesThePreviewFilesAndEndsTheEvents) {
  Open();
  // Ends in a separator, as the file names are appended to it directly.
  const std::string dir = GetTempDirectory();
  for (const char* f : {"jj11.bmp", "jj12.bmp", "znvfq1.bmp", "znvfq2.bmp"})
    EXPECT_TRUE(std::filesystem::exists(dir + f)) << f;
  model.Clicked(C::cancelbutton);
  for (const char* f : {"jj11.bmp", "jj12.bmp", "znvfq1.bmp", "znvfq2.bmp"})
    EXPECT_FALSE(std::filesystem::exists(dir + f)) << f;
  // From here on an entry in the log would mean that a late timer tick or click still reached the
  // controls of a closed dialog.
  view.log.clear();
  model.timerRandomImageTimer();
  model.Clicked(C::btnNextPicture);
  EXPECT_TRUE(view.log.empty());
}

TEST_F(SetupModelTest, PreviewFileThatCannotBeWrittenClosesTheDialogWithoutAMessage) {
  // A directory takes the file's name, so the preview cannot be written there. The entry inside
  // keeps it from being empty, so a plain removal cannot clear the way either.
  std::filesystem::create_directories(std::filesystem::path(GetTempDirectory()) / "jj12.bmp" / "x");
  Open();
  EXPECT_EQ(view.closes, 1);
  EXPECT_TRUE(view.errors.empty());
  // The dialog cleans up when it closes itself in this way too, so no other preview file is left
  // behind.
  EXPECT_FALSE(std::filesystem::exists(GetTempDirectory() + "jj11.bmp"));
}

}  // namespace
}  // namespace qm::saver
