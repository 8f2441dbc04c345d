// TSetup on Win32: a dialog of the Win32 forms' host (Enter for OK, Escape for Cancel), modal to
// its owner, its controls made from the layout table at its positions times the monitor's scale.
#include "saver/setup/win32/setup_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <uxtheme.h>
#include <vssym32.h>
#include <windowsx.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/win32/dialog_host.h"
#include "common/win32/dpi.h"
#include "common/win32/text_label.h"
#include "common/win32/wide_text.h"
#include "platform/random.h"
#include "platform/windows/dib.h"
#include "saver/settings/settings.h"
#include "saver/setup/setup_layout.h"
#include "saver/setup/setup_model.h"
#include "saver/setup/setup_view.h"
#include "saver/setup/stored_pictures.h"
#include "saver/setup/transitions_rules.h"
#include "saver/setup/win32/folder_lists.h"

namespace qm::saver {

namespace {

using C = SetupControl;
using K = ControlKind;
using qm::win32::Scaled;
using qm::win32::Widen;

constexpr UINT_PTR kPreviewTimer = 1;
constexpr UINT kPreviewInterval = 500;
// Pixels at 96 dpi of what the layout table leaves to the controls.
constexpr int kCheckMarkWidth = 16;  // the check mark's column in the effects list
constexpr int kCheckMarkSize = 13;
constexpr int kSpinArrowsWidth = 16;  // the spin box's arrows, at its right end
constexpr int kDropDownHeight = 200;  // the drive list's drop-down
constexpr int kTabPaddingX = 6;       // around the tabs' captions, as the tab control's own
constexpr int kTabPaddingY = 3;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_CLIPCHILDREN;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr qm::win32::FormFrame kFrame{kSetupWindow.width, kSetupWindow.height, kDialogStyle,
                                      kDialogExStyle};

// A drop-down list is as high as its selection field makes it: the field is sized so that the
// closed list is `height` high. Its field's height and the list's do not differ by the same
// frame on every system, so the first guess is measured and mended once.
void FitClosedHeight(HWND dropDown, int height) {
  auto closedHeight = [dropDown] {
    RECT closed;
    GetWindowRect(dropDown, &closed);
    return static_cast<int>(closed.bottom - closed.top);
  };
  constexpr auto kField = static_cast<WPARAM>(-1);
  int field = static_cast<int>(SendMessageW(dropDown, CB_GETITEMHEIGHT, kField, 0)) + height -
              closedHeight();
  for (int attempt = 0; attempt < 2 && closedHeight() != height; ++attempt) {
    SendMessageW(dropDown, CB_SETITEMHEIGHT, kField, field);
    field += height - closedHeight();
  }
}

// The visual style's parts drawn for `dpi` (OpenThemeDataForDpi, Windows 10 and later); before,
// at the system's.
HTHEME OpenThemeAt(HWND window, const wchar_t* classes, int dpi) {
  using ForDpi = HTHEME(WINAPI*)(HWND, LPCWSTR, UINT);
  static const auto forDpi = [] {
    HMODULE uxtheme = GetModuleHandleW(L"uxtheme.dll");
    // GetProcAddress gives every entry point the same type; this is the real one.
    return uxtheme == nullptr ? nullptr
                              : reinterpret_cast<ForDpi>(reinterpret_cast<void*>(
                                    GetProcAddress(uxtheme, "OpenThemeDataForDpi")));
  }();
  if (forDpi != nullptr) return forDpi(window, classes, static_cast<UINT>(dpi));
  return OpenThemeData(window, classes);
}

class SetupWindow final : public SetupView, public qm::win32::DialogHost {
 public:
  explicit SetupWindow(const std::function<void()>& runTestShow)
      : DialogHost(kFrame, kSetupWindow.caption), runTestShow_(runTestShow) {}
  ~SetupWindow() override;

  int Run(HWND owner);

 private:
  static LRESULT CALLBACK ControlSubclass(HWND window, UINT message, WPARAM w, LPARAM l,
                                          UINT_PTR id, DWORD_PTR self);

  // DialogHost
  void Initialise() override;
  void LayOut() override;
  INT_PTR Handle(UINT message, WPARAM w, LPARAM l) override;
  HBRUSH BackgroundOf(HWND) override { return background_; }
  bool SetCursorOver(HWND control) override;

