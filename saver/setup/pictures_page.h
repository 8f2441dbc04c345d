// The "Pictures" page: the picture chooser. It shows the show's twenty pictures two at a time as
// thumbnails, each with a check box, and two arrows that step through the ten pairs. The choice
// lives in ShowPictures (character n for picture n, "1" = shown).
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <string>

#include "saver/host/settings.h"

namespace qm::saver {

inline constexpr int kPictureCount = 20;

// Number of the picture on the left (1, 3, ..., 19); the right one is FirstPictureShown + 1.
extern int FirstPictureShown;

// The thumbnail files of the pair shown, in GetTempDirectory().
inline constexpr const char* kLeftThumbnailFile = "znvfq1.bmp";
inline constexpr const char* kRightThumbnailFile = "znvfq2.bmp";

// A picture's check box: reports MouseUp() after any mouse button pressed on it is released, by
// when a left click has toggled it.
class TPictureCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;

 signals:
  void MouseUp();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// ShowPictures with the mark of picture `picture` (from 1) set to `shown`. Positions that the
// string does not reach yet count as not shown and are filled with "0" first; a string longer
// than 1000 characters past the picture keeps at most 999 of them.
std::string WithPictureMark(const std::string& showPictures, int picture, bool shown);

class TPicturesPage : public QWidget {
  Q_OBJECT
 public:
  TPicturesPage(SaverSettings& settings, QWidget* parent = nullptr);

  // Writes and loads the thumbnails of the pair at FirstPictureShown and sets the captions, the
  // arrows and the marks. Throws when a thumbnail file cannot be written or read; the page may
  // then show a mixture of the old and the new pair.
  void ShowPicturePair();
  void btnNextPictureClick();
  void btnPreviousPictureClick();
  // Record the box's current state in ShowPictures.
  void chkboxImagePreview1MouseUp();
  void chkboxImagePreview2MouseUp();

  // Loads one thumbnail file into its picture.
  static void LoadThumbnail(QLabel* picture, const std::string& file);

  QLabel* Label26;
  QLabel* lblScreensaverContains;
  QLabel* imgPreview1;
  QLabel* imgPreview2;
  TPictureCheckBox* chkboxImagePreview1;
  TPictureCheckBox* chkboxImagePreview2;
  QPushButton* btnPreviousPicture;
  QPushButton* btnNextPicture;

 private:
  SaverSettings& settings_;
};

}  // namespace qm::saver
