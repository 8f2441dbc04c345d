// The Win32 forms' host: a modeless dialog box of an empty template with a loop of its own, so
// that the dialog manager gives the form the keyboard of a dialog (Tab, Enter for the default
// button, Escape for Cancel, mnemonics) while the form makes its controls from its layout table.
//
// The host also owns the two window classes the forms draw with: panels (and pages), which fill
// with the form's colour behind them and pass their controls' notifications on to the dialog,
// so that the form handles them all in one place; and pictures, which show a surface from their
// top left corner at the form's scale on the colour of their panel.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string_view>

#include "common/win32/dpi.h"
#include "platform/surface.h"

namespace qm::win32 {

inline constexpr const wchar_t* kPanelClass = L"QuillmoorPanel";
inline constexpr const wchar_t* kPictureClass = L"QuillmoorPicture";
// A form's own message, posted to run its activation once the dialog manager has settled the
// focus.
inline constexpr UINT kActivateMessage = WM_APP + 1;

class DialogHost {
 public:
  DialogHost(const DialogHost&) = delete;
  DialogHost& operator=(const DialogHost&) = delete;

  // The host of any window of the form (its dialog, a panel, a control), or nullptr.
  static DialogHost* Of(HWND anyWindowOfTheForm);

  // A panel drawn with a sunken frame inside its edge.
  static void SetFramed(HWND panel);
  // What a picture window shows; the surface must outlive the window (nullptr: nothing).
  static void SetPictureSurface(HWND picture, const platform::Surface* surface);

 protected:
  DialogHost(const FormFrame& frame, std::string_view caption) : frame_(frame), caption_(caption) {}
  virtual ~DialogHost();

  // The common controls of `commonControls` (ICC_... beyond ICC_STANDARD_CLASSES), the label,
  // panel and picture classes, each once per process.
  static void RegisterClasses(DWORD commonControls = 0);

  // Makes the dialog, owned by `owner` (nullptr: none). WM_INITDIALOG centres it at its
  // monitor's scale, gives it its caption and calls Initialise. False when it cannot be made.
  bool Create(HWND owner);
  // Shows the dialog and runs its loop until Close. `intercept` sees each message first and
  // takes it when it returns true. Returns the exit code of a WM_QUIT that ended the loop first.
  std::optional<int> RunLoop(const std::function<bool(const MSG&)>& intercept = {});
  // Ends the loop: the dialog hides at once and goes with Destroy.
  void Close();
  void Destroy();
  bool Done() const { return done_; }

  // After the window is placed: the form's controls.
  virtual void Initialise() = 0;
  // Every control at the scale dpi_, again after each change of monitor scale.
  virtual void LayOut() = 0;
  // The dialog procedure's part of the form (the scale's messages are the host's).
  virtual INT_PTR Handle(UINT message, WPARAM w, LPARAM l) = 0;
  // The colour a panel (or a picture on it, by its panel) fills with.
  virtual HBRUSH BackgroundOf(HWND panel) = 0;
  // Sets the cursor over `control` and returns true, or leaves it to the system.
  virtual bool SetCursorOver(HWND /*control*/) { return false; }

  HWND window_ = nullptr;
  int dpi_ = kBaseDpi;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM w, LPARAM l);

  FormFrame frame_;
  std::string_view caption_;
  bool done_ = false;
};

}  // namespace qm::win32