  LRESULT HandleSubclassed(HWND window, UINT message, WPARAM w, LPARAM l, C id);
  void CreateControls();
  // Made in the places of 96 dpi; LayOut puts them where the dialog's scale wants them.
  HWND CreateControl(const ControlLayout& row, HWND parent);
  HWND CreatePage(const ControlLayout& row);
  HWND CreatePicture(const ControlLayout& row, HWND parent);
  HWND CreateCheckBox(const ControlLayout& row, HWND parent);
  HWND CreateEffectsList(const ControlLayout& row, HWND parent);
  HWND CreateSpinBox(const ControlLayout& row, HWND parent);
  HWND CreateFolderList(const ControlLayout& row, HWND parent);
  void Subclass(HWND control, C id);
  void Place(const ControlLayout& row, HWND control);
  void Command(int controlId, int code, HWND from);
  void ShowPage(int index);
  void StepPage(int step);
  HBRUSH ColourFor(HWND control, HDC dc);
  void DrawEffect(const DRAWITEMSTRUCT& item) const;
  void ToggleEffect(int index);
  bool FindControl(HWND window, C& id) const;

  // SetupView
  bool IsChecked(SetupControl box) const override;
  void SetChecked(SetupControl box, bool checked) override;
  void SetEnabled(SetupControl control, bool enabled) override;
  void SetText(SetupControl control, std::string_view text) override;
  std::string FieldText(SetupControl field) const override;
  void SetPicture(SetupControl picture, const platform::Surface& pixels) override;
  bool IsEffectChecked(int index) const override;
  void SetEffectChecked(int index, bool checked) override;
  int SpinValue() const override;
  void SetSpinValue(int value) override;
  std::string FolderListDirectory() const override;
  bool SetFolderListDirectory(const std::string& path) override;
  std::optional<std::string> ChooseFolder(std::string_view caption,
                                          const std::string& start) override;
  ScreenSize Screen() const override;
  void SetColour(DialogColour colour) override;
  void ShowErrorBox(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  void OpenWebAddress(const std::string& address) override;
  void RunTestShow() override;
  void TakeFocus() override;
  void CloseDialog() override;

  HWND Control(C id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
  }

  const std::function<void()>& runTestShow_;
  HWND hiddenOwner_ = nullptr;  // owns the dialog when nothing else does: no taskbar button
  HWND tabs_ = nullptr;
  HWND spinArrows_ = nullptr;
  std::map<C, HWND> controls_;
  std::map<int, C> ids_;
  std::vector<HWND> pages_;
  std::map<C, platform::Surface> pictures_;
  HFONT font_ = nullptr;
  HFONT linkFont_ = nullptr;
  HBRUSH background_ = nullptr;
  COLORREF backgroundColour_ = 0;
  win32::FolderLists folders_;
  std::unique_ptr<SetupModel> model_;
  bool settingSpin_ = false;
  bool settingText_ = false;  // a field's EN_CHANGE from SetText is not the user's edit
  bool closing_ = false;
  bool okPressed_ = false;
};

// --- The dialog's life --------------------------------------------------------------------------

SetupWindow::~SetupWindow() {
  Destroy();
  if (font_ != nullptr) DeleteObject(font_);
  if (linkFont_ != nullptr) DeleteObject(linkFont_);
  if (background_ != nullptr) DeleteObject(background_);
  if (hiddenOwner_ != nullptr) DestroyWindow(hiddenOwner_);
}

int SetupWindow::Run(HWND owner) {
  RegisterClasses(ICC_TAB_CLASSES | ICC_UPDOWN_CLASS);
  // A window without an owner gets a taskbar button, which no mode shows: then the dialog is
  // owned by a hidden tool window, as by the display settings when they start it.
  HWND ownedBy = owner;
  if (ownedBy == nullptr) {
    hiddenOwner_ = CreateWindowExW(WS_EX_TOOLWINDOW, WC_STATICW, L"Quillmoor", WS_POPUP, 0, 0, 0, 0,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ownedBy = hiddenOwner_;
  }
  if (!Create(ownedBy)) return IDCANCEL;
  if (owner != nullptr) EnableWindow(owner, FALSE);
  PostMessageW(window_, qm::win32::kActivateMessage, 0, 0);
  // Ctrl+Tab and Ctrl+Shift+Tab turn the pages, as in the system's property sheets.
  const std::optional<int> quit = RunLoop([this](const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || GetKeyState(VK_CONTROL) >= 0 ||
        (msg.hwnd != window_ && !IsChild(window_, msg.hwnd)))
      return false;
    StepPage(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    return true;
  });
  if (quit) {  // the program is ending; pass WM_QUIT on to the outer loop
    CloseDialog();
    PostQuitMessage(*quit);
  }
  if (owner != nullptr) {
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  Destroy();
  return okPressed_ ? IDOK : IDCANCEL;
}

void SetupWindow::Initialise() {
  backgroundColour_ = GetSysColor(COLOR_BTNFACE);
  background_ = CreateSolidBrush(backgroundColour_);

  CreateControls();
  LayOut();
  char path[3 * MAX_PATH + 1];  // UTF-8 takes up to three bytes a character
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  SetupView& view = *this;
  model_ = std::make_unique<SetupModel>(view, Settings(), platform::ProgramRandom(),
                                        std::string(path, n < sizeof path ? n : 0));
  SetTimer(window_, kPreviewTimer, kPreviewInterval, nullptr);
  model_->FormCreate();
  ShowPage(0);
}

// --- Controls from the layout --------------------------------------------------------------------

void SetupWindow::CreateControls() {
  for (const ControlLayout& row : SetupLayout()) {
    ids_[SetupControlId(row.id)] = row.id;
    HWND parent = row.parent == C::Setup ? window_ : Control(row.parent);
    HWND control = CreateControl(row, parent);
    if (control == nullptr) continue;
    controls_[row.id] = control;
    if ((row.flags & kStartsDisabled) != 0) EnableWindow(control, FALSE);
  }
}

// A control of the layout's row, made in the places of 96 dpi on `parent`; LayOut puts it where
// the dialog's scale wants it.
HWND MakeControl(const ControlLayout& row, HWND parent, DWORD exStyle, const wchar_t* cls,
                 const wchar_t* caption, DWORD style) {
  const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(SetupControlId(row.id)));
  return CreateWindowExW(exStyle, cls, caption, WS_CHILD | WS_VISIBLE | style, row.place.Left,
                         row.place.Top, row.place.Width(), row.place.Height(), parent, id,
                         GetModuleHandleW(nullptr), nullptr);
}

HWND MakeLabel(const ControlLayout& row, HWND parent) {
  DWORD style = SS_NOPREFIX;
  if ((row.flags & kCentred) != 0) {
    style |= SS_CENTER;
  } else {
    style |= (row.flags & kWraps) != 0 ? SS_LEFT : SS_LEFTNOWORDWRAP;
  }
  if (row.kind == K::kLink) style |= SS_NOTIFY;
  return MakeControl(row, parent, 0, qm::win32::kLabelClass, Widen(row.text).c_str(), style);
}

HWND MakeOwnerDrawnList(const ControlLayout& row, HWND parent) {
  return MakeControl(
      row, parent, WS_EX_CLIENTEDGE, WC_LISTBOXW, L"",
      LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP);
}

HWND SetupWindow::CreateControl(const ControlLayout& row, HWND parent) {
  const std::wstring text = Widen(row.text);
  switch (row.kind) {
    case K::kPageControl:
      return tabs_ = MakeControl(row, parent, WS_EX_CONTROLPARENT, WC_TABCONTROLW, L"",
                                 WS_CLIPCHILDREN);
    case K::kPage:
      return CreatePage(row);
    case K::kPanel: {
      HWND panel = MakeControl(row, parent, WS_EX_CONTROLPARENT, qm::win32::kPanelClass, L"",
                               WS_CLIPCHILDREN);
      SetFramed(panel);
      return panel;
    }
    case K::kPicture:
      return CreatePicture(row, parent);
    case K::kLabel:
    case K::kLink:
      return MakeLabel(row, parent);
    case K::kCheckBox:
    case K::kPictureBox:
      return CreateCheckBox(row, parent);
    case K::kCheckList:
      return CreateEffectsList(row, parent);
    case K::kSpinBox:
      return CreateSpinBox(row, parent);
    case K::kDriveList:
      return MakeControl(row, parent, 0, WC_COMBOBOXW, L"",
                         CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    case K::kFolderList:
      return CreateFolderList(row, parent);
    case K::kTextField:
      return MakeControl(row, parent, WS_EX_CLIENTEDGE, WC_EDITW, text.c_str(),
                         ES_AUTOHSCROLL | WS_TABSTOP);
    case K::kButton: {
      const DWORD kind = (row.flags & kDefaultButton) != 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      return MakeControl(row, parent, 0, WC_BUTTONW, text.c_str(), kind | WS_TABSTOP);
    }
  }
  return nullptr;
}

// A page: a tab of the page control, and the panel that shows while the tab is chosen (Place
// puts it over the tab control's display area).
HWND SetupWindow::CreatePage(const ControlLayout& row) {
  std::wstring caption = Widen(row.text);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = caption.data();
  const auto index = static_cast<int>(pages_.size());
  SendMessageW(tabs_, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(SetupControlId(row.id)));
  HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, qm::win32::kPanelClass, caption.c_str(),
                              WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, tabs_, id,
                              GetModuleHandleW(nullptr), nullptr);
  pages_.push_back(page);
  return page;
}

HWND SetupWindow::CreatePicture(const ControlLayout& row, HWND parent) {
  HWND picture = MakeControl(row, parent, 0, qm::win32::kPictureClass, L"", 0);
  platform::Surface& surface = pictures_[row.id];
  if (!row.picture.empty()) surface = StoredPicture(row.picture);
  SetPictureSurface(picture, &surface);
  return picture;
}

// A check box; a picture box is one that also reports every release of a button over it.
HWND SetupWindow::CreateCheckBox(const ControlLayout& row, HWND parent) {
  HWND box = MakeControl(row, parent, 0, WC_BUTTONW, Widen(row.text).c_str(),
                         BS_AUTOCHECKBOX | WS_TABSTOP);
  if ((row.flags & kStartsChecked) != 0) SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
  if (row.kind == K::kPictureBox) Subclass(box, row.id);
  return box;
}

HWND SetupWindow::CreateEffectsList(const ControlLayout& row, HWND parent) {
  HWND list = MakeOwnerDrawnList(row, parent);
  for (std::size_t i = 0; i < EffectNames().size(); ++i) {
    SendMessageW(list, LB_ADDSTRING, 0, 0);  // unchecked; the names come from EffectNames()
  }
  Subclass(list, row.id);
  return list;
}

// The arrows are placed beside the field by LayOut, not by the arrows themselves (which would
// lay them over the field's border): together they fill the table's rectangle.
HWND SetupWindow::CreateSpinBox(const ControlLayout& row, HWND parent) {
  HWND edit = MakeControl(row, parent, WS_EX_CLIENTEDGE, WC_EDITW, L"",
                          ES_READONLY | ES_NUMBER | WS_TABSTOP);
  spinArrows_ =
      CreateWindowExW(0, UPDOWN_CLASSW, L"",
                      WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
                      0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  settingSpin_ = true;
  SendMessageW(spinArrows_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  SendMessageW(spinArrows_, UDM_SETRANGE32, kMinWait, kMaxWait);
  SendMessageW(spinArrows_, UDM_SETPOS32, 0, kInitialWait);
  settingSpin_ = false;
  return edit;
}

HWND SetupWindow::CreateFolderList(const ControlLayout& row, HWND parent) {
  HWND list = MakeOwnerDrawnList(row, parent);
  folders_.Attach(Control(C::DriveComboBox1), list);
  Subclass(list, row.id);
  return list;
}

void SetupWindow::Subclass(HWND control, C id) {
  SetWindowSubclass(control, ControlSubclass, static_cast<UINT_PTR>(id),
                    reinterpret_cast<DWORD_PTR>(this));
}

// Every control at the dialog's scale: Arial of the table's size (the links the same,
// underlined), the table's places and sizes, the lists' item heights. The fonts of the last
// scale go once no control holds them.
void SetupWindow::LayOut() {
  HFONT oldFont = font_;
  HFONT oldLinkFont = linkFont_;
  const std::wstring family = Widen(kSetupWindow.fontFamily);
  const int pixels = Scaled(kSetupWindow.fontPixels, dpi_);
  font_ = qm::win32::CreateUiFont(family, pixels);
  linkFont_ = qm::win32::CreateUiFont(family, pixels, FW_NORMAL, true);
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  folders_.SetDpi(dpi_);
  for (const ControlLayout& row : SetupLayout()) {
    if (HWND control = Control(row.id)) Place(row, control);
  }
  if (oldFont != nullptr) DeleteObject(oldFont);
  if (oldLinkFont != nullptr) DeleteObject(oldLinkFont);
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void SetupWindow::Place(const ControlLayout& row, HWND control) {
  if (row.kind == K::kPageControl) {  // its tabs grow with their captions' padding
    SendMessageW(control, TCM_SETPADDING, 0,
                 MAKELPARAM(Scaled(kTabPaddingX, dpi_), Scaled(kTabPaddingY, dpi_)));
  }
  SendMessageW(control, WM_SETFONT,
               reinterpret_cast<WPARAM>(row.kind == K::kLink ? linkFont_ : font_), FALSE);
  RECT r = qm::win32::ScaledRect(row.place, dpi_);
  switch (row.kind) {
    case K::kPage:  // the tab control's display area
      GetClientRect(tabs_, &r);
      SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
      break;
    case K::kLabel:
    case K::kLink:
      if ((row.flags & kHeightFollowsText) != 0) {
        r.bottom = r.top + qm::win32::WrappedTextHeight(font_, Widen(row.text), r.right - r.left);
      }
      break;
    case K::kCheckList:
    case K::kFolderList:
      SendMessageW(control, LB_SETITEMHEIGHT, 0, MAKELPARAM(Scaled(row.itemHeight, dpi_), 0));
      break;
    case K::kSpinBox: {
      const int arrows = Scaled(kSpinArrowsWidth, dpi_);
      r.right -= arrows;
      MoveWindow(spinArrows_, r.right, r.top, arrows, r.bottom - r.top, FALSE);
      break;
    }
    case K::kDriveList:
      FitClosedHeight(control, r.bottom - r.top);
      r.bottom += Scaled(kDropDownHeight, dpi_);  // the window's height is the drop-down's
      break;
    default:
      break;
  }
  MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

bool SetupWindow::FindControl(HWND window, C& id) const {
  for (const auto& [control, handle] : controls_) {
    if (handle == window) {
      id = control;
      return true;
    }
  }
  return false;
}

// --- Messages -----------------------------------------------------------------------------------

INT_PTR SetupWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case qm::win32::kActivateMessage:
      if (model_ != nullptr && !closing_) model_->FormActivate();
      return TRUE;
    case WM_TIMER:
      if (w == kPreviewTimer && model_ != nullptr) model_->timerRandomImageTimer();
      return TRUE;
    case WM_COMMAND:
      Command(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(l);
      if (header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE) {
        ShowPage(static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)));
      }
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      const auto it = ids_.find(static_cast<int>(item->CtlID));
      if (it != ids_.end()) {
        item->itemHeight = static_cast<UINT>(Scaled(LayoutOf(it->second).itemHeight, dpi_));
      }
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      if (item->hwndItem == Control(C::chklistTransEffects)) DrawEffect(*item);
      if (item->hwndItem == Control(C::DirectoryListBox1)) folders_.DrawItem(*item);
      return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return reinterpret_cast<INT_PTR>(
          ColourFor(reinterpret_cast<HWND>(l), reinterpret_cast<HDC>(w)));
    case WM_SETCURSOR:
      if (!SetCursorOver(reinterpret_cast<HWND>(w))) return FALSE;
      SetWindowLongPtrW(window_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_CLOSE:  // any other way of closing acts as Cancel
      if (model_ != nullptr) model_->Clicked(C::cancelbutton);
      return TRUE;
    default:
      return FALSE;
  }
}

// The links show the hand over them.
bool SetupWindow::SetCursorOver(HWND control) {
  C id;
  if (!FindControl(control, id) || LayoutOf(id).kind != K::kLink) return false;
  SetCursor(LoadCursorA(nullptr, IDC_HAND));
  return true;
}

HBRUSH SetupWindow::ColourFor(HWND control, HDC dc) {
  C id = C::Setup;
  FindControl(control, id);
  if (id == C::spinWaitBetweenFrames) {  // read-only, yet a field to look at
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return GetSysColorBrush(COLOR_WINDOW);
  }
  SetBkColor(dc, backgroundColour_);
  const bool link = id != C::Setup && LayoutOf(id).kind == K::kLink;
  SetTextColor(dc, link ? RGB(0, 0, 255) : RGB(0, 0, 0));
  return background_;
}

void SetupWindow::Command(int controlId, int code, HWND from) {
  if (model_ == nullptr) return;
  const auto it = ids_.find(controlId);
  if (it == ids_.end()) return;
  const C id = it->second;
  switch (LayoutOf(id).kind) {
    case K::kButton:
    case K::kCheckBox:
      // BN_CLICKED: the user's clicks, the space bar, Enter and Escape; never a state set by the
      // program.
      if (code == BN_CLICKED) {
        if (id == C::OKButton) okPressed_ = true;
        model_->Clicked(id);
        if (id == C::OKButton && !Done()) okPressed_ = false;  // the writes failed
      }
      break;
    case K::kLink:
      if (code == STN_CLICKED) model_->Clicked(id);
      break;
    case K::kSpinBox:
      if (code == EN_CHANGE && !settingSpin_) model_->Changed(id);
      break;
    case K::kTextField:
      if (code == EN_CHANGE && !settingText_) model_->Changed(id);
      break;
    case K::kDriveList:
      if (code == CBN_SELCHANGE) {
        folders_.DriveChosen();
        model_->Changed(id);
      }
      break;
    case K::kFolderList:
      if (code == LBN_DBLCLK) {
        const auto index = static_cast<int>(SendMessageW(from, LB_GETCURSEL, 0, 0));
        if (folders_.ItemActivated(index)) model_->Changed(id);
      }
      break;
    default:
      break;
  }
}

// The effects list, the picture boxes and the folder list report what the plain controls do not.
LRESULT CALLBACK SetupWindow::ControlSubclass(HWND window, UINT message, WPARAM w, LPARAM l,
                                              UINT_PTR id, DWORD_PTR self) {
  return reinterpret_cast<SetupWindow*>(self)->HandleSubclassed(window, message, w, l,
                                                                static_cast<C>(id));
}

LRESULT SetupWindow::HandleSubclassed(HWND window, UINT message, WPARAM w, LPARAM l, C id) {
  const bool live = model_ != nullptr && !closing_;
  if (id == C::chklistTransEffects) {
    switch (message) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        const LRESULT result = DefSubclassProc(window, message, w, l);
        const auto hit = static_cast<DWORD>(SendMessageW(window, LB_ITEMFROMPOINT, 0, l));
        if (HIWORD(hit) == 0 && GET_X_LPARAM(l) < Scaled(kCheckMarkWidth, dpi_)) {
          ToggleEffect(LOWORD(hit));
        }
        return result;
      }
      case WM_LBUTTONUP: {
        const LRESULT result = DefSubclassProc(window, message, w, l);
        const auto hit = static_cast<DWORD>(SendMessageW(window, LB_ITEMFROMPOINT, 0, l));
        if (HIWORD(hit) == 0 && live) model_->Clicked(id);
        return result;
      }
      case WM_KEYDOWN: {
        const LRESULT before = SendMessageW(window, LB_GETCURSEL, 0, 0);
        const LRESULT result = DefSubclassProc(window, message, w, l);
        const LRESULT after = SendMessageW(window, LB_GETCURSEL, 0, 0);
        if (after != before && after >= 0 && live) model_->Clicked(id);
        return result;
      }
      case WM_CHAR:
        if (w == L' ') {  // the space bar toggles the mark and runs no handler
          const LRESULT current = SendMessageW(window, LB_GETCURSEL, 0, 0);
          if (current >= 0) ToggleEffect(static_cast<int>(current));
          return 0;
        }
        break;
      default:
        break;
    }
  } else if (id == C::DirectoryListBox1) {
    const auto current = static_cast<int>(SendMessageW(window, LB_GETCURSEL, 0, 0));
    switch (message) {
      case WM_GETDLGCODE:
        // Enter on another folder than the current one moves there instead of pressing OK.
        if (l != 0 && reinterpret_cast<const MSG*>(l)->message == WM_KEYDOWN &&
            reinterpret_cast<const MSG*>(l)->wParam == VK_RETURN && folders_.MovesTo(current)) {
          return DefSubclassProc(window, message, w, l) | DLGC_WANTALLKEYS;
        }
        break;
      case WM_KEYDOWN:
        if (w == VK_RETURN) {
          if (folders_.ItemActivated(current) && live) model_->Changed(id);
          return 0;
        }
        break;
      default:
        break;
    }
  } else {  // a picture box: every release of a button pressed on it
    switch (message) {
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        SetCapture(window);
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP: {
        const LRESULT result = DefSubclassProc(window, message, w, l);
        if (message != WM_LBUTTONUP && GetCapture() == window) ReleaseCapture();
        if (live) model_->MouseUp(id);
        return result;
      }
      default:
        break;
    }
  }
  return DefSubclassProc(window, message, w, l);
}

void SetupWindow::ToggleEffect(int index) {
  SetEffectChecked(index, !IsEffectChecked(index));
}

void SetupWindow::DrawEffect(const DRAWITEMSTRUCT& item) const {
  if (item.itemID == static_cast<UINT>(-1)) return;
  const std::vector<std::string_view> names = EffectNames();
  if (item.itemID >= names.size()) return;
  HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(dc, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));
  // The check mark, drawn as the visual style draws a check box where one is in use.
  const int mid = (item.rcItem.top + item.rcItem.bottom) / 2;
  const int size = Scaled(kCheckMarkSize, dpi_);
  const int markLeft = item.rcItem.left + Scaled(1, dpi_);
  RECT mark{markLeft, mid - size / 2, markLeft + size, mid - size / 2 + size};
  const bool checked = item.itemData != 0;
  HTHEME theme = IsAppThemed() ? OpenThemeAt(item.hwndItem, L"BUTTON", dpi_) : nullptr;
  if (theme != nullptr) {
    DrawThemeBackground(theme, dc, BP_CHECKBOX, checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL,
                        &mark, nullptr);
    CloseThemeData(theme);
  } else {
    DrawFrameControl(dc, &mark, DFC_BUTTON,
                     DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0));
  }
  RECT text = item.rcItem;
  text.left += Scaled(kCheckMarkWidth + 2, dpi_);
  const std::wstring name = Widen(names[item.itemID]);
  SIZE extent{};
  GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &extent);
  RECT band{text.left - Scaled(1, dpi_), text.top, text.left + extent.cx + Scaled(2, dpi_),
            text.bottom};
  FillRect(dc, &band, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &band);
}

void SetupWindow::ShowPage(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= pages_.size()) return;
  SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    ShowWindow(pages_[i], static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
  }
  // The focus goes to the page's first control that takes it, as the keyboard would reach it;
  // on a page without one, to the tabs, whose arrow keys then turn the pages.
  HWND page = pages_[static_cast<std::size_t>(index)];
  HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
  if (first == nullptr || !IsChild(page, first)) first = tabs_;
  SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
}

