// SetupModel: the behaviour of the settings dialog TSetup, written once for every frontend.
//
// The frontend creates its controls from SetupLayout(), implements SetupView, and forwards its
// events here: the dialog's creation, activation and closing, the preview timer's ticks, and the
// user's clicks and changes. Every control handler writes its value straight into the
// process-wide SaverSettings; the dialog keeps no copy. OK writes all eight values to the key
// store, then the folder of the user's own pictures when one was ever chosen and the captions of
// its pictures when they were ever on, and closes; Cancel,
// Escape and any other close write nothing. Test runs the show modally on the values as they
// stand.
//
// A check box whose state the dialog changes from its own code runs its click handler as a
// user's click does, but only when the state really changes. The model keeps that rule itself
// (SetupView's setters run nothing), so it holds for every frontend alike.
//
// Every event entry point below stops at an error that its handler does not catch and shows the
// error's text in the error box; the dialog stays open. Qt-free.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/random.h"
#include "saver/settings/settings.h"
#include "saver/setup/folder_count.h"
#include "saver/setup/preview_monitor.h"
#include "saver/setup/setup_layout.h"
#include "saver/setup/setup_view.h"

namespace qm::platform {
class Registry;
}

namespace qm::saver {

// The preview files of the dialog, in GetTempDirectory(); deleted when it closes.
inline constexpr const char* kFullScreenSampleFile = "jj11.bmp";
inline constexpr const char* kSmallSampleFile = "jj12.bmp";

inline constexpr const char* kChoosePictureFolderCaption = "Choose the folder of your pictures";
// Under the folder's field while its pictures are counted.
inline constexpr const char* kCountingPictures = "Counting the pictures...";
// After the question of OK about a folder that has nothing to show.
inline constexpr const char* kKeepFolderQuestion =
    "Keep it anyway? Until it has pictures to show, the show shows its own photographs.";

// What the line under the folder's field says of a count.
std::string DescribeFolderCount(const FolderCount& count);
// What OK asks about a folder whose count has nothing to show ("" when it has pictures).
std::string FolderQuestion(const FolderCount& count);

inline constexpr const char* kLowResWarning =
    "Your screen is set up with a small resolution. Thus, the images will be scaled to "
    "full-screen.";

// Writes the eight values of `s` to the settings key (created when missing), in the order the
// saver has always written them. Throws qm::platform::RegistryError at the first value that
// cannot be written; the values before it stay written.
void WriteSettings(platform::Registry& registry, const SaverSettings& s);

class SetupModel {
 public:
  // `counter` counts the pictures of the folder typed (its quiet moment and its walk).
  SetupModel(SetupView& view, SaverSettings& settings, platform::SeededRandom& random,
             std::string executablePath,
             std::unique_ptr<FolderCounter> counter = std::make_unique<FolderCounter>());

  // --- Events the frontend forwards ---
  // Once, when the window and its controls exist: reads the web host and sets the links.
  void FormCreate();
  // When the dialog is first shown. (After a test run the model runs it itself.)
  void FormActivate();
  // On every way the window closes: deletes the preview files. Later events are ignored.
  void FormClose();
  // Every 500 ms from creation to closing; also shows the count of the pictures' folder once it
  // has come.
  void timerRandomImageTimer();
  // The user clicked a button, check box or link, or clicked an entry of the effects list or
  // moved its selection.
  void Clicked(SetupControl control);
  // A mouse button pressed on a picture box was released (any button, anywhere).
  void MouseUp(SetupControl box);
  // The user changed the seconds box, chose a drive or moved the folder list.
  void Changed(SetupControl control);

  bool FirstActivation = false;
  // Number of the picture on the left of the Pictures page (1, 3, ..., 19).
  int FirstPictureShown = 1;

  const TPreviewMonitor& Monitor() const { return monitor_; }
  const std::string& Host() const { return host_; }
  bool Closing() const { return closing_; }
  // Waits up to `bound` for the count of the pictures' folder asked last and shows it, as the
  // next tick would; false when none came. For tests.
  bool SettleFolderCount(std::chrono::milliseconds bound);

 private:
  template <class Handler>
  void Guarded(Handler&& handler);

  void Activate();
  void WritePreviewFiles();
  void LoadPreviewFiles();
  // Sets a box from the dialog's own code; its click handler runs when its state changes.
  void SetBox(SetupControl box, bool checked);
  void RunClickHandler(SetupControl control);

  void dddClick();
  void eeeClick();
  void fffClick();
  void chkStretchImagesToFitClick();
  void chkRandomImagePositionClick();
  void chkShowFlagClick();
  void spinWaitBetweenFramesChange();
  void chklistTransEffectsClick();
  void changeTransEffects();
  void chkPlayMusicClick();
  void DriveComboBox1Change();
  void DirectoryListBox1Change();
  void Label14Click();
  void Label18Click();
  void Label19Click();
  void Label20Click();
  void OpenLinkOf(SetupControl link);
  void redrawMonitor();
  void ShowPicturePair();
  void btnNextPictureClick();
  void btnPreviousPictureClick();
  void chkboxImagePreview1MouseUp();
  void chkboxImagePreview2MouseUp();
  void chkPictureFolderClick();
  void edtPictureFolderChange();
  void btnBrowsePictureFolderClick();
  void chkPictureCaptionsClick();
  // The folder's field and button, and the captions of its pictures, work while the box is on;
  // the picture marks, which choose among the embedded twenty only, while it is off.
  void EnablePictureFolderControls();
  // The folder that the field names, a leading "~" expanded ("" while the box is off).
  std::string PictureFolderOfField() const;
  // Asks for the count of that folder and says so under the field (`again`: counted anew).
  void CountPictureFolder(bool again = false);
  void ShowFolderCount();
  // OK's look at the folder: true to go on and store it.
  bool KeepPictureFolder();

  SetupView& view_;
  SaverSettings& settings_;
  platform::SeededRandom& random_;
  std::string executable_;
  std::string host_;
  TPreviewMonitor monitor_;
  std::unique_ptr<FolderCounter> counter_;
  bool changingEffects_ = false;
  bool closing_ = false;
};

}  // namespace qm::saver
