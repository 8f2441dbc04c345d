// What a frontend of the settings dialog supplies to SetupModel: the dialog's controls as the
// model sees them. The frontend lays the controls out from SetupLayout(), shows what the model
// sets, and forwards the user's events to the model (SetupModel::Clicked and friends).
//
// None of these calls runs a handler of the model: a state set here is set, nothing more. Where
// a state set from the dialog's own code must run the control's handler, the model runs it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/surface.h"
#include "saver/setup/setup_layout.h"
#include "saver/setup/theme_colour.h"
#include "saver/slideshow/screen_size.h"

namespace qm::saver {

class SetupView {
 public:
  virtual ~SetupView() = default;

  // A check box or picture box: the state it shows now (the user's click has toggled it by the
  // time its event reaches the model), and setting it.
  virtual bool IsChecked(SetupControl box) const = 0;
  virtual void SetChecked(SetupControl box, bool checked) = 0;

  virtual void SetEnabled(SetupControl control, bool enabled) = 0;

  // The text of a label, link, check box or text field, the caption of a button, or the window's
  // caption (Setup). UTF-8.
  virtual void SetText(SetupControl control, std::string_view text) = 0;

  // What a text field holds now, as the user left it. UTF-8.
  virtual std::string FieldText(SetupControl field) const = 0;

  // The picture a kPicture control shows, pixel for pixel at the normal scale.
  virtual void SetPicture(SetupControl picture, const platform::Surface& pixels) = 0;

  // The effects list: entry `index` from 0.
  virtual bool IsEffectChecked(int index) const = 0;
  virtual void SetEffectChecked(int index, bool checked) = 0;

  // The seconds box.
  virtual int SpinValue() const = 0;
  virtual void SetSpinValue(int value) = 0;

  // The folder list: its current folder, a full path as the list gives it; moving it to `path`
  // returns false, and leaves the list where it is, when `path` is no folder.
  virtual std::string FolderListDirectory() const = 0;
  virtual bool SetFolderListDirectory(const std::string& path) = 0;

  // The system's dialog for choosing a folder, modal, titled `caption`, opened at `start` (a
  // folder that exists, or empty for the system's choice): the folder chosen, a full path, or
  // nullopt when the user cancelled.
  virtual std::optional<std::string> ChooseFolder(std::string_view caption,
                                                  const std::string& start) = 0;

  // The screen the dialog is on.
  virtual ScreenSize Screen() const = 0;

  // The background of the dialog and of its pages.
  virtual void SetColour(DialogColour colour) = 0;

  // The application's standard error box (modal, centred on the screen): the error's text.
  virtual void ShowErrorBox(std::string_view text) = 0;

  // A question box (modal, centred on the screen, caption "Quillmoor") with the buttons Yes and
  // No, No the default: true when the user answered Yes.
  virtual bool AskYesNo(std::string_view text) = 0;

  // Hands a web address to the desktop's browser; the outcome is not examined.
  virtual void OpenWebAddress(const std::string& address) = 0;

  // Shows the slideshow window modally, in test mode, and returns when it has closed.
  virtual void RunTestShow() = 0;

  // Gives the keyboard focus back to the dialog.
  virtual void TakeFocus() = 0;

  // Closes the dialog window, which ends the program. The frontend calls
  // SetupModel::FormClose on this and on every other way its window closes.
  virtual void CloseDialog() = 0;
};

}  // namespace qm::saver
