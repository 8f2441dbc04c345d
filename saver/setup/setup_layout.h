// The settings dialog's form as data: every control with its kind, its parent, its place and
// size, its caption and the settings it is created with, in tab order. Each frontend (Qt today,
// Win32 later) creates its controls by walking this table, so the numbers exist once.
//
// Places are in dialog units of the form: pixels at the desktop's normal scale (96 dpi). A
// frontend on a scaled desktop multiplies them all by the same factor.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/surface.h"

namespace qm::saver {

// The controls, named as the form names its components. The pages are named after their tabs.
enum class SetupControl : std::uint8_t {
  Setup,  // the dialog window itself
  PageControl1,
  TabScreen,
  Panel1,
  imgMonitor,
  Label1,
  chkStretchImagesToFit,
  Label6,
  chkRandomImagePosition,
  Label9,
  chkShowFlag,
  Label11,
  lblLowResWarning,
  Label7,
  TabTransitions,
  Label12,
  chklistTransEffects,
  spinWaitBetweenFrames,
  Label10,
  TabMusic,
  chkPlayMusic,
  Label3,
  DriveComboBox1,
  DirectoryListBox1,
  TabAbout,
  Image1,
  label22,
  label23,
  label24,
  Label14,
  TabServices,
  Image2,
  Label15,
  Label18,
  Image3,
  Label16,
  Label19,
  Image4,
  Label17,
  Label20,
  TabPictures,
  Label26,
  lblScreensaverContains,
  imgPreview1,
  imgPreview2,
  chkboxImagePreview1,
  chkboxImagePreview2,
  btnPreviousPicture,
  btnNextPicture,
  chkPictureFolder,
  edtPictureFolder,
  btnBrowsePictureFolder,
  chkPictureCaptions,
  lblPictureFolderCount,
  OKButton,
  cancelbutton,
  testbutton,
};

enum class ControlKind : std::uint8_t {
  kPageControl,  // tabs; its pages follow as kPage rows
  kPage,         // one tab: its caption is the tab's text
  kPanel,        // a sunken frame holding other controls
  kPicture,      // shows a picture; `picture` names a stored one, else the dialog sets it
  kLabel,        // static text
  kLink,         // text in blue, underlined, hand-pointer cursor; reports clicks
  kCheckBox,     // reports clicks (the user's only)
  kPictureBox,   // a check box that reports every mouse-button release instead of clicks
  kCheckList,    // entries with check marks; reports clicks on entries and selection moves
  kSpinBox,      // a number stepped by its arrows and the arrow keys only, never typed
  kDriveList,    // the drives; choosing one moves the folder list and reports a change
  kFolderList,   // the folder tree; reports a change when the user moves it
  kButton,       // reports clicks
  kTextField,    // one line of text the user types; reports a change at each edit of the user's
                 // (never when the dialog sets the text)
};

// Flags of a row.
enum ControlFlag : std::uint16_t {
  kWraps = 1 << 0,    // the text breaks into lines at the control's width
  kCentred = 1 << 1,  // the text is centred
  kHeightFollowsText = 1 << 2,
  kDefaultButton = 1 << 3,  // Enter presses it
  kCancelButton = 1 << 4,   // Escape presses it
  kStartsDisabled = 1 << 5,
  kStartsChecked = 1 << 6,
};

struct ControlLayout {
  SetupControl id;
  std::string_view name;  // the component's name
  ControlKind kind;
  SetupControl parent;    // Setup, a page or a panel
  platform::Rect place;   // left, top, right, bottom within the parent (client area for Setup)
  std::string_view text;  // caption or text; empty when the dialog sets it at run time
  std::uint16_t flags = 0;
  int itemHeight = 0;          // of a list's items
  std::string_view picture{};  // stored picture (resource of type "BMP") of a kPicture
};

// The window: client size, caption, font.
struct SetupWindowLayout {
  int width;
  int height;
  std::string_view caption;
  std::string_view fontFamily;
  int fontPixels;
};
inline constexpr SetupWindowLayout kSetupWindow{438, 370, "Quillmoor Setup", "Arial", 12};

// Every control in tab order: the page control, its pages each followed by its controls, then
// the buttons.
std::span<const ControlLayout> SetupLayout();

// The row of `id`.
const ControlLayout& LayoutOf(SetupControl id);

}  // namespace qm::saver
