#include "saver/setup/setup_layout.h"

#include <array>
#include <stdexcept>

namespace qm::saver {

namespace {

using C = SetupControl;
using K = ControlKind;

constexpr platform::Rect At(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

constexpr platform::Rect kWholePage{};  // pages fill the page control

constexpr std::array kLayout{
    ControlLayout{C::PageControl1, "PageControl1", K::kPageControl, C::Setup, At(0, 0, 441, 321),
                  ""},

    ControlLayout{C::TabScreen, "TabScreen", K::kPage, C::PageControl1, kWholePage, "Screen"},
    ControlLayout{C::Panel1, "Panel1", K::kPanel, C::TabScreen, At(8, 8, 108, 108), ""},
    ControlLayout{C::imgMonitor, "imgMonitor", K::kPicture, C::Panel1, At(1, 1, 105, 105), ""},
    ControlLayout{C::Label1, "Label1", K::kLabel, C::TabScreen, At(16, 120, 113, 25),
                  "Preview Window"},
    ControlLayout{C::chkStretchImagesToFit, "chkStretchImagesToFit", K::kCheckBox, C::TabScreen,
                  At(144, 0, 17, 33), ""},
    ControlLayout{C::Label6, "Label6", K::kLabel, C::TabScreen, At(160, 8, 273, 33),
                  "Scale the images so they fill the screen", kWraps},
    ControlLayout{C::chkRandomImagePosition, "chkRandomImagePosition", K::kCheckBox, C::TabScreen,
                  At(144, 40, 17, 33), ""},
    ControlLayout{C::Label9, "Label9", K::kLabel, C::TabScreen, At(160, 48, 265, 49),
                  "Place images in random positions", kWraps},
    ControlLayout{C::chkShowFlag, "chkShowFlag", K::kCheckBox, C::TabScreen, At(144, 88, 17, 33),
                  ""},
    ControlLayout{C::Label11, "Label11", K::kLabel, C::TabScreen, At(160, 96, 265, 41),
                  "Show the U.S.A. flag ", kWraps},
    ControlLayout{C::lblLowResWarning, "lblLowResWarning", K::kLabel, C::TabScreen,
                  At(144, 136, 281, 73), "", kWraps},
    ControlLayout{C::Label7, "Label7", K::kLabel, C::TabScreen, At(8, 224, 416, 57),
                  "Check or uncheck how you would like the screensaver to display. Look at the "
                  "preview window to see how your options will change the screensaver's display.",
                  kWraps},

    ControlLayout{C::TabTransitions, "TabTransitions", K::kPage, C::PageControl1, kWholePage,
                  "Transitions"},
    ControlLayout{C::Label12, "Label12", K::kLabel, C::TabTransitions, At(8, 8, 409, 25),
                  "Transition Effects (Check to Enable)"},
    ControlLayout{C::chklistTransEffects, "chklistTransEffects", K::kCheckList, C::TabTransitions,
                  At(8, 40, 409, 201), "", 0, 15},
    ControlLayout{C::spinWaitBetweenFrames, "spinWaitBetweenFrames", K::kSpinBox, C::TabTransitions,
                  At(8, 256, 73, 24), ""},
    ControlLayout{C::Label10, "Label10", K::kLabel, C::TabTransitions, At(88, 256, 329, 25),
                  "Seconds to wait between frames (2-60)"},

    ControlLayout{C::TabMusic, "TabMusic", K::kPage, C::PageControl1, kWholePage, "Music"},
    ControlLayout{C::chkPlayMusic, "chkPlayMusic", K::kCheckBox, C::TabMusic, At(8, 16, 169, 17),
                  "Check here to play music."},
    ControlLayout{C::Label3, "Label3", K::kLabel, C::TabMusic, At(32, 40, 384, 45),
                  "If you want to play your own MIDI music files, from what directory should I "
                  "find them? If MIDI files can't be found in your chosen directory, the "
                  "screensaver will play its internal MIDI files.",
                  kWraps | kHeightFollowsText},
    ControlLayout{C::DriveComboBox1, "DriveComboBox1", K::kDriveList, C::TabMusic,
                  At(32, 112, 385, 21), ""},
    ControlLayout{C::DirectoryListBox1, "DirectoryListBox1", K::kFolderList, C::TabMusic,
                  At(32, 136, 385, 145), "", 0, 16},

    ControlLayout{C::TabAbout, "TabAbout", K::kPage, C::PageControl1, kWholePage, "About"},
    ControlLayout{C::Image1, "Image1", K::kPicture, C::TabAbout, At(8, 16, 32, 32), "", 0, 0,
                  "ABOUTICON"},
    ControlLayout{C::label22, "label22", K::kLabel, C::TabAbout, At(48, 16, 377, 73), "", kWraps},
    ControlLayout{C::label23, "label23", K::kLabel, C::TabAbout, At(8, 96, 417, 73), "", kWraps},
    ControlLayout{C::label24, "label24", K::kLabel, C::TabAbout, At(8, 176, 417, 73), "", kWraps},
    ControlLayout{C::Label14, "Label14", K::kLink, C::TabAbout, At(8, 256, 417, 33),
                  "Click here for the screensaver's webpage (Requires Net Connection)",
                  kWraps | kCentred},

    ControlLayout{C::TabServices, "TabServices", K::kPage, C::PageControl1, kWholePage, "Services"},
    ControlLayout{C::Image2, "Image2", K::kPicture, C::TabServices, At(8, 8, 65, 65), "", 0, 0,
                  "SERVICE1"},
    ControlLayout{C::Label15, "Label15", K::kLabel, C::TabServices, At(88, 8, 337, 57),
                  "Need stock photography for your website, presentations, or publications? Let "
                  "Talvence help with our growing selection of high-quality images.",
                  kWraps},
    ControlLayout{C::Label18, "Label18", K::kLink, C::TabServices, At(88, 80, 337, 15), ""},
    ControlLayout{C::Image3, "Image3", K::kPicture, C::TabServices, At(8, 108, 65, 65), "", 0, 0,
                  "SERVICE2"},
    ControlLayout{C::Label16, "Label16", K::kLabel, C::TabServices, At(88, 108, 337, 61),
                  "Every photograph in this screensaver was taken by Elin Talvence. Businesses "
                  "looking for commissioned photographs are welcome to contact her through the "
                  "photography page.",
                  kWraps},
    ControlLayout{C::Label19, "Label19", K::kLink, C::TabServices, At(88, 176, 337, 15), ""},
    ControlLayout{C::Image4, "Image4", K::kPicture, C::TabServices, At(8, 208, 65, 65), "", 0, 0,
                  "SERVICE3"},
    ControlLayout{C::Label17, "Label17", K::kLabel, C::TabServices, At(88, 208, 337, 57),
                  "What a great way to promote your business! Custom screensavers from Talvence "
                  "are extremely inexpensive yet amazing effective for marketing!",
                  kWraps},
    ControlLayout{C::Label20, "Label20", K::kLink, C::TabServices, At(88, 272, 329, 15), ""},

    ControlLayout{C::TabPictures, "TabPictures", K::kPage, C::PageControl1, kWholePage, "Pictures"},
    ControlLayout{C::Label26, "Label26", K::kLabel, C::TabPictures, At(8, 16, 409, 15),
                  "Check the pictures that you would like to display.", kCentred},
    ControlLayout{C::lblScreensaverContains, "lblScreensaverContains", K::kLabel, C::TabPictures,
                  At(8, 32, 409, 15), "", kCentred},
    ControlLayout{C::imgPreview1, "imgPreview1", K::kPicture, C::TabPictures, At(56, 104, 153, 115),
                  ""},
    ControlLayout{C::imgPreview2, "imgPreview2", K::kPicture, C::TabPictures,
                  At(224, 104, 153, 115), ""},
    ControlLayout{C::chkboxImagePreview1, "chkboxImagePreview1", K::kPictureBox, C::TabPictures,
                  At(56, 248, 153, 17), "Picture 1", kStartsChecked},
    ControlLayout{C::chkboxImagePreview2, "chkboxImagePreview2", K::kPictureBox, C::TabPictures,
                  At(224, 248, 149, 17), "Picture 2", kStartsChecked},
    ControlLayout{C::btnPreviousPicture, "btnPreviousPicture", K::kButton, C::TabPictures,
                  At(8, 152, 33, 25), "<--", kStartsDisabled},
    ControlLayout{C::btnNextPicture, "btnNextPicture", K::kButton, C::TabPictures,
                  At(392, 152, 33, 25), "-->"},
    // The user's own folder instead of the twenty: in the free band between the texts and the
    // thumbnails, so that nothing of the page moves; under the field, how many pictures the
    // folder holds.
    ControlLayout{C::chkPictureFolder, "chkPictureFolder", K::kCheckBox, C::TabPictures,
                  At(8, 49, 409, 17), "Show my own pictures from a folder"},
    ControlLayout{C::edtPictureFolder, "edtPictureFolder", K::kTextField, C::TabPictures,
                  At(32, 67, 305, 21), "", kStartsDisabled},
    ControlLayout{C::btnBrowsePictureFolder, "btnBrowsePictureFolder", K::kButton, C::TabPictures,
                  At(344, 66, 73, 23), "Browse...", kStartsDisabled},
    ControlLayout{C::lblPictureFolderCount, "lblPictureFolderCount", K::kLabel, C::TabPictures,
                  At(32, 89, 385, 15), ""},
    // A choice for the folder's pictures only, so it works while the folder does; in the free
    // band below the picture marks.
    ControlLayout{C::chkPictureCaptions, "chkPictureCaptions", K::kCheckBox, C::TabPictures,
                  At(8, 272, 409, 17), "Show the name and date of each picture", kStartsDisabled},

    ControlLayout{C::OKButton, "OKButton", K::kButton, C::Setup, At(24, 328, 75, 33), "&Ok",
                  kDefaultButton},
    ControlLayout{C::cancelbutton, "cancelbutton", K::kButton, C::Setup, At(185, 328, 75, 33),
                  "&Cancel", kCancelButton},
    ControlLayout{C::testbutton, "testbutton", K::kButton, C::Setup, At(346, 328, 75, 33), "&Test"},
};

}  // namespace

std::span<const ControlLayout> SetupLayout() {
  return kLayout;
}

const ControlLayout& LayoutOf(SetupControl id) {
  for (const ControlLayout& row : kLayout)
    if (row.id == id) return row;
  throw std::logic_error("the settings dialog has no such control");
}

}  // namespace qm::saver
