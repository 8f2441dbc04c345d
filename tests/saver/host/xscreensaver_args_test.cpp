// How XScreenSaver's window arguments and XSCREENSAVER_WINDOW are read.
#include "saver/host/xscreensaver_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::saver {
namespace {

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
  for (const auto& c : cases) EXPECT_EQ(ParseWindowId(c.text), c.id) << "'" << c.text << "'";
}

EmbedRequest Parse(std::vector<std::string_view> args, const char* env = nullptr) {
  return ParseEmbedRequest(args, env);
}

using Target = EmbedRequest::Target;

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
    EXPECT_EQ(r.error, "") << line;
    EXPECT_EQ(r.target, c.target) << line << "env " << (c.env ? c.env : "(unset)");
    if (c.target == Target::kWindow) {
      EXPECT_EQ(r.window, c.window) << line;
    }
  }
}

TEST(ParseEmbedRequestTest, MissingOrMalformedIdsAreErrorsNamingTheValue) {
  EXPECT_EQ(Parse({"-root", "-window-id"}).error, "-window-id needs a window id");
  EXPECT_EQ(Parse({"--window-id", "banana"}).error, "'banana' is not a valid window id");
  EXPECT_EQ(Parse({"--window-id", "0"}).error, "'0' is not a valid window id");
  EXPECT_EQ(Parse({"-root"}, "0xZZ").error, "XSCREENSAVER_WINDOW '0xZZ' is not a valid window id");
  EXPECT_EQ(Parse({}, "-1").error, "XSCREENSAVER_WINDOW '-1' is not a valid window id");
}

}  // namespace
}  // namespace qm::saver
