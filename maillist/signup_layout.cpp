#include "maillist/signup_layout.h"

#include <array>
#include <stdexcept>

#include "maillist/signup_model.h"

namespace qm::maillist {

namespace {

using C = SignUpControl;
using K = SignUpKind;

constexpr platform::Rect At(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

constexpr platform::Pixel kNavy = 0x000080;
constexpr platform::Pixel kWhite = 0xFFFFFF;

constexpr std::array kLayout{
    SignUpRow{C::Panel2, "Panel2", K::kPanel, C::frm, At(0, 0, 161, 313), "", 0, 0, kNavy},
    SignUpRow{C::Image1, "Image1", K::kPicture, C::Panel2, At(0, 0, 161, 313), ""},
    // Panel1 overlaps Panel2's last column and runs past the form's right edge, as laid out.
    SignUpRow{C::Panel1, "Panel1", K::kPanel, C::frm, At(160, 0, 337, 313), "", 0, 0, kWhite},
    SignUpRow{C::Label1, "Label1", K::kLabel, C::Panel1, At(16, 16, 305, 81),
              "Sign onto the PLOVER e-mail list for free announcements of new screensavers!", kBold,
              12},
    SignUpRow{C::Label2, "Label2", K::kLabel, C::Panel1, At(16, 104, 305, 57),
              "This form will let you sign onto the PLOVER e-mail list. This list will provide "
              "free announcements on when new screensavers are released by Talvence. Just enter "
              "your e-mail address below and press the \"Subscribe\" button."},
    SignUpRow{C::Label3, "Label3", K::kLabel, C::Panel1, At(16, 168, 305, 105),
              "This will open a new browser window and let you know if the sign-on succeeded. "
              "Note that you should sign onto your Internet provider before continuing."},
    SignUpRow{C::edtEmailAddress, "edtEmailAddress", K::kEdit, C::Panel1, At(16, 280, 305, 21),
              kPlaceholder, 0, 0, 0, 60},
    SignUpRow{C::Button1, "Button1", K::kButton, C::frm, At(320, 320, 75, 25), "&Subscribe",
              kDefaultButton},
    SignUpRow{C::Button2, "Button2", K::kButton, C::frm, At(408, 320, 75, 25), "&Cancel",
              kCancelButton},
};

}  // namespace

std::span<const SignUpRow> SignUpLayout() {
  return kLayout;
}

const SignUpRow& LayoutOf(SignUpControl id) {
  for (const SignUpRow& row : kLayout)
    if (row.id == id) return row;
  throw std::logic_error("the sign-up form has no such control");
}

}  // namespace qm::maillist
