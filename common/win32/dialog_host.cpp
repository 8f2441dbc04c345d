/*
 * Runs a form as a modeless dialog: Create builds the window from a bare template, and DialogProc
 * keeps the host's pointer in the dialog's DWLP_USER slot from WM_INITDIALOG on. Of reads that
 * slot from the root window, which is how the panel and picture procedures reach the form's
 * colours and handlers. The classes must be registered before a form makes panels or pictures, and
 * Create must succeed before RunLoop. Close ends the loop, but the window lives on until Destroy
 * or the destructor.
 */
#include "common/win32/dialog_host.h"

#include <commctrl.h>

#include "common/win32/text_label.h"
#include "common/win32/wide_text.h"
#include "common/win32/window_class.h"

namespace qm::win32 {

namespace {

// A panel's user data: 1 when it is framed. A picture's: the surface it shows.
constexpr LONG_PTR kFramed = 1;

}  // namespace

// The derived part is destroyed by now, so Handle or BackgroundOf would be a pure virtual call.
// With the slot at 0, DialogProc returns FALSE and Of gives nullptr.
DialogHost::~DialogHost() {
  if (window_ == nullptr) return;
  // The form is gone already: the windows' last messages must not reach it.
  SetWindowLongPtrW(window_, DWLP_USER, 0);
  DestroyWindow(window_);
}

DialogHost* DialogHost::Of(HWND anyWindowOfTheForm) {
  HWND root = GetAncestor(anyWindowOfTheForm, GA_ROOT);
  return root == nullptr ? nullptr
                         : reinterpret_cast<DialogHost*>(GetWindowLongPtrW(root, DWLP_USER));
}

void DialogHost::SetFramed(HWND panel) {
  SetWindowLongPtrW(panel, GWLP_USERDATA, kFramed);
}

void DialogHost::SetPictureSurface(HWND picture, const platform::Surface* surface) {
  SetWindowLongPtrW(picture, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(surface));
  // No erase is asked for, as PictureProc fills the background itself while painting.
  InvalidateRect(picture, nullptr, FALSE);
}

void DialogHost::RegisterClasses(DWORD commonControls) {
  // Runs on each call, ahead of the check below, because a later form may name further control
  // classes.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | commonControls};
  InitCommonControlsEx(&controls);
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterWindowClass(kPanelClass, PanelProc);
  RegisterWindowClass(kPictureClass, PictureProc);
  RegisterLabelClass();
}

bool DialogHost::Create(HWND owner) {
  // The template's header alone: menu, class and title follow it as empty strings (the zeros
  // already there); the controls come from the layout in WM_INITDIALOG.
  alignas(DWORD) WORD templ[32] = {};
  // The 64 bytes hold the 18 of DLGTEMPLATE and the three empty strings after it.
  auto* header = reinterpret_cast<DLGTEMPLATE*>(templ);
  header->style = frame_.style;
  header->dwExtendedStyle = frame_.exStyle;
  header->cx = 100;
  header->cy = 100;
  done_ = false;
  // WM_INITDIALOG arrives inside this call, so Initialise has already run when it returns.
  window_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), header, owner, DialogProc,
                                       reinterpret_cast<LPARAM>(this));
  return window_ != nullptr;
}

std::optional<int> DialogHost::RunLoop(const std::function<bool(const MSG&)>& intercept) {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  while (!done_) {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // A failed GetMessageW returns -1 and ends the loop with nullopt, just as Close does.
    if (got == -1) break;
    if (got == 0) return static_cast<int>(msg.wParam);
    if (intercept && intercept(msg)) continue;
    // When this returns true the message has been dispatched already; doing it again would handle
    // it twice.
    if (!IsDialogMessageW(window_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return std::nullopt;
}

void DialogHost::Close() {
  // The loop looks at done_ only between messages, so without the posted one it could stay blocked
  // in GetMessageW.
  done_ = true;
  ShowWindow(window_, SW_HIDE);
  PostMessageW(window_, WM_NULL, 0, 0);  // wakes the loop
}

void DialogHost::Destroy() {
  // The slot stays set here, unlike in the destructor, so the form still receives its windows'
  // last messages, with window_ valid until they are through.
  if (window_ != nullptr) DestroyWindow(window_);
  window_ = nullptr;
}

INT_PTR CALLBACK DialogHost::DialogProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<DialogHost*>(l);
    // The slot and window_ are set before Initialise, so that messages from the controls it makes
    // already find the host.
    SetWindowLongPtrW(window, DWLP_USER, l);
    self->window_ = window;
    // The client area of the layout at the monitor's scale, centred on the screen.
    self->frame_.PlaceCentred(window, self->dpi_);
    SetWindowTextW(window, Widen(self->caption_).c_str());
    self->Initialise();
    return FALSE;  // the form sets the focus
  }
  auto* self = reinterpret_cast<DialogHost*>(GetWindowLongPtrW(window, DWLP_USER));
  // Messages sent before WM_INITDIALOG, or after the destructor has cleared the slot, get the
  // default handling.
  if (self == nullptr) return FALSE;
  if (message == kGetDpiScaledSizeMessage || message == WM_DPICHANGED) {
    return self->frame_.OnDpiMessage(window, message, w, l, self->dpi_, [self] { self->LayOut(); });
  }
  return self->Handle(message, w, l);
}

LRESULT CALLBACK DialogHost::PanelProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  DialogHost* self = Of(window);
  switch (message) {
    case WM_ERASEBKGND: {
      if (self == nullptr) break;
      RECT r;
      GetClientRect(window, &r);
      FillRect(reinterpret_cast<HDC>(w), &r, self->BackgroundOf(window));
      // The edge is drawn after the fill, which would otherwise cover it.
      if (GetWindowLongPtrW(window, GWLP_USERDATA) == kFramed) {
        DrawEdge(reinterpret_cast<HDC>(w), &r, BDR_SUNKENOUTER, BF_RECT);
      }
      return 1;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_VSCROLL:
      if (self == nullptr) break;
      // Controls notify their parent, the panel. The dialog's answer is handed back to them, such
      // as the brush for a WM_CTLCOLOR message.
      return SendMessageW(self->window_, message, w, l);
    case WM_SETCURSOR:
      if (self != nullptr && self->SetCursorOver(reinterpret_cast<HWND>(w))) return TRUE;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

LRESULT CALLBACK DialogHost::PictureProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  // Claims the erase as done; WM_PAINT fills the whole client area.
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefWindowProcW(window, message, w, l);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT r;
  GetClientRect(window, &r);
  DialogHost* self = Of(window);
  const auto* surface =
      reinterpret_cast<const platform::Surface*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Without a host nothing is drawn, yet BeginPaint and EndPaint still run: they validate the
  // window, or WM_PAINT would keep coming.
  if (self != nullptr) {
    FillRect(dc, &r, self->BackgroundOf(GetParent(window)));
    if (surface != nullptr) DrawSurfaceAt(dc, *surface, self->dpi_);
  }
  EndPaint(window, &paint);
  return 0;
}

}  // namespace qm::win32
