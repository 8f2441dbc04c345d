/*
 * Fills a drive box from the mounts table and a folder tree from the disk, and keeps the two in
 * step. Every change of folder ends in SetDirectory(), which rebuilds the tree and emits Moved();
 * the drive box answers by remembering that folder for its drive and selecting the drive. Choosing
 * a drive runs the other way, through GoTo() on the linked list. Paths are compared as plain
 * strings, so they are first brought to one form by FolderListForm().
 */
#include "saver/setup/qt/folder_list.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <set>
#include <string>

namespace qm::saver {

namespace {

constexpr int kPathRole = Qt::UserRole;       // full path of a folder item
constexpr int kLevelRole = Qt::UserRole + 1;  // indentation level
constexpr int kIndent = 10;                   // pixels per level

// The table escapes blanks, tabs, newlines and backslashes in paths as \ooo.
std::string DecodeMountField(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Three characters must follow the backslash; a shorter or non-octal sequence is copied as it
    // stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. The first digit stops at 3 so that the
        // value fits a byte.
        out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

bool IsRealFileSystem(const std::string& source, const std::string& type) {
  static const std::set<std::string> network = {"nfs", "nfs4",  "cifs",     "smb3",      "smbfs",
                                                "9p",  "drvfs", "virtiofs", "fuse.sshfs"};
  // Asked before the source, because a network mount names a server or share there rather than a
  // device under /dev/.
  if (network.count(type) != 0) return true;
  // Disk images of installed packages (snaps) are loop-mounted squashfs: not a place for music.
  return source.rfind("/dev/", 0) == 0 && type != "squashfs";
}

// Draws each folder item indented by its level.
class FolderItemDelegate : public QStyledItemDelegate {
 public:
  FolderItemDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem shifted(option);
    shifted.rect.adjust(index.data(kLevelRole).toInt() * kIndent, 0, 0, 0);
    QStyledItemDelegate::paint(painter, shifted, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The width grows by the same indent that paint() shifts by, 30 pixels at level 3, so that the
    // list allows for the shifted text.
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    return {base.width() + index.data(kLevelRole).toInt() * kIndent, height_};
  }

 private:
  int height_;
};

}  // namespace

QStringList MountPointsIn(std::string_view mountsTable) {
  QStringList points{QStringLiteral("/")};
  std::size_t pos = 0;
  while (pos < mountsTable.size()) {
    std::size_t end = mountsTable.find('\n', pos);
    // A last line without a newline runs to the end of the table; pos then passes the size and
    // ends the loop.
    if (end == std::string_view::npos) end = mountsTable.size();
    const std::string_view line = mountsTable.substr(pos, end - pos);
    pos = end + 1;

    std::string_view fields[3];
    std::size_t at = 0;
    int count = 0;
    while (count < 3 && at < line.size()) {
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      std::size_t stop = at;
      while (stop < line.size() && line[stop] != ' ' && line[stop] != '\t') ++stop;
      // Blanks at the end of a line leave stop equal to at, so no empty field is counted.
      if (stop > at) fields[count++] = line.substr(at, stop - at);
      at = stop;
    }
    if (count < 3) continue;
    const std::string source = DecodeMountField(fields[0]);
    const std::string target = DecodeMountField(fields[1]);
    const std::string type(fields[2]);
    // Source and target are tested after decoding.
    if (target.empty() || target[0] != '/' || !IsRealFileSystem(source, type)) continue;
    const QString point = FolderListForm(QString::fromStdString(target));
    // "/" is in the list from the start, so the table's own root line adds nothing, and a mount
    // point used twice appears once.
    if (!points.contains(point)) points.append(point);
  }
  return points;
}

QStringList MountedFileSystems() {
  QFile mounts(QStringLiteral("/proc/self/mounts"));
  QByteArray table;
  // If the table cannot be opened it stays empty, and MountPointsIn() still yields "/".
  if (mounts.open(QIODevice::ReadOnly)) table = mounts.readAll();  // procfs: size unknown up front
  QStringList points;
  for (const QString& p :
       MountPointsIn(std::string_view(table.constData(), static_cast<std::size_t>(table.size())))) {
    // Bind mounts of single files (containers mount /etc/hosts so) are no drives.
    if (p == QLatin1String("/") || QFileInfo(p).isDir()) points.append(p);
  }
  return points;
}

QString FolderListForm(const QString& path) {
  // A relative path is taken from the current directory, and "/srv/../music/" becomes "/music".
  // Symbolic links are not resolved, so two names of one folder stay different.
  return QDir::cleanPath(QDir(path).absolutePath());
}

// --- TDirectoryListBox -------------------------------------------------------------------------

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new FolderItemDelegate(itemHeight_, this));
  connect(this, &QListWidget::itemActivated, this, &TDirectoryListBox::OpenItem);
  directory_ = FolderListForm(QDir::currentPath());
  Rebuild();
}

void TDirectoryListBox::SetItemHeight(int height) {
  itemHeight_ = height;
  setItemDelegate(new FolderItemDelegate(itemHeight_, this));
}

bool TDirectoryListBox::SetDirectory(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
  const QString folder = FolderListForm(path);
  // The folder already shown counts as success, but the list is not read again and no signal goes
  // out.
  if (folder == directory_) return true;
  // Set before Rebuild(), which reads it, and before Moved(), whose receiver asks for Directory().
  directory_ = folder;
  Rebuild();
  emit Moved();
  return true;
}

