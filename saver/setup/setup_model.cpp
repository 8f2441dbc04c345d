#include "saver/setup/setup_model.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/files.h"
#include "platform/path_name.h"
#include "platform/registry.h"
#include "platform/user_dirs.h"
#include "saver/mode/run_mode.h"
#include "saver/settings/paths.h"
#include "saver/settings/picture_caption_setting.h"
#include "saver/settings/picture_folder_setting.h"
#include "saver/setup/picture_chooser.h"
#include "saver/setup/stored_pictures.h"
#include "saver/setup/transitions_rules.h"
#include "saver/setup/web_links.h"
#include "saver/slideshow/media.h"
#include "saver/transition/transition_list.h"

namespace qm::saver {

namespace {

using C = SetupControl;

// The counts are spelled out as words here and do not come from kPictureCount or the effect count,
// so a change of those constants does not reach this text.
constexpr const char* kAboutText1 =
    "Quillmoor is a photo slideshow screensaver from Talvence. It brings twenty photographs to "
    "your screen one after another, each one arriving with one of thirty transition effects.";
constexpr const char* kAboutText2 =
    "Use the Screen and Transitions pages to choose how the pictures are placed, whether the flag "
    "is shown, which effects appear and how long each picture stays. The Pictures page picks the "
    "photographs and the Music page a folder of your own MIDI songs.";
constexpr const char* kAboutText3 =
    "Nothing is saved until you press OK. Press Test to watch the slideshow with your choices as "
    "they stand; move the mouse or press a key to come back to this window.";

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

// How long OK waits for a count that has not come yet; past it the folder is stored unasked.
constexpr std::chrono::milliseconds kOkCountBound{2000};

// 1234567 as "1,234,567".
std::string Grouped(std::size_t n) {
  std::string digits = std::to_string(n);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace

std::string DescribeFolderCount(const FolderCount& count) {
  switch (count.state) {
    case RootState::kMissing:
      return "This folder does not exist.";
    case RootState::kNotAFolder:
      return "This is a file, not a folder.";
    case RootState::kUnreadable:
      return "This folder cannot be read.";
    case RootState::kReadable:
      break;
  }
  if (count.pictures == 0) return "No picture in this folder or its subfolders.";
  return std::string(count.more ? "At least " : "") + Grouped(count.pictures) +
         (count.pictures == 1 ? " picture" : " pictures") + " in this folder and its subfolders.";
}

std::string FolderQuestion(const FolderCount& count) {
  const std::string folder = "The folder \"" + count.folder + "\"";
  switch (count.state) {
    case RootState::kMissing:
      return folder + " does not exist.";
    case RootState::kNotAFolder:
      return folder + " is a file, not a folder.";
    case RootState::kUnreadable:
      return folder + " cannot be read.";
    case RootState::kReadable:
      break;
  }
  return count.pictures == 0 ? folder + " holds no picture, nor do its subfolders." : "";
}

void WriteSettings(platform::Registry& registry, const SaverSettings& s) {
  // Constructed before the key is opened, so the destructor closes it on every way out of this
  // function.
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

SetupModel::SetupModel(SetupView& view, SaverSettings& settings, platform::SeededRandom& random,
                       std::string executablePath, std::unique_ptr<FolderCounter> counter)
    : view_(view),
      settings_(settings),
      random_(random),
      executable_(std::move(executablePath)),
      counter_(std::move(counter)) {
  monitor_.imgMonitorBackup = StoredPicture("MONITOR");
  monitor_.imgFlag = StoredPicture("SMALLFLAG");
}

// Runs one handler and ends any exception it throws. Nothing is rolled back: settings the handler
// changed before the throw stay changed. Handlers call one another directly, so an error deep in
// such a chain skips the rest of the whole chain and gives one box.
template <class Handler>
void SetupModel::Guarded(Handler&& handler) {
  // The frontends' event loops must never see an exception: an error stops its handler here.
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& e) {
    view_.ShowErrorBox(e.what());
  } catch (...) {
    view_.ShowErrorBox("Unknown error");
  }
}

// --- Events -------------------------------------------------------------------------------------

void SetupModel::FormCreate() {
  FirstActivation = true;
  host_ = WebHost();
  // The captions are built from the host just read. Label14 is left out and keeps the text it was
  // created with. The dereference relies on each of these links having a page path.
  for (C link : {C::Label18, C::Label19, C::Label20})
    view_.SetText(link, WebPageAddress(host_, *WebPagePath(link)));
}

void SetupModel::FormActivate() {
  Guarded([this] { Activate(); });
}

void SetupModel::FormClose() {
  closing_ = true;
  counter_->Stop();
  try {
    const std::string dir = GetTempDirectory();
    for (const char* file :
         {kFullScreenSampleFile, kSmallSampleFile, kLeftThumbnailFile, kRightThumbnailFile}) {
      platform::RemoveFile(dir + file);
    }
  } catch (...) {
    DebugTrace("error deleting mini preview bmps");
  }
}

void SetupModel::timerRandomImageTimer() {
  if (closing_) return;
  Guarded([this] {
    redrawMonitor();
    ShowFolderCount();
  });
}

bool SetupModel::SettleFolderCount(std::chrono::milliseconds bound) {
  if (!counter_->Wait(bound)) return false;
  ShowFolderCount();
  return true;
}

void SetupModel::Clicked(SetupControl control) {
  if (closing_) return;
  Guarded([&] { RunClickHandler(control); });
}

void SetupModel::MouseUp(SetupControl box) {
  if (closing_) return;
  Guarded([&] {
    if (box == C::chkboxImagePreview1) chkboxImagePreview1MouseUp();
    if (box == C::chkboxImagePreview2) chkboxImagePreview2MouseUp();
  });
}

void SetupModel::Changed(SetupControl control) {
  if (closing_) return;
  Guarded([&] {
    switch (control) {
      case C::spinWaitBetweenFrames:
        spinWaitBetweenFramesChange();
        break;
      case C::DriveComboBox1:
        DriveComboBox1Change();
        break;
      case C::DirectoryListBox1:
        DirectoryListBox1Change();
        break;
      case C::edtPictureFolder:
        edtPictureFolderChange();
        break;
      default:
        break;
    }
  });
}

void SetupModel::RunClickHandler(SetupControl control) {
  switch (control) {
    case C::OKButton:
      dddClick();
      break;
    case C::cancelbutton:
      eeeClick();
      break;
    case C::testbutton:
      fffClick();
      break;
    case C::chkStretchImagesToFit:
      chkStretchImagesToFitClick();
      break;
    case C::chkRandomImagePosition:
      chkRandomImagePositionClick();
      break;
    case C::chkShowFlag:
      chkShowFlagClick();
      break;
    case C::chkPlayMusic:
      chkPlayMusicClick();
      break;
    case C::chklistTransEffects:
      chklistTransEffectsClick();
      break;
    case C::btnNextPicture:
      btnNextPictureClick();
      break;
    case C::btnPreviousPicture:
      btnPreviousPictureClick();
      break;
    case C::Label14:
      Label14Click();
      break;
    case C::Label18:
      Label18Click();
      break;
    case C::Label19:
      Label19Click();
      break;
    case C::Label20:
      Label20Click();
      break;
    case C::chkPictureFolder:
      chkPictureFolderClick();
      break;
    case C::btnBrowsePictureFolder:
      btnBrowsePictureFolderClick();
      break;
    case C::chkPictureCaptions:
      chkPictureCaptionsClick();
      break;
    default:
      break;
  }
}

void SetupModel::SetBox(SetupControl box, bool checked) {
  if (view_.IsChecked(box) == checked) return;
  // The box must change before its handler runs, because the handler reads the new state back from
  // the view.
  view_.SetChecked(box, checked);
  RunClickHandler(box);
}

// --- Becoming active ----------------------------------------------------------------------------

void SetupModel::Activate() {
  if (closing_) return;
  view_.SetColour(ThemeColour(executable_));
  view_.SetText(C::lblScreensaverContains,
                "This screensaver contains " + std::to_string(kPictureCount) + " pictures.");
  FirstPictureShown = 1;
  ShowPicturePair();

  try {
    WritePreviewFiles();
  } catch (const std::exception&) {
    // Without its preview files the dialog cannot work: it closes, and the program with it.
    view_.CloseDialog();
    return;
  }
  LoadPreviewFiles();

  view_.SetText(C::Setup, std::string("Quillmoor") + " Setup");
  if (FirstActivation) {
    random_.SeedFromClock();
    FirstActivation = false;
  }
  view_.SetText(C::label22, kAboutText1);
  view_.SetText(C::label23, kAboutText2);
  view_.SetText(C::label24, kAboutText3);

  // Boxes that change state run their handlers; the settings that LoadSettings gives never have
  // both placements on, so this only redraws the preview.
  SetBox(C::chkStretchImagesToFit, settings_.StretchImagesToFit);
  SetBox(C::chkRandomImagePosition, settings_.RandomImagePosition);
  SetBox(C::chkShowFlag, settings_.ShowFlag);

  // The box brings the value into 2 ... 60; when the number it shows changes, its change handler
  // copies it back.
  const int wait = ClampWait(settings_.WaitBetweenFrames);
  if (view_.SpinValue() != wait) {
    view_.SetSpinValue(wait);
    spinWaitBetweenFramesChange();
  }

  const ScreenSize screen = view_.Screen();
  if (TPreviewMonitor::IsLowResolution(screen.width, screen.height)) {
    view_.SetText(C::lblLowResWarning, kLowResWarning);
    view_.SetEnabled(C::chkStretchImagesToFit, false);
    view_.SetEnabled(C::chkRandomImagePosition, false);
  } else {
    view_.SetText(C::lblLowResWarning, "");
    view_.SetEnabled(C::chkStretchImagesToFit, !view_.IsChecked(C::chkRandomImagePosition));
    view_.SetEnabled(C::chkRandomImagePosition, !view_.IsChecked(C::chkStretchImagesToFit));
  }

  ShowMask(settings_.TransEffects, transition::kTransitionCount,
           [this](int i, bool on) { view_.SetEffectChecked(i, on); });
  SetBox(C::chkPlayMusic, settings_.PlayMusic);

  // Counts as a change of the folder list: MusicDir takes the list's form of the path.
  if (!settings_.MusicDir.empty() && view_.SetFolderListDirectory(settings_.MusicDir)) {
    DirectoryListBox1Change();
  }

  // A folder typed and then switched off stays in its field for the next switch on.
  if (!settings_.PictureFolder.empty()) view_.SetText(C::edtPictureFolder, settings_.PictureFolder);
  SetBox(C::chkPictureFolder, !settings_.PictureFolder.empty());
  SetBox(C::chkPictureCaptions, settings_.ShowPictureCaptions);
  EnablePictureFolderControls();
  // Counted anew: back from a test run, the folder may have changed.
  CountPictureFolder(true);
}

void SetupModel::WritePreviewFiles() {
  const std::string dir = GetTempDirectory();
  ExtractResourceToFile("PREVL", dir + kFullScreenSampleFile, "BMP");
  ExtractResourceToFile("PREVS", dir + kSmallSampleFile, "BMP");
  ExtractResourceToFile("MINI1", dir + kLeftThumbnailFile, "BMP");
  ExtractResourceToFile("MINI2", dir + kRightThumbnailFile, "BMP");
}

// Reads back what WritePreviewFiles has just written, so it must run after it. The two samples
// stay in the monitor for later redraws; the thumbnails go straight to the view.
void SetupModel::LoadPreviewFiles() {
  const std::string dir = GetTempDirectory();
  monitor_.imgFullScreen = LoadPictureFile(dir + kFullScreenSampleFile);
  monitor_.imgSmallScreen = LoadPictureFile(dir + kSmallSampleFile);
  view_.SetPicture(C::imgPreview1, LoadPictureFile(dir + kLeftThumbnailFile));
  view_.SetPicture(C::imgPreview2, LoadPictureFile(dir + kRightThumbnailFile));
}

// --- OK, Cancel, Test ---------------------------------------------------------------------------

void SetupModel::dddClick() {
  if (!KeepPictureFolder()) return;
  platform::Registry registry;
  WriteSettings(registry, settings_);  // after an error the dialog stays open
  // Beside the eight, and only where a folder was ever chosen: a key that never had one keeps
  // exactly its eight values.
  SavePictureFolder(registry, settings_.PictureFolder);
  SavePictureCaptions(registry, settings_.ShowPictureCaptions);
  view_.CloseDialog();
}

// Leaves the key store untouched, but does not put back the values already changed in the shared
// settings.
void SetupModel::eeeClick() {
  view_.CloseDialog();
}

void SetupModel::fffClick() {
  {
    // The inner block ends this scope before the dialog is activated again, so TestMode is already
    // false while the controls are refilled.
    const TestModeScope testMode;
    view_.RunTestShow();
  }
  if (closing_) return;  // the program was ended while the show ran
  view_.TakeFocus();
  // Back from the show, the dialog is active again.
  Activate();
}

// --- Screen page --------------------------------------------------------------------------------

void SetupModel::chkStretchImagesToFitClick() {
  settings_.StretchImagesToFit = view_.IsChecked(C::chkStretchImagesToFit);
  view_.SetEnabled(C::chkRandomImagePosition, !settings_.StretchImagesToFit);
  // If random placement was on, this runs its handler, which stores false, enables the stretch box
  // and redraws; the redraw below then follows as a second one. If it was off, nothing happens
  // here.
  SetBox(C::chkRandomImagePosition, false);
  redrawMonitor();
}

void SetupModel::chkRandomImagePositionClick() {
  settings_.RandomImagePosition = view_.IsChecked(C::chkRandomImagePosition);
  // Unlike the stretch handler, this one does not clear the other box. It relies on the enabling
  // rule: random placement can be ticked only while stretching is off.
  view_.SetEnabled(C::chkStretchImagesToFit, !settings_.RandomImagePosition);
  redrawMonitor();
}

void SetupModel::chkShowFlagClick() {
  settings_.ShowFlag = view_.IsChecked(C::chkShowFlag);
  redrawMonitor();
}

// Takes the options from the boxes, not from the settings, and asks for the screen size each time,
// so the timer's next tick follows a changed resolution. The random source is passed along for the
// placement.
void SetupModel::redrawMonitor() {
  const ScreenSize screen = view_.Screen();
  TPreviewMonitor::Options options;
  options.StretchImagesToFit = view_.IsChecked(C::chkStretchImagesToFit);
  options.RandomImagePosition = view_.IsChecked(C::chkRandomImagePosition);
  options.ShowFlag = view_.IsChecked(C::chkShowFlag);
  options.ScreenWidth = screen.width;
  options.ScreenHeight = screen.height;
  monitor_.Redraw(options, random_);
  view_.SetPicture(C::imgMonitor, monitor_.imgMonitor);
}

// --- Transitions page ---------------------------------------------------------------------------

void SetupModel::spinWaitBetweenFramesChange() {
  settings_.WaitBetweenFrames = view_.SpinValue();
}

void SetupModel::chklistTransEffectsClick() {
  // While the mask is rebuilt no further click may start another rebuild. (Disabling the list
  // for the moment, as one might, would also take the keyboard focus away from it.)
  if (changingEffects_) return;
  changingEffects_ = true;
  changeTransEffects();
  changingEffects_ = false;
}

void SetupModel::changeTransEffects() {
  // Rebuilds the whole mask from all the marks, because the click event does not say which entry
  // changed. A mere move of the selection gives the same mask again.
  settings_.TransEffects = MaskFromMarks(transition::kTransitionCount,
                                         [this](int i) { return view_.IsEffectChecked(i); });
}

// --- Music page ---------------------------------------------------------------------------------

void SetupModel::chkPlayMusicClick() {
  settings_.PlayMusic = view_.IsChecked(C::chkPlayMusic);
}

// Choosing a drive moves the folder list there; both set MusicDir to the list's folder.
void SetupModel::DriveComboBox1Change() {
  settings_.MusicDir = view_.FolderListDirectory();
}
void SetupModel::DirectoryListBox1Change() {
  settings_.MusicDir = view_.FolderListDirectory();
}

// --- Links --------------------------------------------------------------------------------------

void SetupModel::Label14Click() {
  OpenLinkOf(C::Label14);
}
void SetupModel::Label18Click() {
  OpenLinkOf(C::Label18);
}
void SetupModel::Label19Click() {
  OpenLinkOf(C::Label19);
}
void SetupModel::Label20Click() {
  OpenLinkOf(C::Label20);
}

void SetupModel::OpenLinkOf(SetupControl link) {
  // Needs host_ from FormCreate and a link that has a page path; the dereference does not check
  // for one.
  view_.OpenWebAddress(WebLinkAddress(host_, *WebPagePath(link)));
}

// --- Pictures page ------------------------------------------------------------------------------

void SetupModel::ShowPicturePair() {
  const int left = FirstPictureShown;
  const int right = FirstPictureShown + 1;
  const std::string dir = GetTempDirectory();
  // Every pair goes through the same two files, so each file must be loaded before the next pair
  // overwrites it.
  ExtractResourceToFile(ThumbnailName(left), dir + kLeftThumbnailFile, "BMP");
  ExtractResourceToFile(ThumbnailName(right), dir + kRightThumbnailFile, "BMP");
  view_.SetPicture(C::imgPreview1, LoadPictureFile(dir + kLeftThumbnailFile));
  view_.SetPicture(C::imgPreview2, LoadPictureFile(dir + kRightThumbnailFile));
  view_.SetText(C::chkboxImagePreview1, PictureCaption(left));
  view_.SetText(C::chkboxImagePreview2, PictureCaption(right));
  view_.SetEnabled(C::btnNextPicture, NextEnabled(left));
  view_.SetEnabled(C::btnPreviousPicture, PreviousEnabled(left));
  // The boxes have no click handler: setting their marks records nothing.
  view_.SetChecked(C::chkboxImagePreview1, IsPictureMarked(settings_.ShowPictures, left));
  view_.SetChecked(C::chkboxImagePreview2, IsPictureMarked(settings_.ShowPictures, right));
}

void SetupModel::btnNextPictureClick() {
  // Must change before the redraw, which reads it. The mouse handlers use it as well to tell which
  // picture a box stands for: at 5, the left box is picture 5 and the right one picture 6.
  FirstPictureShown = NextPair(FirstPictureShown);
  ShowPicturePair();
}

void SetupModel::btnPreviousPictureClick() {
  FirstPictureShown = PreviousPair(FirstPictureShown);
  ShowPicturePair();
}

void SetupModel::chkboxImagePreview1MouseUp() {
  // Records the box's present state instead of toggling the mark, so a release that did not change
  // the box writes the same mark again.
  settings_.ShowPictures = WithPictureMark(settings_.ShowPictures, FirstPictureShown,
                                           view_.IsChecked(C::chkboxImagePreview1));
}

void SetupModel::chkboxImagePreview2MouseUp() {
  settings_.ShowPictures = WithPictureMark(settings_.ShowPictures, FirstPictureShown + 1,
                                           view_.IsChecked(C::chkboxImagePreview2));
}

void SetupModel::chkPictureFolderClick() {
  settings_.PictureFolder = PictureFolderOfField();
  EnablePictureFolderControls();
  CountPictureFolder();
}

void SetupModel::edtPictureFolderChange() {
  if (!view_.IsChecked(C::chkPictureFolder)) return;
  settings_.PictureFolder = PictureFolderOfField();
  CountPictureFolder();
}

void SetupModel::btnBrowsePictureFolderClick() {
  std::string start = platform::ExpandUserFolder(view_.FieldText(C::edtPictureFolder));
  std::error_code ec;
  if (start.empty() || !std::filesystem::is_directory(platform::PathFromName(start), ec))
    start = platform::PicturesFolder();
  const std::optional<std::string> chosen = view_.ChooseFolder(kChoosePictureFolderCaption, start);
  if (!chosen) return;
  view_.SetText(C::edtPictureFolder, *chosen);
  edtPictureFolderChange();
}

void SetupModel::chkPictureCaptionsClick() {
  settings_.ShowPictureCaptions = view_.IsChecked(C::chkPictureCaptions);
}

std::string SetupModel::PictureFolderOfField() const {
  if (!view_.IsChecked(C::chkPictureFolder)) return "";
  return platform::ExpandUserFolder(view_.FieldText(C::edtPictureFolder));
}

void SetupModel::CountPictureFolder(bool again) {
  const std::string folder = PictureFolderOfField();
  if (folder.empty()) view_.SetText(C::lblPictureFolderCount, "");
  if (counter_->Ask(folder, again)) view_.SetText(C::lblPictureFolderCount, kCountingPictures);
}

void SetupModel::ShowFolderCount() {
  if (const std::optional<FolderCount> count = counter_->Take())
    view_.SetText(C::lblPictureFolderCount, DescribeFolderCount(*count));
}

// A folder with nothing to show is most often mistyped, so OK asks before it stores one; but a
// folder on a drive not plugged in yet, or one to be filled later, is the user's to keep.
bool SetupModel::KeepPictureFolder() {
  if (PictureFolderOfField().empty()) return true;
  CountPictureFolder();
  const std::optional<FolderCount> count = counter_->Wait(kOkCountBound);
  if (!count) return true;  // a folder too slow to count in time is not judged
  ShowFolderCount();
  const std::string question = FolderQuestion(*count);
  return question.empty() || view_.AskYesNo(question + "\n\n" + kKeepFolderQuestion);
}

void SetupModel::EnablePictureFolderControls() {
  const bool own = view_.IsChecked(C::chkPictureFolder);
  view_.SetEnabled(C::edtPictureFolder, own);
  view_.SetEnabled(C::btnBrowsePictureFolder, own);
  // Greyed with the folder, it keeps its mark, as the picture marks keep theirs.
  view_.SetEnabled(C::chkPictureCaptions, own);
  view_.SetEnabled(C::chkboxImagePreview1, !own);
  view_.SetEnabled(C::chkboxImagePreview2, !own);
}

}  // namespace qm::saver
