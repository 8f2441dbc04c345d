#include "saver/setup/music_page.h"

#include "saver/setup/page_layout.h"

namespace qm::saver {

TMusicPage::TMusicPage(SaverSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
  setObjectName(QStringLiteral("TabMusic"));
  chkPlayMusic = Place(new QCheckBox(QStringLiteral("Check here to play music."), this),
                       "chkPlayMusic", 8, 16, 169, 17);
  Label3 = MakeLabel(this, "Label3",
                     QStringLiteral("If you want to play your own MIDI music files, from what "
                                    "directory should I find them? If MIDI files can't be found in "
                                    "your chosen directory, the screensaver will play its internal "
                                    "MIDI files."),
                     32, 40, 384, 45, true);
  Label3->resize(384, Label3->heightForWidth(384));  // its height follows the text
  DriveComboBox1 = Place(new TDriveComboBox(this), "DriveComboBox1", 32, 112, 385, 21);
  DirectoryListBox1 = Place(new TDirectoryListBox(this), "DirectoryListBox1", 32, 136, 385, 145);
  DirectoryListBox1->SetItemHeight(16);
  DriveComboBox1->SetDrives(MountedFileSystems());
  DriveComboBox1->SetDirList(DirectoryListBox1);

  connect(chkPlayMusic, &QCheckBox::toggled, this, [this] { chkPlayMusicClick(); });
  connect(DriveComboBox1, &TDriveComboBox::Change, this, [this] { DriveComboBox1Change(); });
  connect(DirectoryListBox1, &TDirectoryListBox::Change, this, [this] { DirectoryListBox1Change(); });
}

void TMusicPage::chkPlayMusicClick() { settings_.PlayMusic = chkPlayMusic->isChecked(); }

void TMusicPage::DriveComboBox1Change() {
  settings_.MusicDir = DirectoryListBox1->Directory().toStdString();
}

void TMusicPage::DirectoryListBox1Change() {
  settings_.MusicDir = DirectoryListBox1->Directory().toStdString();
}

}  // namespace qm::saver
