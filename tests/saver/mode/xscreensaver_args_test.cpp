// How XScreenSaver's window arguments and XSCREENSAVER_WINDOW are read, and where the pictures
// of a show come from: --folder, the stored folder, the daemon's image folder.
#include "saver/mode/xscreensaver_args.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_dirs.h"
#include "saver/mode/run_mode.h"

namespace qm::saver {
namespace {

// Checks the chain that decides where a show draws and which pictures it takes. ParseEmbedRequest
// turns arguments and environment into a target, ShowDaemonWindow decides from the globals
// RunMode, TestMode and EmbedWindow whether a daemon's window is used, and ParseFolderOption
// yields the option that ChoosePictureFolder weighs against the stored folder and the daemon's
// preferences. Most cases are rows of a table walked by one loop, with environment and preferences
// passed in as plain values. Only the first test changes globals, and it restores them at its end.
TEST(ShowDaemonWindowTest, OnlyTheShowOfSaverModeDrawsIntoTheDaemonsWindow) {
  const struct {
    const char* name;
    RunModeKind mode;
    bool testMode;
    std::optional<unsigned long> embed;
    std::optional<unsigned long> shown;
  } cases[] = {
      {"SaverModeInTheDaemonsWindow", RunModeKind::Saver, false, 0x400008, 0x400008},
      {"SaverModeOwnWindow", RunModeKind::Saver, false, std::nullopt, std::nullopt},
      {"TestRunOfTheSettingsDialog", RunModeKind::Saver, true, 0x400008, std::nullopt},
      {"Configure", RunModeKind::Configure, false, 0x400008, std::nullopt},
      {"Preview", RunModeKind::Preview, false, 0x400008, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All three globals are set for every row, so that no row depends on what the one before it
    // left.
    RunMode = c.mode;
    TestMode = c.testMode;
    EmbedWindow = c.embed;
    EXPECT_EQ(ShowDaemonWindow(), c.shown);
  }
  // The globals outlive this test, and later tests in the same process would see the last row's
  // values. A failed EXPECT does not leave the function, so these lines are still reached.
  RunMode = RunModeKind::Saver;
  TestMode = false;
  EmbedWindow.reset();
}

// An "0x" or "0X" prefix is taken once and must be followed by hex digits: "0x" alone and "0x0x5"
// are refused. Without the prefix the text is read as decimal, so "1a" is refused and not taken as
// hex. Zero counts as no window in either notation.
TEST(ParseWindowIdTest, HexAndDecimalOnly) {
  const struct {
    const char* text;
    std::optional<unsigned long> id;
  } cases[] = {
      {"0x400008", 0x400008},
      {"0X1A", 0x1A},
      {"0x1a", 0x1A},
      {"4194312", 4194312},
      {"0xFFFFFFFF", 0xFFFFFFFFUL},
      {"4294967295", 4294967295UL},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"0x0", std::nullopt},
      {"0x", std::nullopt},
      {"0x100000000", std::nullopt},
      {"4294967296", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"0x-5", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"12x", std::nullopt},
      {"0x1g", std::nullopt},
      {"1a", std::nullopt},
      {"0x0x5", std::nullopt},
  };
  // The quotes in the message make the blanks of " 12" and "12 " visible.
  for (const auto& c : cases) EXPECT_EQ(ParseWindowId(c.text), c.id) << "'" << c.text << "'";
}

// The views in args point at string literals in the cases, so they stay valid for the whole call.
EmbedRequest Parse(std::vector<std::string_view> args, const char* env = nullptr) {
  return ParseEmbedRequest(args, env);
}

using Target = EmbedRequest::Target;

// Option names match in any case and with one or two dashes, but only as a whole: "---root" and
// "-rooted" are ignored without an error. The id has to be the argument after its option, so
// "-window-id=0x10" is ignored too.
TEST(ParseEmbedRequestTest, WhatTheArgumentsAndTheEnvironmentSelect) {
  const struct {
    std::vector<std::string_view> args;
    const char* env;
    Target target;
    unsigned long window;
  } cases[] = {
      // None of the conventions: the show's own window, whatever else is on the line.
      {{}, nullptr, Target::kOwnWindow, 0},
      {{"/s"}, nullptr, Target::kOwnWindow, 0},
      {{"/s"}, "", Target::kOwnWindow, 0},
      // The daemon: --root and XSCREENSAVER_WINDOW.
      {{"--root"}, "0x400008", Target::kWindow, 0x400008},
      {{"-root"}, "4194312", Target::kWindow, 4194312},
      {{"-root"}, nullptr, Target::kRootWindow, 0},
      {{"-ROOT"}, "", Target::kRootWindow, 0},
      {{"/s"}, "0x1200003", Target::kWindow, 0x1200003},
      // The settings dialog's preview adds --window-id to the command line; it wins.
      {{"--root", "--window-id", "0x2A00007"}, "0x400008", Target::kWindow, 0x2A00007},
      {{"-window-id", "77", "-root"}, nullptr, Target::kWindow, 77},
      {{"-Window-Id", "0x10"}, nullptr, Target::kWindow, 0x10},
      {{"-window-id", "0x10", "--window-id", "0x20"}, nullptr, Target::kWindow, 0x20},
      // A malformed XSCREENSAVER_WINDOW does not matter where a window id was given.
      {{"-window-id", "0x10"}, "junk", Target::kWindow, 0x10},
      // Near misses are not the conventions.
      {{"---root"}, nullptr, Target::kOwnWindow, 0},
      {{"root"}, nullptr, Target::kOwnWindow, 0},
      {{"-rooted"}, nullptr, Target::kOwnWindow, 0},
      {{"-window-id=0x10"}, nullptr, Target::kOwnWindow, 0},
  };
  for (const auto& c : cases) {
    std::string line;
    for (std::string_view a : c.args) line += std::string(a) + " ";
    const EmbedRequest r = Parse(c.args, c.env);
    // Checked for every row, including the one with "junk" in the environment: the variable's
    // fault is not reported once the command line has given an id.
    EXPECT_EQ(r.error, "") << line;
    EXPECT_EQ(r.target, c.target) << line << "env " << (c.env ? c.env : "(unset)");
    if (c.target == Target::kWindow) {
      EXPECT_EQ(r.window, c.window) << line;
    }
  }
}

// The first case ends the line right after the option, so there is no value to quote and the text
// names the option instead.
TEST(ParseEmbedRequestTest, MissingOrMalformedIdsAreErrorsNamingTheValue) {
  EXPECT_EQ(Parse({"-root", "-window-id"}).error, "-window-id needs a window id");
  EXPECT_EQ(Parse({"--window-id", "banana"}).error, "'banana' is not a valid window id");
  EXPECT_EQ(Parse({"--window-id", "0"}).error, "'0' is not a valid window id");
  EXPECT_EQ(Parse({"-root"}, "0xZZ").error, "XSCREENSAVER_WINDOW '0xZZ' is not a valid window id");
  EXPECT_EQ(Parse({}, "-1").error, "XSCREENSAVER_WINDOW '-1' is not a valid window id");
}

// The folder comes back unchanged, blanks included, with no check that it exists. An empty folder
// is a given one and differs from no option at all: {"--folder", ""} yields "", while {"--root"}
// yields nothing.
TEST(ParseFolderOptionTest, TheLastFolderGivenAsWritten) {
  const struct {
    std::vector<std::string_view> args;
    std::optional<std::string> folder;
  } cases[] = {
      {{"--root"}, std::nullopt},
      {{"--root", "--folder", "/home/me/Pictures"}, "/home/me/Pictures"},
      {{"-folder", "My Photos", "-root"}, "My Photos"},
      {{"--FOLDER", "/a", "--folder", "/b"}, "/b"},
      {{"--folder", ""}, ""},
      {{"--folders", "/a"}, std::nullopt},
      {{"/s", "folder", "/a"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const FolderOption o = ParseFolderOption(c.args);
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.folder, c.folder) << (c.folder ? *c.folder : "(none)");
  }
  // The missing value stands outside the table because the loop expects an empty error from every
  // row.
  EXPECT_EQ(ParseFolderOption(std::vector<std::string_view>{"--root", "--folder"}).error,
            "--folder needs a folder");
}

// The first source that applies wins, and an empty result means the embedded pictures. An option
// given as "" still counts as given, so it beats "/stored" and yields "". The daemon's folder is
// considered only in a daemon's window, with nothing stored and random images switched on.
TEST(ChoosePictureFolderTest, OptionThenStoredThenTheDaemonsImageFolder) {
  // Tabs separate name and value here, while other rows use a blank, so both kinds of spacing have
  // to be accepted.
  const std::string images =
      "mode:\t\tone\n"
      "chooseRandomImages:\tTrue\n"
      "imageDirectory:\t/srv/photos\n";
  const struct {
    const char* name;
    std::optional<std::string> option;
    std::string stored;
    bool daemon;
    // Holds the text of the preferences, not a path; an empty optional stands for no such file.
    std::optional<std::string> prefs;
    std::string folder;
  } cases[] = {
      {"nothing", std::nullopt, "", false, std::nullopt, ""},
      {"option", "/opt/pics", "/stored", true, images, "/opt/pics"},
      {"empty option: the embedded ones", "", "/stored", true, images, ""},
      {"stored", std::nullopt, "/stored", true, images, "/stored"},
      {"daemon's folder", std::nullopt, "", true, images, "/srv/photos"},
      {"not in a daemon's window", std::nullopt, "", false, images, ""},
      {"no ~/.xscreensaver", std::nullopt, "", true, std::nullopt, ""},
      {"random images off", std::nullopt, "", true,
       "chooseRandomImages: False\nimageDirectory: /srv/photos\n", ""},
      {"random images unset", std::nullopt, "", true, "imageDirectory: /srv/photos\n", ""},
      {"random images yes", std::nullopt, "", true,
       "chooseRandomImages: yes\nimageDirectory: /srv/photos\n", "/srv/photos"},
      {"home", std::nullopt, "", true, "chooseRandomImages: on\nimageDirectory: ~/Pictures\n",
       "/home/me/Pictures"},
      {"a feed", std::nullopt, "", true,
       "chooseRandomImages: True\nimageDirectory: https://example.com/feed.rss\n", ""},
      {"commented out", std::nullopt, "", true,
       "chooseRandomImages: True\n# imageDirectory: /srv/old\nimageDirectory:\t/srv/new  \n",
       "/srv/new"},
      {"no folder", std::nullopt, "", true, "chooseRandomImages: True\n", ""},
  };
  for (const auto& c : cases) {
    FolderOption option;
    option.folder = c.option;
    // The last argument is the home used for a "~" in the daemon's preferences: "~/Pictures"
    // becomes "/home/me/Pictures". The stored "~/Photos" checked after the loop is expected under
    // UserFolder() instead, even though the same "/home/me" is passed.
    EXPECT_EQ(ChoosePictureFolder(option, c.stored, c.daemon, c.prefs, "/home/me"), c.folder)
        << c.name;
  }
  // A stored folder with a "~" (typed before the dialog expanded it, or written by hand).
  EXPECT_EQ(ChoosePictureFolder({}, "~/Photos", false, std::nullopt, "/home/me"),
            platform::UserFolder() + "/Photos");
  // A folder given relative to where the show was started.
  FolderOption relative;
  relative.folder = "holiday";
  // The expectation is built from the current directory at run time: started in /work, "holiday"
  // gives /work/holiday. An absolute option such as "/opt/pics" in the table stays as it is.
  EXPECT_EQ(ChoosePictureFolder(relative, "", false, std::nullopt, "/home/me"),
            (std::filesystem::current_path() / "holiday").string());
}

}  // namespace
}  // namespace qm::saver
