// The sign-up form's rules on their own, through SignUpModel with a fake view: which box each
// typed text gets and in what order the form answers, what is handed to the browser, and the
// Cancel question. No Qt: these run wherever the model builds.
#include "maillist/signup_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::maillist {
namespace {

// Runs each handler of the model against a view that writes down the calls it receives, so a test
// compares one list to check both what happened and in which order. The view's text and its
// yes-or-no answer are plain members that a test sets before calling a handler. Reading the text
// is not logged, which leaves the model free to read it as often as it likes.
class FakeView : public SignUpView {
 public:
  std::string FieldText() const override { return field; }
  void SetFieldText(std::string_view text) override {
    field = std::string(text);
    log.push_back("set field");
  }
  void FocusField() override { log.push_back("focus"); }
  void Beep() override { log.push_back("beep"); }
  void ShowWarning(std::string_view text) override { log.push_back("warn " + std::string(text)); }
  bool Confirm(std::string_view text) override {
    log.push_back("ask " + std::string(text));
    return answer;
  }
  void OpenWebAddress(const std::string& address) override { log.push_back("open " + address); }
  void CloseForm() override { log.push_back("close"); }

  std::string field{kPlaceholder};
  bool answer = false;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST(SignUpModel, SubscribeAnswersEachTextInItsOrder) {
  const std::string sorry = "warn " + std::string(kSorry);
  struct Case {
    std::string typed;
    Log log;
    std::string fieldAfter;
  };
  // The placeholder is cleared after the warning and the focus, whereas a rejected address stays
  // in the field. An accepted address opens the page before the form closes, without a beep.
  const Case cases[] = {
      {std::string(kPlaceholder),
       {"beep", "warn " + std::string(kPleaseEnter), "focus", "set field"},
       ""},
      {"", {"beep", sorry, "focus"}, ""},
      {"me.you@example.com", {"beep", sorry, "focus"}, "me.you@example.com"},
      {"@example.com", {"beep", sorry, "focus"}, "@example.com"},
      {"me@example.com?", {"beep", sorry, "focus"}, "me@example.com?"},
      {"me@example.com",
       {"open http://lists.example.org/cgi-bin/sub.pl?email=me@example.com&list=plover&saver=1",
        "close"},
       "me@example.com"},
      {"a b#c@mail.example.com",
       {"open http://lists.example.org/cgi-bin/sub.pl?email=a%20b%23c@mail.example.com"
        "&list=plover&saver=1",
        "close"},
       "a b#c@mail.example.com"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FakeView view;
    SignUpModel model(view, "lists.example.org");
    // The text is set after the model is built, so the model has to read it at the click. The
    // exact log also shows that construction calls none of the logged methods.
    view.field = c.typed;
    model.Button1Click();
    EXPECT_EQ(view.log, c.log);
    EXPECT_EQ(view.field, c.fieldAfter);
  }
}

TEST(SignUpModel, CancelAsksAndOnlyYesCloses) {
  for (const bool yes : {false, true}) {
    FakeView view;
    SignUpModel model(view, "lists.example.org");
    view.answer = yes;
    model.Button2Click();
    // The beep comes before the question, and a "no" must leave nothing after it in the log.
    Log expected{"beep", "ask " + std::string(kExitQuestion)};
    if (yes) expected.push_back("close");
    EXPECT_EQ(view.log, expected);
  }
}

TEST(SignUpModel, OnlyAClickClearsAndOnlyThePlaceholder) {
  FakeView view;
  SignUpModel model(view, "lists.example.org");
  model.FormActivate();
  EXPECT_EQ(view.log, Log{"focus"});
  EXPECT_EQ(view.field, kPlaceholder) << "focus alone keeps it";
  model.edtEmailAddressClick();
  EXPECT_EQ(view.field, "");
  // One extra character makes it the user's own text, so the comparison must be with the whole
  // placeholder and not with its beginning.
  view.field = std::string(kPlaceholder) + "x";
  model.edtEmailAddressClick();
  EXPECT_EQ(view.field, std::string(kPlaceholder) + "x");
}

}  // namespace
}  // namespace qm::maillist
