#include "maillist/signup_model.h"

#include <utility>

#include "maillist/subscription.h"

namespace qm::maillist {

SignUpModel::SignUpModel(SignUpView& view, std::string webHost)
    : view_(view), webHost_(std::move(webHost)) {}

void SignUpModel::FormActivate() {
  view_.FocusField();
}

void SignUpModel::edtEmailAddressClick() {
  if (view_.FieldText() == kPlaceholder) view_.SetFieldText("");
}

void SignUpModel::Button1Click() {
  const std::string address = view_.FieldText();
  // The placeholder first: it would fail the check too, but it gets its own word.
  if (address == kPlaceholder) {
    view_.Beep();
    view_.ShowWarning(kPleaseEnter);
    view_.FocusField();
    view_.SetFieldText("");
    return;
  }
  if (AddressPasses(address)) {
    view_.OpenWebAddress(SubscriptionUrl(webHost_, address));
    view_.CloseForm();
    return;
  }
  view_.Beep();
  view_.ShowWarning(kSorry);
  view_.FocusField();
}

void SignUpModel::Button2Click() {
  view_.Beep();
  if (view_.Confirm(kExitQuestion)) view_.CloseForm();
}

}  // namespace qm::maillist