void SetupWindow::StepPage(int step) {
  const auto count = static_cast<int>(pages_.size());
  const auto current = static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0));
  ShowPage((current + step + count) % count);
}

// --- SetupView ----------------------------------------------------------------------------------

bool SetupWindow::IsChecked(SetupControl box) const {
  HWND b = Control(box);
  return b != nullptr && SendMessageW(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetupWindow::SetChecked(SetupControl box, bool checked) {
  if (HWND b = Control(box)) SendMessageW(b, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void SetupWindow::SetEnabled(SetupControl control, bool enabled) {
  if (HWND c = Control(control)) EnableWindow(c, enabled ? TRUE : FALSE);
}

void SetupWindow::SetText(SetupControl control, std::string_view text) {
  HWND target = control == C::Setup ? window_ : Control(control);
  if (target == nullptr) return;
  settingText_ = true;
  SetWindowTextW(target, Widen(text).c_str());
  settingText_ = false;
}

std::string SetupWindow::FieldText(SetupControl field) const {
  HWND f = Control(field);
  return f != nullptr ? qm::win32::WindowText(f) : std::string();
}

void SetupWindow::SetPicture(SetupControl picture, const platform::Surface& pixels) {
  const auto it = pictures_.find(picture);
  if (it == pictures_.end()) return;
  it->second = pixels;
  InvalidateRect(Control(picture), nullptr, FALSE);
}

bool SetupWindow::IsEffectChecked(int index) const {
  return SendMessageW(Control(C::chklistTransEffects), LB_GETITEMDATA, static_cast<WPARAM>(index),
                      0) == 1;
}

void SetupWindow::SetEffectChecked(int index, bool checked) {
  HWND list = Control(C::chklistTransEffects);
  SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), checked ? 1 : 0);
  RECT r;
  if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&r)) != LB_ERR) {
    InvalidateRect(list, &r, FALSE);
  }
}

