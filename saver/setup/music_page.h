// The "Music" page: whether the show plays music, and the folder of the user's own MIDI files.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include "saver/host/settings.h"
#include "saver/setup/folder_list.h"

namespace qm::saver {

class TMusicPage : public QWidget {
  Q_OBJECT
 public:
  TMusicPage(SaverSettings& settings, QWidget* parent = nullptr);

  void chkPlayMusicClick();
  // Both set MusicDir to the folder list's current folder.
  void DriveComboBox1Change();
  void DirectoryListBox1Change();

  QCheckBox* chkPlayMusic;
  QLabel* Label3;
  TDriveComboBox* DriveComboBox1;
  TDirectoryListBox* DirectoryListBox1;

 private:
  SaverSettings& settings_;
};

}  // namespace qm::saver
