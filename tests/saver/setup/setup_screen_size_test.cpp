// The dialog on screens of a given size in pixels, some on a scaled desktop. Qt's offscreen
// platform takes its screen from a configuration file named in QT_QPA_PLATFORM, which must be set
// before the application starts: this binary is built once per size (QM_SCREEN_CONFIG,
// QM_SCREEN_SIZE, QM_SCREEN_SUITE, QM_EXPECT_LOW_RESOLUTION).
#include <stdlib.h>

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <cstring>

#include "common/qt/picture_view.h"
#include "saver/setup/qt/bitmaps.h"
#include "saver/setup/qt/picture_check_box.h"
#include "saver/setup/setup_layout.h"
#include "saver/setup/setup_model.h"
#include "tests/saver/setup/setup_test_support.h"

namespace {
// Runs before main() creates the application.
const bool kScreenChosen = [] {
  const char* chosen = getenv("QT_QPA_PLATFORM");
  if (chosen == nullptr || std::strcmp(chosen, "offscreen") == 0)
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" QM_SCREEN_CONFIG, 1);
  return true;
}();
}  // namespace

namespace qm::saver {
namespace {

using test::Read;
using test::Store;
using test::Stored;

// The suite is named after the size (QM_SCREEN_SUITE), so that each binary's test has its own name.
class QM_SCREEN_SUITE : public test::SetupFixture {};

TEST_F(QM_SCREEN_SUITE, WarningAndPlacementBoxesFollowTheScreenSize) {
  ASSERT_TRUE(kScreenChosen);
  // The screen's own pixels: on a scaled desktop Qt's sizes are the scaled ones.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize pixels = screen->size() * screen->devicePixelRatio();
  ASSERT_EQ(QString("%1x%2").arg(pixels.width()).arg(pixels.height()), QM_SCREEN_SIZE);
  Store("StretchImagesToFit", {0, std::nullopt});
  Store("RandomImagePosition", {1, std::nullopt});
  Open();
  using C = SetupControl;
  QCheckBox* stretch = dialog->Control<QCheckBox>(C::chkStretchImagesToFit);
  QCheckBox* random = dialog->Control<QCheckBox>(C::chkRandomImagePosition);
  EXPECT_TRUE(random->isChecked());
  EXPECT_FALSE(stretch->isChecked());
  EXPECT_FALSE(stretch->isEnabled());

  const QImage full = ToImage(dialog->Model().Monitor().imgFullScreen);
  const QImage preview =
      dialog->Control<PictureView>(C::imgMonitor)->Image().convertToFormat(QImage::Format_RGB32);
  const QString warning = dialog->Control<QLabel>(C::lblLowResWarning)->text();
  if (QM_EXPECT_LOW_RESOLUTION) {
    EXPECT_EQ(warning,
              "Your screen is set up with a small resolution. Thus, the images will be scaled to "
              "full-screen.");
    EXPECT_FALSE(random->isEnabled());
    // Whatever the boxes say, the preview shows the full-screen sample.
    EXPECT_EQ(preview.pixel(12, 10), full.pixel(0, 0));
    EXPECT_EQ(preview.pixel(89, 68), full.pixel(76, 57));
  } else {
    EXPECT_TRUE(warning.isEmpty());
    EXPECT_TRUE(random->isEnabled());
    EXPECT_NE(preview.pixel(89, 68), full.pixel(76, 57));
  }
  // OK writes the stored states back unchanged.
  QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
  EXPECT_EQ(Read("StretchImagesToFit"), (Stored{0, std::nullopt}));
  EXPECT_EQ(Read("RandomImagePosition"), (Stored{1, std::nullopt}));
}

// Every text of every page fits its control as laid out, at this screen's scale too: measured
// with the control's own font, a label's text (wrapped where it wraps) within its rectangle, a
// check box's beside its mark, a button's within its face.
TEST_F(QM_SCREEN_SUITE, EveryTextFitsItsControl) {
  Open();
  ASSERT_TRUE(errors.empty()) << errors.front();
  for (const ControlLayout& row : SetupLayout()) {
    QWidget* control = dialog->Control(row.id);
    ASSERT_NE(control, nullptr) << row.name;
    QString text;
    int room = row.place.Width();
    int flags = Qt::AlignLeft | Qt::AlignTop;
    if (auto* label = qobject_cast<QLabel*>(control)) {
      text = row.id == SetupControl::lblLowResWarning ? QString::fromLatin1(kLowResWarning)
                                                      : label->text();
      if (label->wordWrap()) flags |= Qt::TextWordWrap;
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
      text = box->text();
      room -= box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
              box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
      flags |= Qt::TextShowMnemonic;
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      text = button->text();
      room -= 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
      flags |= Qt::TextShowMnemonic;
    }
    if (text.isEmpty()) continue;
    SCOPED_TRACE(std::string(row.name) + ": " + text.toStdString());
    const QRect needed = control->fontMetrics().boundingRect(QRect(0, 0, room, 10000), flags, text);
    EXPECT_LE(needed.width(), room);
    EXPECT_LE(needed.height(), row.place.Height());
  }
}

}  // namespace
}  // namespace qm::saver