int SetupWindow::SpinValue() const {
  return static_cast<int>(SendMessageW(spinArrows_, UDM_GETPOS32, 0, 0));
}

void SetupWindow::SetSpinValue(int value) {
  settingSpin_ = true;
  SendMessageW(spinArrows_, UDM_SETPOS32, 0, ClampWait(value));
  settingSpin_ = false;
}

std::string SetupWindow::FolderListDirectory() const {
  return folders_.Directory();
}

bool SetupWindow::SetFolderListDirectory(const std::string& path) {
  return folders_.SetDirectory(path);
}

namespace {

// Opens the folder browser at the folder it is given (BFFM_SETSELECTION takes it only once the
// browser's window exists).
int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start != 0) {
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
  }
  return 0;
}

}  // namespace

// The system's folder browser, modal to the dialog. It needs COM on this thread; one that already
// has another apartment keeps it. The dialog is disabled by hand, as for the test show, rather
// than made the browser's owner: under Wine a browser owned by this dialog never paints.
std::optional<std::string> SetupWindow::ChooseFolder(std::string_view caption,
                                                     const std::string& start) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring title = Widen(caption);
  const std::wstring from = Widen(start);
  BROWSEINFOW info{};
  info.hwndOwner = nullptr;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = BrowseCallback;
  info.lParam = from.empty() ? 0 : reinterpret_cast<LPARAM>(from.c_str());
  std::optional<std::string> chosen;
  EnableWindow(window_, FALSE);
  if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info)) {
    wchar_t path[MAX_PATH];
    if (SHGetPathFromIDListW(item, path)) chosen = qm::win32::Narrow(path);
    CoTaskMemFree(item);
  }
  EnableWindow(window_, TRUE);
  SetActiveWindow(window_);
  if (SUCCEEDED(com)) CoUninitialize();
  return chosen;
}

