// The dialog's smaller parts on their own: the mount table, the folder tree list and the drive
// list, the picture marks.
#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "saver/setup/picture_chooser.h"
#include "saver/setup/qt/folder_list.h"
#include "tests/saver/setup/setup_test_support.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

// Checks the setup dialog's smaller parts without opening the dialog: text parsing, path clean-up,
// two linked widgets and the string of picture marks. The mount, path and mark tests call free
// functions and compare their results. The folder tests build a small tree in a temporary home,
// drive real widgets with mouse and key events, then read back the current folder, the rows and
// the number of Change signals. A drive box bound to a folder list is tested in both directions,
// since either can move the other.
TEST(MountPoints, RootFirstThenRealFileSystemsOnce) {
  const char* table =
      "proc /proc proc rw,relatime 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
      "server:/music /mnt/music nfs4 rw 0 0\n"
      "/dev/sdb1 /media/my\\040stick vfat rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
      "broken line\n"
      "\n";
  // The root is fifth in the table yet comes first here, /home is listed twice but appears once,
  // and the octal escape \040 becomes a space. The squashfs image is left out along with proc,
  // sysfs, tmpfs and cgroup2.
  EXPECT_EQ(MountPointsIn(table), (QStringList{"/", "/home", "/mnt/music", "/media/my stick"}));
  EXPECT_EQ(MountPointsIn(""), QStringList{"/"});
}

TEST(MountPoints, ThisMachineListsTheRootFirst) {
  const QStringList drives = MountedFileSystems();
  ASSERT_FALSE(drives.isEmpty());
  EXPECT_EQ(drives.first(), "/");
  for (const QString& d : drives) EXPECT_TRUE(QFileInfo(d).isDir()) << d.toStdString();
}

TEST(FolderListForm, AbsoluteWithoutTrailingSlashExceptTheRoot) {
  EXPECT_EQ(FolderListForm("/usr/share/"), "/usr/share");
  EXPECT_EQ(FolderListForm("/usr//share/../lib"), "/usr/lib");
  EXPECT_EQ(FolderListForm("/"), "/");
}

// GoogleTest builds a new fixture for each test, so every test gets its own folder tree.
class FolderListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = QString::fromStdString(home.Root().string()) + "/music";
    // Mixed case tests the sorting; .hidden, like file.mid below, must not show up as a row.
    for (const char* d : {"music/b", "music/A", "music/c/deep", "music/.hidden"})
      std::filesystem::create_directories(home.Root() / d);
    qm::test::WriteFile(home.Root() / "music/file.mid", "x");
  }
  static QStringList Texts(const TDirectoryListBox& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
  }
  qm::test::TempHome home;
  QString root;
};

TEST_F(FolderListTest, ShowsThePathFromTheRootThenTheSubfolders) {
  TDirectoryListBox list;
  ASSERT_TRUE(list.SetDirectory(root + "/"));
  EXPECT_EQ(list.Directory(), root);
  QStringList expected{"/"};
  // The leading slash would give an empty first part, hence SkipEmptyParts and the separate "/"
  // row: /tmp/x/music becomes "/", "tmp", "x", "music".
  expected << root.split('/', Qt::SkipEmptyParts);
  expected << "A"
           << "b"
           << "c";  // folders only, no hidden ones, sorted regardless of case
  EXPECT_EQ(Texts(list), expected);
  EXPECT_EQ(list.currentItem()->text(), "music");
}

TEST_F(FolderListTest, ActivatingAnItemMovesThereAndReportsOneChange) {
  TDirectoryListBox list;
  list.resize(300, 200);
  list.show();  // a hidden list takes no mouse input
  list.SetDirectory(root);
  // Attached after the first SetDirectory, so that move is not counted.
  QSignalSpy changes(&list, &TDirectoryListBox::Change);
  const auto items = list.findItems("c", Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  test::DoubleClick(list.viewport(), list.visualItemRect(items[0]).center());
  EXPECT_EQ(list.Directory(), root + "/c");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(Texts(list).last(), "deep");

  // Enter on a folder above moves up; on the current folder it is left to the dialog.
  list.setCurrentItem(list.findItems("music", Qt::MatchExactly)[0]);
  // Sent by hand so that its accepted flag can be read afterwards. Key events start out accepted,
  // so a cleared flag means the list ignored the key.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(&list, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(list.Directory(), root);
  QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(&list, &again);
  EXPECT_FALSE(again.isAccepted());
  // The double click and the first Enter; the second Enter adds no change.
  EXPECT_EQ(changes.count(), 2);
}

TEST_F(FolderListTest, MissingFolderIsRefused) {
  TDirectoryListBox list;
  const QString before = list.Directory();
  EXPECT_EQ(before, FolderListForm(QDir::currentPath()));
  EXPECT_FALSE(list.SetDirectory(root + "/nothing"));
  EXPECT_FALSE(list.SetDirectory(root + "/file.mid"));
  EXPECT_EQ(list.Directory(), before);
}

TEST_F(FolderListTest, DriveListMovesTheFolderListAndFollowsIt) {
  TDirectoryListBox list;
  TDriveComboBox drives;
  // Folders under root lie under "/" as well, so the longer match has to win.
  drives.SetDrives({"/", root});
  drives.SetDirList(&list);
  list.SetDirectory(root + "/b");
  EXPECT_EQ(drives.currentText(), root) << "the drive shown follows the folder list";
  QSignalSpy driveChanges(&drives, &TDriveComboBox::Change);

  QTest::keyClick(&drives, Qt::Key_Up);  // the user picks "/": the list goes to its folder
  EXPECT_EQ(driveChanges.count(), 1);
  // The folder the list started in, not "/" itself.
  EXPECT_EQ(list.Directory(), FolderListForm(QDir::currentPath()));
  QTest::keyClick(&drives, Qt::Key_Down);  // back: that drive's folder of last time
  EXPECT_EQ(list.Directory(), root + "/b");
  // No folder b/x exists: the drive is found from the path alone.
  EXPECT_EQ(drives.DriveOf(root + "/b/x"), root);
  EXPECT_EQ(drives.DriveOf("/usr"), "/");
}

TEST(PictureMarks, OneCharacterChangesAndShortStringsAreFilled) {
  const std::string all(20, '1');
  std::string six = all;
  // Pictures count from 1, so picture 6 is at index 5.
  six[5] = '0';
  EXPECT_EQ(WithPictureMark(all, 6, false), six);
  EXPECT_EQ(WithPictureMark(six, 6, true), all);
  EXPECT_EQ(WithPictureMark("1", 4, true), "1001");  // the missing pictures stay off
  EXPECT_EQ(WithPictureMark("", 1, false), "0");
  EXPECT_EQ(WithPictureMark("1x1", 2, true), "111");  // other characters are kept as they are
  const std::string huge(2000, '1');
  // Of 2000 marks, 1000 remain: the changed one and 999 after it.
  EXPECT_EQ(WithPictureMark(huge, 1, false).size(), 1u + 999u);
}

}  // namespace
}  // namespace qm::saver
