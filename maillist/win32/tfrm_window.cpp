// The form is a dialog of the Win32 forms' host (Enter for Subscribe, Escape for Cancel). Its
// controls stand at the layout's places times the monitor's scale.
#include "maillist/win32/tfrm_window.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <map>
#include <memory>

#include "common/win32/dialog_host.h"
#include "common/win32/dpi.h"
#include "common/win32/text_label.h"
#include "common/win32/wide_text.h"
#include "maillist/signup_layout.h"
#include "maillist/signup_model.h"
#include "platform/bmp.h"
#include "platform/resources.h"

namespace qm::maillist {

namespace {

using C = SignUpControl;
using K = SignUpKind;
using qm::win32::Scaled;
using qm::win32::Widen;

constexpr DWORD kFormStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
constexpr qm::win32::FormFrame kFrame{kSignUpWindow.width, kSignUpWindow.height, kFormStyle,
                                      kFormExStyle};

COLORREF ToColorRef(platform::Pixel p) {
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The points of the layout at the form's pixels per inch.
int PixelsOfPoints(int points, int dpi) {
  return MulDiv(points, dpi, 72);
}

platform::Surface Artwork() {
  platform::Surface art;
  if (const platform::Resource* r = platform::FindResource(kArtworkResource, "BMP")) {
    try {
      platform::DecodeBmp(r->bytes, art);
    } catch (const platform::BmpError&) {
      art = {};  // the panel's navy shows instead
    }
  }
  return art;
}

class SignUpWindow final : public SignUpView, public qm::win32::DialogHost {
 public:
  explicit SignUpWindow(std::string webHost)
      : DialogHost(kFrame, kSignUpWindow.caption), model_(*this, std::move(webHost)) {}
  ~SignUpWindow() override;
  void Run();

 private:
  static LRESULT CALLBACK FieldSubclass(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                        DWORD_PTR self);

  // DialogHost
  void Initialise() override;
  void LayOut() override;
  INT_PTR Handle(UINT message, WPARAM w, LPARAM l) override;
  HBRUSH BackgroundOf(HWND panel) override { return panelBrushes_[panel]; }

  void CreateControls();

  // SignUpView
  std::string FieldText() const override;
  void SetFieldText(std::string_view text) override;
  void FocusField() override;
  void Beep() override;
  void ShowWarning(std::string_view text) override;
  bool Confirm(std::string_view text) override;
  void OpenWebAddress(const std::string& address) override;
  void CloseForm() override;

  SignUpModel model_;
  std::map<C, HWND> controls_;
  HWND field_ = nullptr;
  HFONT font_ = nullptr;
  std::map<C, HFONT> ownFonts_;
  std::map<HWND, HBRUSH> panelBrushes_;  // a panel, and the labels on it, by their handles
  std::map<HWND, HWND> panelOf_;
  platform::Surface artwork_;
};

// A click in the address field: released over it with the left button.
LRESULT CALLBACK SignUpWindow::FieldSubclass(HWND window, UINT message, WPARAM w, LPARAM l,
                                             UINT_PTR, DWORD_PTR self) {
  const LRESULT result = DefSubclassProc(window, message, w, l);
  if (message == WM_LBUTTONUP) {
    RECT r;
    GetClientRect(window, &r);
    const POINT at{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
    if (PtInRect(&r, at)) reinterpret_cast<SignUpWindow*>(self)->model_.edtEmailAddressClick();
  }
  return result;
}

SignUpWindow::~SignUpWindow() {
  Destroy();
  if (font_ != nullptr) DeleteObject(font_);
  for (const auto& [id, font] : ownFonts_) DeleteObject(font);
  for (const auto& [panel, brush] : panelBrushes_) DeleteObject(brush);
}

void SignUpWindow::Run() {
  RegisterClasses();
  if (!Create(nullptr)) return;
  RunLoop();
  Destroy();
}

void SignUpWindow::Initialise() {
  artwork_ = Artwork();
  CreateControls();
  LayOut();
}

// Every control at the form's scale: its place and size, its font made for the form's dpi. The
// fonts of the last scale go once no control holds them.
void SignUpWindow::LayOut() {
  HFONT oldFont = font_;
  const std::map<C, HFONT> oldFonts = std::move(ownFonts_);
  ownFonts_.clear();
  const std::wstring family = Widen(kSignUpWindow.fontFamily);
  font_ = qm::win32::CreateUiFont(family, PixelsOfPoints(kSignUpWindow.fontPoints, dpi_));
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  for (const SignUpRow& row : SignUpLayout()) {
    const auto it = controls_.find(row.id);
    if (it == controls_.end()) continue;
    HFONT font = font_;
    if (row.pointSize != 0 || (row.flags & kBold) != 0) {
      const int points = row.pointSize != 0 ? row.pointSize : kSignUpWindow.fontPoints;
      font = qm::win32::CreateUiFont(family, PixelsOfPoints(points, dpi_),
                                     (row.flags & kBold) != 0 ? FW_BOLD : FW_NORMAL);
      ownFonts_[row.id] = font;
    }
    SendMessageW(it->second, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const RECT r = qm::win32::ScaledRect(row.place, dpi_);
    MoveWindow(it->second, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
  }
  if (oldFont != nullptr) DeleteObject(oldFont);
  for (const auto& [id, font] : oldFonts) DeleteObject(font);
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Made in the places of 96 dpi; LayOut puts them where the form's scale wants them.
void SignUpWindow::CreateControls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const SignUpRow& row : SignUpLayout()) {
    HWND parent = row.parent == C::frm ? window_ : controls_.at(row.parent);
    const std::wstring text = Widen(row.text);
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(SignUpControlId(row.id)));
    const wchar_t* cls = nullptr;
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    switch (row.kind) {
      case K::kPanel:
        cls = qm::win32::kPanelClass;
        style |= WS_CLIPCHILDREN;
        exStyle = WS_EX_CONTROLPARENT;
        break;
      case K::kPicture:
        cls = qm::win32::kPictureClass;
        break;
      case K::kLabel:
        cls = qm::win32::kLabelClass;
        style |= SS_LEFT | SS_NOPREFIX;
        break;
      case K::kEdit:
        cls = WC_EDITW;
        style |= ES_AUTOHSCROLL | WS_TABSTOP;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case K::kButton:
        cls = WC_BUTTONW;
        style |=
            WS_TABSTOP | ((row.flags & kDefaultButton) != 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
    }
    HWND control =
        CreateWindowExW(exStyle, cls, text.c_str(), style, row.place.Left, row.place.Top,
                        row.place.Width(), row.place.Height(), parent, id, instance, nullptr);
    controls_[row.id] = control;
    if (row.kind == K::kPanel) panelBrushes_[control] = CreateSolidBrush(ToColorRef(row.colour));
    if (row.kind == K::kPicture) SetPictureSurface(control, &artwork_);
    if (row.parent != C::frm) panelOf_[control] = parent;
    if (row.kind == K::kEdit) {
      field_ = control;
      SendMessageW(control, EM_SETLIMITTEXT, static_cast<WPARAM>(row.maxLength), 0);
      SetWindowSubclass(control, FieldSubclass, 1, reinterpret_cast<DWORD_PTR>(this));
    }
  }
}

INT_PTR SignUpWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_ACTIVATE:
      // After the dialog manager has put back the focus it remembers.
      if (LOWORD(w) != WA_INACTIVE) PostMessageW(window_, qm::win32::kActivateMessage, 0, 0);
      return FALSE;
    case qm::win32::kActivateMessage:
      if (!Done() && GetActiveWindow() == window_) model_.FormActivate();
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(w) == BN_CLICKED) {
        if (LOWORD(w) == IDOK) model_.Button1Click();
        if (LOWORD(w) == IDCANCEL) model_.Button2Click();
      }
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      const auto it = panelOf_.find(reinterpret_cast<HWND>(l));
      if (it == panelOf_.end()) return FALSE;
      auto dc = reinterpret_cast<HDC>(w);
      SetTextColor(dc, RGB(0, 0, 0));
      LOGBRUSH brush{};
      GetObjectW(panelBrushes_[it->second], sizeof brush, &brush);
      SetBkColor(dc, brush.lbColor);
      return reinterpret_cast<INT_PTR>(panelBrushes_[it->second]);
    }
    case WM_CLOSE:  // the title bar's icon or the system menu: ends without asking
      CloseForm();
      return TRUE;
    default:
      return FALSE;
  }
}

// --- SignUpView ---------------------------------------------------------------------------------

std::string SignUpWindow::FieldText() const {
  return qm::win32::WindowText(field_);
}

void SignUpWindow::SetFieldText(std::string_view text) {
  SetWindowTextW(field_, Widen(text).c_str());
}

void SignUpWindow::FocusField() {
  SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field_), TRUE);
  // The caret after the text, nothing selected.
  const auto end = static_cast<WPARAM>(GetWindowTextLengthW(field_));
  SendMessageW(field_, EM_SETSEL, end, static_cast<LPARAM>(end));
}

void SignUpWindow::Beep() {
  MessageBeep(MB_OK);
}

void SignUpWindow::ShowWarning(std::string_view text) {
  MessageBoxW(window_, Widen(text).c_str(), L"Warning", MB_OK | MB_ICONEXCLAMATION);
}

bool SignUpWindow::Confirm(std::string_view text) {
  return MessageBoxW(window_, Widen(text).c_str(), L"Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void SignUpWindow::OpenWebAddress(const std::string& address) {
  ShellExecuteA(window_, "open", address.c_str(), nullptr, nullptr, SW_SHOW);
}

void SignUpWindow::CloseForm() {
  Close();
}

}  // namespace

int SignUpControlId(SignUpControl control) {
  if (control == C::Button1) return IDOK;
  if (control == C::Button2) return IDCANCEL;
  return 1000 + static_cast<int>(control);
}

void RunSignUpForm(std::string webHost) {
  SignUpWindow form(std::move(webHost));
  form.Run();
}

}  // namespace qm::maillist