ScreenSize SetupWindow::Screen() const {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void SetupWindow::SetColour(DialogColour colour) {
  const COLORREF c =
      colour == DialogColour::kLuna
          ? RGB((kLunaColour >> 16) & 0xFF, (kLunaColour >> 8) & 0xFF, kLunaColour & 0xFF)
          : GetSysColor(COLOR_BTNFACE);
  if (c == backgroundColour_) return;
  backgroundColour_ = c;
  DeleteObject(background_);
  background_ = CreateSolidBrush(c);
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void SetupWindow::ShowErrorBox(std::string_view text) {
  MessageBoxW(window_, Widen(text).c_str(), L"Quillmoor", MB_OK | MB_ICONERROR);
}

bool SetupWindow::AskYesNo(std::string_view text) {
  return MessageBoxW(window_, Widen(text).c_str(), L"Quillmoor",
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void SetupWindow::OpenWebAddress(const std::string& address) {
  ShellExecuteA(window_, "open", address.c_str(), nullptr, nullptr, SW_SHOW);
}

void SetupWindow::RunTestShow() {
  EnableWindow(window_, FALSE);
  if (runTestShow_) runTestShow_();
  EnableWindow(window_, TRUE);
}

void SetupWindow::TakeFocus() {
  SetForegroundWindow(window_);
  SetActiveWindow(window_);
  SetFocus(window_);
}

void SetupWindow::CloseDialog() {
  if (!closing_) {
    closing_ = true;
    KillTimer(window_, kPreviewTimer);
    if (model_ != nullptr) model_->FormClose();
  }
  Close();
}

}  // namespace

int SetupControlId(SetupControl control) {
  if (control == C::OKButton) return IDOK;
  if (control == C::cancelbutton) return IDCANCEL;
  return 1000 + static_cast<int>(control);
}

int RunSetupDialog(HWND owner, const std::function<void()>& runTestShow) {
  SetupWindow dialog(runTestShow);
  return dialog.Run(owner);
}

}  // namespace qm::saver
