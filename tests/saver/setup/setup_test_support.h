// What the settings-dialog tests share: a fixture with a private home, the error box, the
// question box and the browser replaced by recorders, the key store's values, and input helpers
// that click controls where a user would.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QStyleOptionButton>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "saver/settings/settings.h"
#include "saver/setup/qt/check_list_box.h"
#include "saver/setup/qt/error_box.h"
#include "saver/setup/qt/link_label.h"
#include "saver/setup/qt/setup_dialog.h"
#include "tests/support/temp_home.h"

QT_BEGIN_NAMESPACE
// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace qm::saver::test {

// A value in the settings key: a DWORD or a string (neither when it is missing).
struct Stored {
  std::optional<std::int32_t> dword;
  std::optional<std::string> text;
  friend bool operator==(const Stored&, const Stored&) = default;
};

inline void Store(const char* key, const std::string& name, const Stored& v) {
  platform::Registry reg;
  ASSERT_TRUE(reg.OpenKey(key, true));
  if (v.dword) reg.WriteInteger(name, *v.dword);
  if (v.text) reg.WriteString(name, *v.text);
}
inline void Store(const std::string& name, const Stored& v) {
  Store(kSettingsKey, name, v);
}

inline Stored Read(const std::string& name) {
  platform::Registry reg;
  if (!reg.OpenKey(kSettingsKey, false)) return {};
  switch (reg.GetDataType(name)) {
    case platform::RegistryValueType::kDword:
      return {reg.ReadInteger(name), std::nullopt};
    case platform::RegistryValueType::kString:
      return {std::nullopt, reg.ReadString(name)};
    default:
      return {};
  }
}

// Clicks a check box on its indicator, where a user clicks.
inline void ClickBox(QCheckBox* box) {
  QStyleOptionButton opt;
  opt.initFrom(box);
  const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
  QTest::mouseClick(box, Qt::LeftButton, {}, r.center());
}

// A user's double click: press and release, then the double-click event and its release. (Qt's
// test double click sends the double-click event alone.)
inline void DoubleClick(QWidget* w, QPoint at) {
  QTest::mouseClick(w, Qt::LeftButton, {}, at);
  QTest::mouseDClick(w, Qt::LeftButton, {}, at);
}

// Clicks entry `row` of a check list, on its check mark or on its text.
inline void ClickEntry(TCheckListBox* list, int row, bool onCheckMark) {
  QListWidgetItem* item = list->item(row);
  list->scrollToItem(item);
  QStyleOptionViewItem opt;
  opt.initFrom(list->viewport());
  opt.widget = list;
  opt.rect = list->visualItemRect(item);
  opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  const QRect check =
      list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
  const QPoint at =
      onCheckMark ? check.center() : QPoint(opt.rect.right() - 30, opt.rect.center().y());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

class SetupFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::make_unique<qm::test::TempHome>();
    Settings() = SaverSettings{};
    SetErrorBox([this](QWidget*, const QString& text) { errors.push_back(text.toStdString()); });
    SetUrlOpener([this](const QUrl& url) { urls.push_back(url.toString().toStdString()); });
    SetQuestionBox([this](QWidget*, const QString& text) {
      questions.push_back(text.toStdString());
      return answerYes;
    });
  }
  void TearDown() override {
    dialog.reset();
    SetErrorBox({});
    SetUrlOpener({});
    SetQuestionBox({});
    errors.clear();
    urls.clear();
    home.reset();
  }

  // As the start-up does it: create the dialog, load the settings, show it; the dialog becomes
  // active from the event loop.
  TSetup& Open() {
    dialog = std::make_unique<TSetup>();
    LoadSettings();
    dialog->show();
    QCoreApplication::processEvents();
    return *dialog;
  }

  std::string RegistryText() const { return qm::test::ReadFile(home->RegistryFile()); }

  std::unique_ptr<qm::test::TempHome> home;  // a fresh one for every SetUp
  std::unique_ptr<TSetup> dialog;
  std::vector<std::string> errors;
  std::vector<std::string> urls;
  std::vector<std::string> questions;  // asked by the question box, answered with answerYes
  bool answerYes = true;
};

}  // namespace qm::saver::test
