// The message boxes of the Qt frontends sit in the middle of the screen once shown, whatever their
// text makes of their size and wherever their parent window is.
#include "common/qt/message_box.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "tests/support/modal_box.h"

namespace qm {
namespace {

TEST(CentredMessageBox, SitsInTheMiddleOfTheScreenOnceShown) {
  QWidget parent;
  parent.setGeometry(10, 10, 200, 100);  // in a corner: the box centres on the screen, not on it
  parent.show();
  const QString texts[] = {
      "OK?",
      "A longer message that the box has to wrap onto a few lines before it knows its own height, "
      "which it learns only while it is being shown.",
      "Line one\nLine two\nLine three\nLine four",
  };
  for (QWidget* owner : {static_cast<QWidget*>(nullptr), &parent}) {
    for (const QString& text : texts) {
      SCOPED_TRACE(text.toStdString() + (owner != nullptr ? " (with parent)" : ""));
      CentredMessageBox box(QMessageBox::Warning, "Warning", text, QMessageBox::Ok, owner);
      test::ModalBoxAnswerer answer("OK");
      box.exec();
      ASSERT_EQ(answer.boxes, 1);
      EXPECT_TRUE(answer.Centred()) << answer.geometry.x() << "," << answer.geometry.y() << " "
                                    << answer.geometry.width() << "x" << answer.geometry.height();
    }
  }
}

}  // namespace
}  // namespace qm
