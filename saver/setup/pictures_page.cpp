#include "saver/setup/pictures_page.h"

#include <QMouseEvent>
#include <QPixmap>

#include "saver/host/paths.h"
#include "saver/setup/bitmaps.h"
#include "saver/setup/error_box.h"
#include "saver/setup/page_layout.h"
#include "saver/slideshow/media.h"

namespace qm::saver {

int FirstPictureShown = 1;

namespace {

constexpr std::size_t kMaxTail = 999;

bool MarkAt(const std::string& s, int picture) {
  const auto i = static_cast<std::size_t>(picture - 1);
  return i < s.size() && s[i] == '1';
}

std::string ThumbnailName(int picture) { return "MINI" + std::to_string(picture); }

}  // namespace

void TPictureCheckBox::mouseReleaseEvent(QMouseEvent* event) {
  QCheckBox::mouseReleaseEvent(event);
  emit MouseUp();
}

std::string WithPictureMark(const std::string& showPictures, int picture, bool shown) {
  const auto before = static_cast<std::size_t>(picture - 1);
  std::string result = showPictures.substr(0, std::min(before, showPictures.size()));
  result.resize(before, '0');
  result += shown ? '1' : '0';
  if (showPictures.size() > before + 1) result += showPictures.substr(before + 1, kMaxTail);
  return result;
}

TPicturesPage::TPicturesPage(SaverSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
  setObjectName(QStringLiteral("TabPictures"));
  Label26 = MakeLabel(this, "Label26",
                      QStringLiteral("Check the pictures that you would like to display."), 8, 16,
                      409, 15);
  Label26->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  lblScreensaverContains = MakeLabel(this, "lblScreensaverContains", QString(), 8, 32, 409, 15);
  lblScreensaverContains->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  imgPreview1 = MakeLabel(this, "imgPreview1", QString(), 56, 104, 153, 115);
  imgPreview2 = MakeLabel(this, "imgPreview2", QString(), 224, 104, 153, 115);
  chkboxImagePreview1 = Place(new TPictureCheckBox(QStringLiteral("Picture 1"), this),
                              "chkboxImagePreview1", 56, 248, 153, 17);
  chkboxImagePreview1->setChecked(true);
  chkboxImagePreview2 = Place(new TPictureCheckBox(QStringLiteral("Picture 2"), this),
                              "chkboxImagePreview2", 224, 248, 149, 17);
  chkboxImagePreview2->setChecked(true);
  btnPreviousPicture = Place(new QPushButton(QStringLiteral("<--"), this), "btnPreviousPicture", 8,
                             152, 33, 25);
  btnPreviousPicture->setEnabled(false);
  btnNextPicture =
      Place(new QPushButton(QStringLiteral("-->"), this), "btnNextPicture", 392, 152, 33, 25);

  connect(btnNextPicture, &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { btnNextPictureClick(); }); });
  connect(btnPreviousPicture, &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { btnPreviousPictureClick(); }); });
  connect(chkboxImagePreview1, &TPictureCheckBox::MouseUp, this,
          [this] { chkboxImagePreview1MouseUp(); });
  connect(chkboxImagePreview2, &TPictureCheckBox::MouseUp, this,
          [this] { chkboxImagePreview2MouseUp(); });
}

void TPicturesPage::LoadThumbnail(QLabel* picture, const std::string& file) {
  picture->setPixmap(QPixmap::fromImage(LoadPictureFile(GetTempDirectory() + file)));
}

void TPicturesPage::ShowPicturePair() {
  const int left = FirstPictureShown;
  const int right = FirstPictureShown + 1;
  ExtractResourceToFile(ThumbnailName(left), GetTempDirectory() + kLeftThumbnailFile, "BMP");
  ExtractResourceToFile(ThumbnailName(right), GetTempDirectory() + kRightThumbnailFile, "BMP");
  LoadThumbnail(imgPreview1, kLeftThumbnailFile);
  LoadThumbnail(imgPreview2, kRightThumbnailFile);
  chkboxImagePreview1->setText(QStringLiteral("Picture %1").arg(left));
  chkboxImagePreview2->setText(QStringLiteral("Picture %1").arg(right));
  btnNextPicture->setEnabled(left != kPictureCount - 1);
  btnPreviousPicture->setEnabled(left != 1);
  // The boxes have no handler that these changes could run.
  chkboxImagePreview1->setChecked(MarkAt(settings_.ShowPictures, left));
  chkboxImagePreview2->setChecked(MarkAt(settings_.ShowPictures, right));
}

void TPicturesPage::btnNextPictureClick() {
  // Never past the last pair, even if the arrow were pressed there.
  FirstPictureShown += 2;
  if (FirstPictureShown > kPictureCount - 1) FirstPictureShown = kPictureCount - 1;
  ShowPicturePair();
}

void TPicturesPage::btnPreviousPictureClick() {
  FirstPictureShown -= 2;
  if (FirstPictureShown < 1) FirstPictureShown = 1;
  ShowPicturePair();
}

void TPicturesPage::chkboxImagePreview1MouseUp() {
  settings_.ShowPictures =
      WithPictureMark(settings_.ShowPictures, FirstPictureShown, chkboxImagePreview1->isChecked());
}

void TPicturesPage::chkboxImagePreview2MouseUp() {
  settings_.ShowPictures = WithPictureMark(settings_.ShowPictures, FirstPictureShown + 1,
                                           chkboxImagePreview2->isChecked());
}

}  // namespace qm::saver
