// The sign-up form Tfrm as data: every control with its kind, parent, place, text, colour and
// font, in tab order. Each frontend (Qt today, Win32 later) creates its controls from this table,
// so the numbers exist once.
//
// Places are in pixels at the desktop's normal scale (96 dpi); a frontend on a scaled desktop
// multiplies them all by the same factor.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/surface.h"

namespace qm::maillist {

enum class SignUpControl : std::uint8_t {
  frm,  // the form itself
  Panel2,
  Image1,
  Panel1,
  Label1,
  Label2,
  Label3,
  edtEmailAddress,
  Button1,
  Button2,
};

enum class SignUpKind : std::uint8_t {
  kPanel,    // a filled rectangle holding other controls
  kPicture,  // the artwork (resource "SIGNUPART", type "BMP")
  kLabel,    // static text, wrapping at the control's width
  kEdit,     // one line of text
  kButton,
};

enum SignUpFlag : std::uint8_t {
  kDefaultButton = 1 << 0,  // Enter presses it
  kCancelButton = 1 << 1,   // Escape presses it
  kBold = 1 << 2,
};

struct SignUpRow {
  SignUpControl id;
  std::string_view name;
  SignUpKind kind;
  SignUpControl parent;  // frm or a panel
  platform::Rect place;  // left, top, right, bottom within the parent
  std::string_view text;
  std::uint8_t flags = 0;
  int pointSize = 0;           // of the text, when not the form's
  platform::Pixel colour = 0;  // of a panel
  int maxLength = 0;           // of an edit field
};

struct SignUpWindowLayout {
  int width;
  int height;
  std::string_view caption;
  std::string_view fontFamily;
  int fontPoints;
};
inline constexpr SignUpWindowLayout kSignUpWindow{493, 356, "Sign Onto the Mailing List",
                                                  "MS Sans Serif", 8};

inline constexpr std::string_view kArtworkResource = "SIGNUPART";

// Every control in tab order.
std::span<const SignUpRow> SignUpLayout();
const SignUpRow& LayoutOf(SignUpControl id);

}  // namespace qm::maillist
