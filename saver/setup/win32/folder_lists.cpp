#include "saver/setup/win32/folder_lists.h"

#include <algorithm>
#include <cstring>

#include "common/win32/dpi.h"
#include "common/win32/wide_text.h"
#include "platform/text.h"

namespace qm::saver::win32 {

namespace {

// At 96 dpi, in pixels: the indentation per level, the folder mark and the room around it.
constexpr int kIndent = 10;
constexpr int kMarkWidth = 11;
constexpr int kMarkHeight = 8;
constexpr int kMarkLeft = 2;
constexpr int kMarkRoom = 15;

bool IsFolder(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> Subfolders(const std::string& folder) {
  std::vector<std::string> names;
  std::string pattern = folder;
  if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != "." && name != "..") {
      names.push_back(name);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return platform::ToLowerAscii(a) < platform::ToLowerAscii(b);
  });
  return names;
}

}  // namespace

std::string FolderListForm(const std::string& path) {
  char full[3 * MAX_PATH + 1];  // UTF-8 takes up to three bytes a character
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  std::string out = n > 0 && n < sizeof full ? std::string(full, n) : path;
  while (out.size() > 3 && out.back() == '\\') out.pop_back();
  if (out.size() == 2 && out[1] == ':') out += '\\';
  return out;
}

std::string DriveOf(const std::string& folder) {
  if (folder.size() >= 2 && folder[1] == ':') return folder.substr(0, 2) + "\\";
  return folder.substr(0, folder.find('\\', 2) + 1);
}

void FolderLists::Attach(HWND driveList, HWND folderList) {
  drives_ = driveList;
  folders_ = folderList;
  char roots[512];
  const DWORD n = GetLogicalDriveStringsA(sizeof roots, roots);
  for (const char* p = roots; n > 0 && n < sizeof roots && *p != '\0'; p += std::strlen(p) + 1) {
    driveRoots_.emplace_back(p);
  }
  for (const std::string& root : driveRoots_) {
    // Shown as the drive's letter in lower case with its colon ("c:").
    const std::string shown = platform::ToLowerAscii(root.substr(0, 2));
    SendMessageW(drives_, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(qm::win32::Widen(shown).c_str()));
  }
  char current[3 * MAX_PATH + 1];
  const DWORD got = GetCurrentDirectoryA(sizeof current, current);
  directory_ = FolderListForm(got > 0 && got < sizeof current ? current : "C:\\");
  Rebuild();
}

bool FolderLists::SetDirectory(const std::string& path) {
  if (path.empty() || !IsFolder(path)) return false;
  directory_ = FolderListForm(path);
  Rebuild();
  return true;
}

bool FolderLists::DriveChosen() {
  const LRESULT index = SendMessageW(drives_, CB_GETCURSEL, 0, 0);
  if (index < 0 || static_cast<std::size_t>(index) >= driveRoots_.size()) return false;
  const std::string& root = driveRoots_[static_cast<std::size_t>(index)];
  const auto it = currentFolders_.find(platform::ToLowerAscii(root));
  const std::string target = it != currentFolders_.end() ? it->second : root;
  if (!SetDirectory(target) && !SetDirectory(root)) {
    ShowDrive();  // a drive without a medium: the lists stay where they were
    return false;
  }
  return true;
}

bool FolderLists::MovesTo(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < items_.size() &&
         items_[static_cast<std::size_t>(index)].path != directory_;
}

bool FolderLists::ItemActivated(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return false;
  const std::string target = items_[static_cast<std::size_t>(index)].path;
  if (target == directory_) return false;
  return SetDirectory(target);
}

void FolderLists::Rebuild() {
  currentFolders_[platform::ToLowerAscii(DriveOf(directory_))] = directory_;
  items_.clear();
  // The levels from the root down to the current folder.
  const std::string root = DriveOf(directory_);
  items_.push_back({root, platform::ToLowerAscii(root), 0});
  std::size_t from = root.size();
  int level = 1;
  while (from < directory_.size()) {
    std::size_t to = directory_.find('\\', from);
    if (to == std::string::npos) to = directory_.size();
    items_.push_back({directory_.substr(0, to), directory_.substr(from, to - from), level++});
    from = to + 1;
  }
  currentItem_ = static_cast<int>(items_.size()) - 1;
  const std::string base = directory_.back() == '\\' ? directory_ : directory_ + "\\";
  for (const std::string& name : Subfolders(directory_))
    items_.push_back({base + name, name, level});

  SendMessageW(folders_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(folders_, LB_RESETCONTENT, 0, 0);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    SendMessageW(folders_, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
  }
  SendMessageW(folders_, LB_SETCURSEL, static_cast<WPARAM>(currentItem_), 0);
  SendMessageW(folders_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(folders_, nullptr, TRUE);
  ShowDrive();
}

void FolderLists::ShowDrive() {
  const std::string drive = platform::ToLowerAscii(DriveOf(directory_));
  for (std::size_t i = 0; i < driveRoots_.size(); ++i) {
    if (platform::ToLowerAscii(driveRoots_[i]) == drive) {
      SendMessageW(drives_, CB_SETCURSEL, i, 0);
      return;
    }
  }
}

std::wstring FolderLists::ItemName(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return {};
  return qm::win32::Widen(items_[static_cast<std::size_t>(index)].name);
}

void FolderLists::DrawItem(const DRAWITEMSTRUCT& item) const {
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= items_.size()) return;
  const Item& folder = items_[item.itemID];
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HDC dc = item.hDC;
  FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  using qm::win32::Scaled;
  RECT text = item.rcItem;
  text.left += Scaled(kMarkLeft + folder.level * kIndent, dpi_);
  // A small folder mark.
  const int mid = (text.top + text.bottom) / 2;
  const int markHeight = Scaled(kMarkHeight, dpi_);
  RECT mark{text.left, mid - markHeight / 2, text.left + Scaled(kMarkWidth, dpi_),
            mid - markHeight / 2 + markHeight};
  HBRUSH yellow = CreateSolidBrush(RGB(0xE8, 0xC0, 0x40));
  FillRect(dc, &mark, yellow);
  DeleteObject(yellow);
  FrameRect(dc, &mark, GetSysColorBrush(COLOR_BTNSHADOW));
  text.left += Scaled(kMarkRoom, dpi_);
  const std::wstring name = ItemName(static_cast<int>(item.itemID));
  DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item.rcItem);
}

}  // namespace qm::saver::win32
