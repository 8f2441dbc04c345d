// The form is a modeless dialog box with its own message loop, so that the dialog manager gives
// it the keyboard of a dialog (Tab, Enter for Subscribe, Escape for Cancel, mnemonics). Its
// controls stand at the layout's places times the monitor's scale.
#include "maillist/win32/tfrm_window.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <map>
#include <memory>

#include "common/win32/dpi.h"
#include "common/win32/text_label.h"
#include "common/win32/wide_text.h"
#include "common/win32/window_class.h"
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

constexpr const wchar_t* kPanelClass = L"QuillmoorSignUpPanel";
constexpr const wchar_t* kPictureClass = L"QuillmoorSignUpPicture";
constexpr UINT kActivateMessage = WM_APP + 1;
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

class SignUpWindow final : public SignUpView {
 public:
  explicit SignUpWindow(std::string webHost) : model_(*this, std::move(webHost)) {}
  ~SignUpWindow() override;
  void Run();

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK FieldSubclass(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                        DWORD_PTR self);
  static void RegisterClasses();
  static SignUpWindow* Of(HWND anyWindowOfTheForm);

  INT_PTR Handle(UINT message, WPARAM w, LPARAM l);
  void Initialise();
  void CreateControls();
  void LayOut();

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
  HWND window_ = nullptr;
  int dpi_ = qm::win32::kBaseDpi;
  std::map<C, HWND> controls_;
  HWND field_ = nullptr;
  HFONT font_ = nullptr;
  std::map<C, HFONT> ownFonts_;
  std::map<HWND, HBRUSH> panelBrushes_;  // a panel, and the labels on it, by their handles
  std::map<HWND, HWND> panelOf_;
  platform::Surface artwork_;
  bool done_ = false;
};

void SignUpWindow::RegisterClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  qm::win32::RegisterWindowClass(kPanelClass, PanelProc);
  qm::win32::RegisterWindowClass(kPictureClass, PictureProc);
  qm::win32::RegisterLabelClass();
}

SignUpWindow* SignUpWindow::Of(HWND anyWindowOfTheForm) {
  HWND root = GetAncestor(anyWindowOfTheForm, GA_ROOT);
  return root == nullptr ? nullptr
                         : reinterpret_cast<SignUpWindow*>(GetWindowLongPtrW(root, DWLP_USER));
}

// A panel fills with its colour and passes its controls' notifications on to the form.
LRESULT CALLBACK SignUpWindow::PanelProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  SignUpWindow* self = Of(window);
  switch (message) {
    case WM_ERASEBKGND: {
      if (self == nullptr) break;
      RECT r;
      GetClientRect(window, &r);
      FillRect(reinterpret_cast<HDC>(w), &r, self->panelBrushes_[window]);
      return 1;
    }
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      if (self == nullptr) break;
      return SendMessageW(self->window_, message, w, l);
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

LRESULT CALLBACK SignUpWindow::PictureProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefWindowProcW(window, message, w, l);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT r;
  GetClientRect(window, &r);
  SignUpWindow* self = Of(window);
  if (self != nullptr) {
    HWND panel = GetParent(window);
    FillRect(dc, &r, self->panelBrushes_[panel]);
    qm::win32::DrawSurfaceAt(dc, self->artwork_, self->dpi_);
  }
  EndPaint(window, &paint);
  return 0;
}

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
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
  for (const auto& [id, font] : ownFonts_) DeleteObject(font);
  for (const auto& [panel, brush] : panelBrushes_) DeleteObject(brush);
}

void SignUpWindow::Run() {
  RegisterClasses();
  alignas(DWORD) WORD templ[32] = {};
  auto* header = reinterpret_cast<DLGTEMPLATE*>(templ);
  header->style = kFormStyle;
  header->dwExtendedStyle = kFormExStyle;
  header->cx = 100;
  header->cy = 100;
  window_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), header, nullptr, DialogProc,
                                       reinterpret_cast<LPARAM>(this));
  if (window_ == nullptr) return;
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  while (!done_) {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) break;
    if (!IsDialogMessageW(window_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  DestroyWindow(window_);
  window_ = nullptr;
}

INT_PTR CALLBACK SignUpWindow::DialogProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<SignUpWindow*>(l);
    SetWindowLongPtrW(window, DWLP_USER, l);
    self->window_ = window;
    self->Initialise();
    return FALSE;
  }
  auto* self = reinterpret_cast<SignUpWindow*>(GetWindowLongPtrW(window, DWLP_USER));
  return self == nullptr ? FALSE : self->Handle(message, w, l);
}

void SignUpWindow::Initialise() {
  // The client area of the layout at the monitor's scale, centred on the screen.
  kFrame.PlaceCentred(window_, dpi_);
  SetWindowTextW(window_, Widen(kSignUpWindow.caption).c_str());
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
        cls = kPanelClass;
        style |= WS_CLIPCHILDREN;
        exStyle = WS_EX_CONTROLPARENT;
        break;
      case K::kPicture:
        cls = kPictureClass;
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
      if (LOWORD(w) != WA_INACTIVE) PostMessageW(window_, kActivateMessage, 0, 0);
      return FALSE;
    case kActivateMessage:
      if (!done_ && GetActiveWindow() == window_) model_.FormActivate();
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
    case qm::win32::kGetDpiScaledSizeMessage:
    case WM_DPICHANGED:
      return kFrame.OnDpiMessage(window_, message, w, l, dpi_, [this] { LayOut(); });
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
  done_ = true;
  ShowWindow(window_, SW_HIDE);
  PostMessageW(window_, WM_NULL, 0, 0);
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