bool TDirectoryListBox::GoTo(const QString& path) {
  const QString before = directory_;
  if (!SetDirectory(path)) return false;
  // SetDirectory() also returns true when nothing changed, hence the comparison. Moved() has gone
  // out by now, so a linked drive box already shows the new drive when Change() arrives.
  if (directory_ != before) emit Change();
  return true;
}

void TDirectoryListBox::Rebuild() {
  // Deletes all items, so no item pointer may be used across a move.
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const auto add = [&](const QString& text, const QString& path, int level, const QIcon& icon) {
    auto* item = new QListWidgetItem(icon, text, this);
    item->setData(kPathRole, path);
    item->setData(kLevelRole, level);
    item->setToolTip(path);
    return item;
  };

  // The path from the root down to the current folder.
  QListWidgetItem* current = add(QStringLiteral("/"), QStringLiteral("/"), 0, open);
  QString path;
  int level = 0;
  // For "/srv/music" the items are "/" at level 0, "srv" at 1 and "music" at 2; the subfolders
  // follow at level 3.
  for (const QString& part : directory_.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    path += QLatin1Char('/') + part;
    current = add(part, path, ++level, open);
  }
  // Its subfolders; a folder that cannot be read simply shows none.
  const QStringList subfolders = QDir(directory_)
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  // Without the empty prefix, subfolders of the root would get paths such as "//srv".
  const QString prefix = directory_ == QLatin1String("/") ? QString() : directory_;
  for (const QString& name : subfolders)
    add(name, prefix + QLatin1Char('/') + name, level + 1, closed);

  setCurrentItem(current);
  ShowCurrent();
}

void TDirectoryListBox::ShowCurrent() {
  // The current folder in the middle: some of the path above it, its first subfolders below.
  if (currentItem() != nullptr) scrollToItem(currentItem(), QAbstractItemView::PositionAtCenter);
}

void TDirectoryListBox::showEvent(QShowEvent* event) {
  QListWidget::showEvent(event);
  ShowCurrent();  // the list may have been filled before it had its size
}

void TDirectoryListBox::OpenItem(QListWidgetItem* item) {
  if (item == nullptr) return;
  // Copied out first, because a successful GoTo() deletes the item.
  const QString path = item->data(kPathRole).toString();
  if (!GoTo(path)) {
    // The folder went away since the list was made: show what is there now.
    Rebuild();
  }
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
  // Enter on another folder opens it and goes no further; on the current folder it is left to
  // the dialog, where it presses OK.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      currentItem() != nullptr && currentItem()->data(kPathRole).toString() != directory_) {
    OpenItem(currentItem());
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

// --- TDriveComboBox ----------------------------------------------------------------------------

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  // activated comes only from the user's choice, not from setCurrentIndex(), so following the list
  // never moves it.
  connect(this, qOverload<int>(&QComboBox::activated), this, &TDriveComboBox::DriveChosen);
}

void TDriveComboBox::SetDrives(const QStringList& mountPoints) {
  // Clearing and refilling change the current index; receivers must not take that for a choice.
  const QSignalBlocker block(this);
  clear();
  const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
  for (const QString& p : mountPoints) addItem(icon, p, p);
  FollowList();
}

QStringList TDriveComboBox::Drives() const {
  QStringList out;
  for (int i = 0; i < count(); ++i) out.append(itemData(i).toString());
  return out;
}

QString TDriveComboBox::DriveOf(const QString& folder) const {
  QString best = QStringLiteral("/");
  for (const QString& drive : Drives()) {
    // The added "/" keeps "/media/ab" from counting as inside "/media/a".
    const bool inside = drive == QLatin1String("/") || folder == drive ||
                        folder.startsWith(drive + QLatin1Char('/'));
    // The longest match wins: with "/" and "/media/a" listed, "/media/a/songs" belongs to
    // "/media/a".
    if (inside && drive.size() > best.size()) best = drive;
  }
  return best;
}

QString TDriveComboBox::CurrentFolderOf(const QString& drive) const {
  const QString folder = currentFolders_.value(drive);
  // A drive not visited yet gives an empty string, and a remembered folder may be gone; both fall
  // back to the mount point.
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : drive;
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
  list_ = list;
  connect(list_, &TDirectoryListBox::Moved, this, &TDriveComboBox::FollowList);
  // Takes over the folder the list shows already, for which no Moved() will come.
  FollowList();
}

void TDriveComboBox::FollowList() {
  if (list_ == nullptr) return;
  const QString folder = list_->Directory();
  const QString drive = DriveOf(folder);
  currentFolders_[drive] = folder;
  const int index = findData(drive);
  // DriveOf() answers "/" even when that is not listed; the index is then -1 and the selection
  // stays.
  if (index >= 0 && index != currentIndex()) {
    const QSignalBlocker block(this);
    setCurrentIndex(index);
  }
}

void TDriveComboBox::DriveChosen(int index) {
  if (list_ == nullptr || index < 0) return;
  const QString drive = itemData(index).toString();
  // The remembered folder can vanish between the check and the move, so the mount point is tried
  // next.
  if (!list_->GoTo(CurrentFolderOf(drive))) list_->GoTo(drive);
  // Sent even when the folder stayed the same; after a real move it follows the list's own
  // Change().
  emit Change();
}

}  // namespace qm::saver
