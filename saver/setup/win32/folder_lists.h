// The drive list and the folder list of the Music page on Win32.
//
// The drive list shows the system's drives (GetLogicalDriveStrings) and remembers the folder last
// shown on each; the folder list shows the path from the drive's root to its current folder, one
// indented item per level, then the subfolders of the current folder. A double click, or Enter,
// on an item moves there. Paths are full, without a trailing backslash except at a drive's root.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace qm::saver::win32 {

// `path` as the folder list gives it: full, no trailing backslash except "X:\".
std::string FolderListForm(const std::string& path);

// The drive part of a folder list path: "C:\" for "C:\Music".
std::string DriveOf(const std::string& folder);

class FolderLists {
 public:
  // The two controls, made by the dialog: a drop-down list and an owner-drawn list box.
  void Attach(HWND driveList, HWND folderList);

  const std::string& Directory() const { return directory_; }
  // Moves the folder list to `path` when it is an existing folder; false (and stays) otherwise.
  bool SetDirectory(const std::string& path);

  // The user chose a drive in the drive list: the folder list moves to that drive's current
  // folder. False when the drive cannot be read (the lists then show the folder they had).
  bool DriveChosen();
  // True when activating item `index` would move the list (it names another folder).
  bool MovesTo(int index) const;
  // The user activated the folder list's item `index`: true when the list moved.
  bool ItemActivated(int index);

  // The name that item `index` of the folder list shows ("" for none): a drive or a folder.
  std::wstring ItemName(int index) const;
  // The scale the folder list is drawn at: its indentation and folder marks follow it.
  void SetDpi(int dpi) { dpi_ = dpi; }
  // Draws an item of the folder list (WM_DRAWITEM).
  void DrawItem(const DRAWITEMSTRUCT& item) const;

 private:
  struct Item {
    std::string path;
    std::string name;
    int level;
  };
  void Rebuild();
  void ShowDrive();

  HWND drives_ = nullptr;
  HWND folders_ = nullptr;
  std::string directory_;
  std::vector<std::string> driveRoots_;
  std::map<std::string, std::string> currentFolders_;  // drive root -> folder
  std::vector<Item> items_;
  int currentItem_ = -1;
  int dpi_ = 96;
};

}  // namespace qm::saver::win32
