// The sign-up form on Qt's offscreen platform, driven through QTest, with the beep, the boxes and
// the URL handler replaced by recorders.
#include "maillist/qt/tfrm.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "common/qt/picture_view.h"
#include "common/qt/utf8_text.h"
#include "tests/support/modal_box.h"

namespace qm::maillist {
namespace {

// Drives the form as a user would and judges it by what reaches its services. The fixture builds a
// Tfrm whose services come from a Recorder, shows it and waits until it is active; the cases then
// send clicks and keys and compare the recorded beeps, warnings, questions and URLs with the
// field's text, the focus and the form's visibility. A hidden form stands for a finished program.
// The last cases leave the recorder aside and look at the message boxes themselves.
constexpr const char* kHost = "lists.example.org";

// Counts and lists grow over the whole test, so a case that checks several inputs clears them or
// expects running totals.
struct Recorder {
  int beeps = 0;
  std::vector<QString> warnings;
  std::vector<QString> questions;
  bool answer = false;  // the answer to the next question
  std::vector<QUrl> urls;

  // The callbacks hold this, so the recorder must stay at its address and outlive any form given
  // them.
  TfrmServices Services() {
    TfrmServices s;
    s.Beep = [this] { ++beeps; };
    s.Warn = [this](QWidget*, const QString& text) { warnings.push_back(text); };
    s.Confirm = [this](QWidget*, const QString& text) {
      questions.push_back(text);
      return answer;
    };
    s.OpenUrl = [this](const QUrl& url) { urls.push_back(url); };
    return s;
  }
};

class TfrmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The null image leaves the left panel without artwork, which the colour check in the layout
    // test relies on.
    form_ = std::make_unique<Tfrm>(kHost, QImage(), rec_.Services());
    form_->show();
    form_->activateWindow();
    // Focus checks need an active window, and activation arrives through the event loop; the wait
    // is bounded to five seconds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get(), 5000));
  }

  QLineEdit* Field() const { return form_->edtEmailAddress; }

  // Types into the emptied field and presses Subscribe.
  void Subscribe(const QString& address) {
    // The field starts with the placeholder and typed keys are added to it, so without this the
    // address would follow the placeholder's text.
    Field()->clear();
    QTest::keyClicks(Field(), address);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
  }

  // Declared before form_ and so destroyed after it: the form's services point into this recorder.
  Recorder rec_;
  std::unique_ptr<Tfrm> form_;
};

