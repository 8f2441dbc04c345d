// The drive list and the folder tree list of the Music page.
//
// TDriveComboBox lists this machine's mounted file systems (the root first) and remembers the
// folder last shown on each; TDirectoryListBox shows the path from the root to its current folder,
// one item per level, then the subfolders of the current folder. Activating an item (double
// click, or Enter on an item other than the current folder) moves there. Only the user's moves
// report Change(); every move, the program's too, reports Moved(), which the drive list follows.
#pragma once

#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <string_view>

namespace qm::saver {

// The mount points of real file systems in a mounts table (the text of /proc/self/mounts): "/"
// first, then block-device and network file systems in table order, each once. Pseudo file
// systems (proc, sysfs, tmpfs, cgroup ...) and loop-mounted squashfs images are left out.
QStringList MountPointsIn(std::string_view mountsTable);

// MountPointsIn(/proc/self/mounts), keeping only those that are folders now; at least "/".
QStringList MountedFileSystems();

// A folder path as the folder list gives it: absolute, cleaned, no trailing "/" except the root.
QString FolderListForm(const QString& path);

class TDirectoryListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TDirectoryListBox(QWidget* parent = nullptr);

  QString Directory() const { return directory_; }
  // Moves to `path` when it is an existing folder, as the program does: reports Moved() when
  // the folder differs, never Change(). Returns false (and stays) when it is not a folder.
  bool SetDirectory(const QString& path);
  // The same move made by the user: reports Change() too when the folder differs.
  bool GoTo(const QString& path);
  void SetItemHeight(int height);

 signals:
  void Change();
  void Moved();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Rebuild();
  void ShowCurrent();
  void OpenItem(QListWidgetItem* item);

  QString directory_;
  int itemHeight_ = 16;
};

class TDriveComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TDriveComboBox(QWidget* parent = nullptr);

  // Lists these mount points (tests give their own; the default is MountedFileSystems()).
  void SetDrives(const QStringList& mountPoints);
  QStringList Drives() const;

  // The mount point that holds `folder` (the longest listed prefix).
  QString DriveOf(const QString& folder) const;
  // The folder last shown on `drive`, or the drive's root.
  QString CurrentFolderOf(const QString& drive) const;

  // Links the list: choosing a drive moves `list` to that drive's current folder, and the drive
  // shown follows the list wherever it moves. Change() is reported after a drive was chosen.
  void SetDirList(TDirectoryListBox* list);

 signals:
  void Change();

 private:
  void FollowList();
  void DriveChosen(int index);

  TDirectoryListBox* list_ = nullptr;
  QHash<QString, QString> currentFolders_;
};

}  // namespace qm::saver
