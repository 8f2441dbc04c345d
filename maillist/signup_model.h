// SignUpModel: the behaviour of the sign-up form Tfrm, written once for every frontend. The
// frontend lays the form out from SignUpLayout(), implements SignUpView, and forwards the form's
// activation, the click in the address field and the two buttons. Qt-free.
#pragma once

#include <string>
#include <string_view>

namespace qm::maillist {

// The texts of the form and its boxes (UTF-8).
inline constexpr std::string_view kPlaceholder = "Enter Your full Internet E-Mail Address Here!";
inline constexpr std::string_view kPleaseEnter =
    "Please enter in your FULL Internet e-mail address, then press the \"Subscribe\" button.";
inline constexpr std::string_view kSorry =
    "I'm sorry, but you need to enter your FULL Internet e-mail address.";
inline constexpr std::string_view kExitQuestion =
    "Exit without signing onto the mailing list. Are you sure?";

// What a frontend of the form supplies.
class SignUpView {
 public:
  virtual ~SignUpView() = default;
  virtual std::string FieldText() const = 0;
  virtual void SetFieldText(std::string_view text) = 0;
  // Puts the keyboard focus in the address field (selecting nothing).
  virtual void FocusField() = 0;
  virtual void Beep() = 0;
  // The modal "Warning" box: exclamation icon, one "OK" button, centred on the screen.
  virtual void ShowWarning(std::string_view text) = 0;
  // The modal "Confirm" box: question icon, "&Yes" and "&No", centred; true for Yes.
  virtual bool Confirm(std::string_view text) = 0;
  // Hands the address to the desktop's browser; the outcome is not examined.
  virtual void OpenWebAddress(const std::string& address) = 0;
  // Closes the form, which ends the program.
  virtual void CloseForm() = 0;
};

class SignUpModel {
 public:
  // `webHost`: the host of the subscription page, already checked (ReadWebHost).
  SignUpModel(SignUpView& view, std::string webHost);

  // The form became active: the focus goes to the address field; the placeholder stays.
  void FormActivate();
  // A mouse click in the field: the placeholder, and only the placeholder, is emptied.
  void edtEmailAddressClick();
  // Subscribe: the placeholder and a failing address get their warnings; a passing one is
  // handed to the browser and the form closes.
  void Button1Click();
  // Cancel: asks first; Yes closes the form.
  void Button2Click();

 private:
  SignUpView& view_;
  std::string webHost_;
};

}  // namespace qm::maillist