TEST_F(TfrmTest, LayoutTextsAndColours) {
  EXPECT_EQ(form_->windowTitle(), "Sign Onto the Mailing List");
  EXPECT_EQ(form_->size(), QSize(493, 356));
  // Equal minimum and maximum sizes are what keep the user from resizing the form.
  EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
  EXPECT_FALSE(form_->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(form_->font().pointSize(), 8);

  struct Place {
    QWidget* w;
    QRect r;
  };
  // Positions are relative to the parent widget. Panel1 starts at x = 160 while Panel2 is 161
  // wide, so they share one column; the buttons at y = 320 lie below both panels, which end at
  // 313.
  for (auto [w, r] :
       {Place{form_->Panel2, {0, 0, 161, 313}}, Place{form_->Image1, {0, 0, 161, 313}},
        Place{form_->Panel1, {160, 0, 337, 313}}, Place{form_->Label1, {16, 16, 305, 81}},
        Place{form_->Label2, {16, 104, 305, 57}}, Place{form_->Label3, {16, 168, 305, 105}},
        Place{form_->edtEmailAddress, {16, 280, 305, 21}},
        Place{form_->Button1, {320, 320, 75, 25}}, Place{form_->Button2, {408, 320, 75, 25}}})
    EXPECT_EQ(w->geometry(), r) << w->objectName().toStdString();
  EXPECT_EQ(form_->Image1->parentWidget(), form_->Panel2);
  EXPECT_EQ(form_->edtEmailAddress->parentWidget(), form_->Panel1);

  EXPECT_EQ(form_->Label1->text(),
            "Sign onto the PLOVER e-mail list for free announcements of new screensavers!");
  EXPECT_TRUE(form_->Label1->font().bold());
  EXPECT_EQ(form_->Label1->font().pointSize(), 12);
  EXPECT_TRUE(form_->Label2->text().endsWith("press the \"Subscribe\" button."));
  EXPECT_TRUE(form_->Label3->text().startsWith("This will open a new browser window"));
  for (QLabel* l : {form_->Label1, form_->Label2, form_->Label3}) EXPECT_TRUE(l->wordWrap());
  EXPECT_EQ(Field()->text(), FromUtf8(kPlaceholder));
  EXPECT_EQ(Field()->maxLength(), 60);
  EXPECT_EQ(form_->Button1->text(), "&Subscribe");
  EXPECT_EQ(form_->Button2->text(), "&Cancel");

  // The panels as drawn: navy left (no artwork given), white right.
  QImage shot = form_->grab().toImage();
  // The points avoid text and controls: the middle of the left panel, a spot above Label1 in the
  // right one, and the strip under the panels to the left of the buttons.
  EXPECT_EQ(shot.pixelColor(80, 150), QColor(0, 0, 128));
  EXPECT_EQ(shot.pixelColor(170, 5), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(5, 340), form_->palette().color(QPalette::Button).toRgb());

  QPoint centre = form_->screen()->availableGeometry().center();
  // Centring halves whole pixels, so the centres may differ by a pixel in each direction.
  EXPECT_LE((form_->frameGeometry().center() - centre).manhattanLength(), 2)
      << form_->frameGeometry().x() << "," << form_->frameGeometry().y() << " "
      << form_->geometry().x() << "," << form_->geometry().y();
}

TEST(TfrmArtwork, ShownInTheLeftPanel) {
  QImage art(161, 313, QImage::Format_Indexed8);
  art.setColorTable({qRgb(200, 30, 40), qRgb(10, 200, 20)});
  // A new QImage has undefined pixels; this gives the rows above 200 index 0 before the loop sets
  // the rest to 1.
  art.fill(0);
  for (int y = 200; y < 313; ++y)
    for (int x = 0; x < 161; ++x) art.setPixel(x, y, 1);
  Recorder rec;
  Tfrm form(kHost, art, rec.Services());
  QImage shot = form.grab().toImage();
  // The two rows tell the right way up from a flip: upside down, the second colour would fill rows
  // 0 to 112 and appear at row 100.
  EXPECT_EQ(shot.pixelColor(80, 100), QColor(200, 30, 40));
  EXPECT_EQ(shot.pixelColor(80, 250), QColor(10, 200, 20));
}

TEST_F(TfrmTest, FocusAloneKeepsThePlaceholder) {
  EXPECT_EQ(QApplication::focusWidget(), Field());
  // The x lands after the placeholder, so gaining focus neither clears the text nor leaves it
  // selected, where typing would replace it.
  QTest::keyClicks(Field(), "x");
  EXPECT_EQ(Field()->text(), FromUtf8(kPlaceholder) + "x");
}

TEST_F(TfrmTest, ClickClearsOnlyThePlaceholder) {
  QTest::mouseClick(Field(), Qt::LeftButton);
  EXPECT_EQ(Field()->text(), "");
  // A second click must leave an address alone, since the user may click only to move the cursor.
  QTest::keyClicks(Field(), "me@example.com");
  QTest::mouseClick(Field(), Qt::LeftButton);
  EXPECT_EQ(Field()->text(), "me@example.com");
  Field()->setText(FromUtf8(kPlaceholder) + " ");  // not the whole text
  QTest::mouseClick(Field(), Qt::LeftButton);
  EXPECT_EQ(Field()->text(), FromUtf8(kPlaceholder) + " ");
}

TEST_F(TfrmTest, PlaceholderGetsPleaseEnterAndIsCleared) {
  // The untouched placeholder has its own message and is emptied, unlike a mistyped address, which
  // stays in the field.
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  EXPECT_EQ(rec_.warnings, std::vector<QString>{FromUtf8(kPleaseEnter)});
  EXPECT_EQ(rec_.beeps, 1);
  EXPECT_EQ(Field()->text(), "");
  EXPECT_EQ(QApplication::focusWidget(), Field());
  EXPECT_TRUE(rec_.urls.empty());
  EXPECT_TRUE(form_->isVisible());
}

TEST_F(TfrmTest, EmptyFieldGetsSorryNotPleaseEnter) {
  // Empty text is not the placeholder, so it goes on to the address check and fails there.
  Subscribe("");
  EXPECT_EQ(rec_.warnings, std::vector<QString>{FromUtf8(kSorry)});
  EXPECT_EQ(rec_.beeps, 1);
  EXPECT_TRUE(rec_.urls.empty());
  EXPECT_TRUE(form_->isVisible());
}

TEST_F(TfrmTest, EachFailingFormGetsSorryAndStays) {
  // Each breaks the address differently: nothing before the @, a leading dot, a dot only before
  // the @, no dot, no @, a trailing dot, and then the characters <, >, ? and &.
  for (const char* bad : {"@example.com", ".me@example.com", "me.you@example", "me@examplecom",
                          "me.example.com", "me@example.com.", "me<@example.com", "me@exa>mple.com",
                          "me?@example.com", "me@example.com&x"}) {
    rec_.warnings.clear();
    Subscribe(bad);
    EXPECT_EQ(rec_.warnings, std::vector<QString>{FromUtf8(kSorry)}) << bad;
    EXPECT_EQ(Field()->text(), bad);  // the text stays for another try
    EXPECT_EQ(QApplication::focusWidget(), Field()) << bad;
  }
  EXPECT_TRUE(rec_.urls.empty());
  EXPECT_TRUE(form_->isVisible());
}

TEST_F(TfrmTest, PassingAddressOpensTheEncodedUrlAndEnds) {
  // The address check lets a space through, so the encoding has to deal with it.
  Subscribe("John Smith@mail.example.com");
  ASSERT_EQ(rec_.urls.size(), 1u);
  // FullyEncoded keeps %20 as it is sent; the default form of toString may show it as a plain
  // space.
  EXPECT_EQ(rec_.urls[0].toString(QUrl::FullyEncoded).toStdString(),
            "http://lists.example.org/cgi-bin/sub.pl?email=John%20Smith@mail.example.com"
            "&list=plover&saver=1");
  EXPECT_TRUE(rec_.warnings.empty());
  EXPECT_EQ(rec_.beeps, 0);
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(TfrmTest, HashAndPlusReachThePageAsTyped) {
  // Left bare, the # would start a fragment and cut off list and saver, and the + could be read as
  // a space. The % must become %25 exactly once, which a second encoding by QUrl would break.
  Subscribe("a+b#c%d=e@mail.example.com");
  ASSERT_EQ(rec_.urls.size(), 1u);
  const QUrl& url = rec_.urls[0];
  EXPECT_TRUE(url.isValid());
  EXPECT_FALSE(url.hasFragment());
  EXPECT_EQ(url.query(QUrl::FullyEncoded).toStdString(),
            "email=a%2Bb%23c%25d%3De@mail.example.com&list=plover&saver=1");
}

TEST_F(TfrmTest, EnterPressesSubscribe) {
  Field()->clear();
  QTest::keyClicks(Field(), "me@example.com");
  // Return is sent to the field, not to the button, so this relies on Subscribe being the form's
  // default button.
  QTest::keyClick(Field(), Qt::Key_Return);
  ASSERT_EQ(rec_.urls.size(), 1u);
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(TfrmTest, EscapeAsksAndOnlyYesEnds) {
  Field()->clear();
  QTest::keyClicks(Field(), "half typed");
  // Answering no must leave the form open and the half-typed text untouched.
  rec_.answer = false;
  QTest::keyClick(Field(), Qt::Key_Escape);
  EXPECT_EQ(rec_.questions, std::vector<QString>{FromUtf8(kExitQuestion)});
  EXPECT_EQ(rec_.beeps, 1);
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(Field()->text(), "half typed");

  rec_.answer = true;
  QTest::keyClick(Field(), Qt::Key_Escape);
  // Two in all: the recorder still holds the question from the first Escape.
  EXPECT_EQ(rec_.questions.size(), 2u);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_TRUE(rec_.urls.empty());
}

TEST_F(TfrmTest, EnterOnFocusedCancelPressesCancel) {
  form_->Button2->setFocus();
  QTest::keyClick(form_->Button2, Qt::Key_Return);
  // One question shows that Return pressed the focused Cancel and not the default Subscribe. The
  // answer stays at false, so the form is not ended.
  EXPECT_EQ(rec_.questions.size(), 1u);
  EXPECT_TRUE(rec_.urls.empty());
}

TEST_F(TfrmTest, ClosingByTheTitleBarDoesNotAsk) {
  EXPECT_TRUE(form_->close());
  EXPECT_TRUE(rec_.questions.empty());
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(TfrmTest, FieldTakesSixtyCharacters) {
  Field()->clear();
  // The ten characters beyond the limit are dropped; the first sixty stay.
  QTest::keyClicks(Field(), QString(70, QChar('a')));
  EXPECT_EQ(Field()->text(), QString(60, QChar('a')));
}

TEST(TfrmBoxes, WarningAndConfirmAsTheSystemShowsThem) {
  auto warning = MakeWarningBox(nullptr, FromUtf8(kSorry));
  EXPECT_EQ(warning->windowTitle(), "Warning");
  EXPECT_EQ(warning->icon(), QMessageBox::Warning);
  EXPECT_EQ(warning->text(), FromUtf8(kSorry));
  ASSERT_EQ(warning->buttons().size(), 1);
  EXPECT_EQ(warning->buttons()[0]->text(), "OK");

  auto confirm = MakeConfirmBox(nullptr, FromUtf8(kExitQuestion));
  EXPECT_EQ(confirm->windowTitle(), "Confirm");
  EXPECT_EQ(confirm->icon(), QMessageBox::Question);
  std::vector<QString> captions;
  for (QAbstractButton* b : confirm->buttons()) captions.push_back(b->text());
  // Sorted so that the check does not depend on the order in which the box lists its buttons.
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(captions, (std::vector<QString>{"&No", "&Yes"}));
}

// The real modal boxes, answered as a user would: the answer comes back, and each box sits in the
// middle of the screen once its layout has settled.
TEST(TfrmBoxes, RealBoxesAnswerAndSitInTheMiddleOfTheScreen) {
  Recorder rec;
  Tfrm form(kHost, QImage(), rec.Services());
  form.show();
  const TfrmServices desktop = TfrmServices::Desktop();
  struct Case {
    const char* answer;
    bool yes;
  };
  for (const Case& c : {Case{"&Yes", true}, Case{"&No", false}}) {
    SCOPED_TRACE(c.answer);
    // Set up before the call because Confirm blocks until the box is answered.
    test::ModalBoxAnswerer answer(c.answer);
    EXPECT_EQ(desktop.Confirm(&form, FromUtf8(kExitQuestion)), c.yes);
    // For No the expected result is false, which alone would not prove that the button was pressed
    // in time.
    EXPECT_FALSE(answer.timedOut);
    EXPECT_EQ(answer.title, "Confirm");
    EXPECT_TRUE(answer.Centred()) << answer.geometry.x() << "," << answer.geometry.y();
  }
  for (std::string_view text : {kPleaseEnter, kSorry}) {
    test::ModalBoxAnswerer answer("OK");
    desktop.Warn(&form, FromUtf8(text));
    // Warn returns nothing, so the answerer's record is the only evidence that exactly one box
    // appeared.
    EXPECT_EQ(answer.boxes, 1);
    EXPECT_EQ(answer.title, "Warning");
    EXPECT_EQ(answer.text, FromUtf8(text));
    EXPECT_TRUE(answer.Centred()) << answer.geometry.x() << "," << answer.geometry.y();
  }
}

}  // namespace
}  // namespace qm::maillist
