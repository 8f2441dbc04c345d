// The web host setting as both programs read it: which values pass the check, what a missing,
// empty, mistyped or malformed value gives, and what is said about it.
#include "common/web_host.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "platform/registry.h"
#include "tests/support/temp_home.h"

namespace qm {
namespace {

TEST(WebHostCheck, OnlyPlainHostNamesWithAnOptionalPort) {
  for (const char* good : {"www.example.com", "localhost", "qm-test.example:8080", "10.0.0.1",
                           "a.b:1", "host:65535", "x1.EXAMPLE.org"})
    EXPECT_TRUE(IsValidWebHost(good)) << good;
  const std::string longLabel(64, 'a');
  const std::string longName = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                               std::string(63, 'c') + "." + std::string(63, 'd');  // 255
  for (const std::string& bad : {std::string(""),
                                 std::string("evil.com/x?y"),
                                 std::string("user@host"),
                                 std::string("user:pw@evil.example#"),
                                 std::string("http://host"),
                                 std::string("host name"),
                                 std::string("-a.com"),
                                 std::string("a-.com"),
                                 std::string("a..b"),
                                 std::string(".a"),
                                 std::string("a."),
                                 std::string("host:"),
                                 std::string("host:0"),
                                 std::string("host:65536"),
                                 std::string("host:123456"),
                                 std::string("host:8x"),
                                 std::string("h:1:2"),
                                 std::string("javascript:alert(1)"),
                                 std::string("a%2Fb"),
                                 std::string("caf\xC3\xA9.org"),
                                 longLabel + ".com",
                                 longName})
    EXPECT_FALSE(IsValidWebHost(bad)) << bad;
}

class ReadWebHostTest : public ::testing::Test {
 protected:
  static constexpr const char* kKey = "\\Software\\Talvence\\Some Program";
  void Store(const std::function<void(platform::Registry&)>& write) {
    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    write(reg);
  }
  std::string Read() { return ReadWebHost(kKey, "someprogram", warnings); }

  test::TempHome home;
  std::ostringstream warnings;
};

TEST_F(ReadWebHostTest, MissingOrEmptyGivesTheDefaultSilentlyAndWritesNothing) {
  EXPECT_EQ(Read(), kDefaultWebHost);
  EXPECT_EQ(home.KeyStoreText(), std::nullopt) << "reading made nothing";
  Store([](platform::Registry& r) { r.WriteString("Other", "x"); });
  EXPECT_EQ(Read(), kDefaultWebHost);
  Store([](platform::Registry& r) { r.WriteString("WebHost", "  "); });
  EXPECT_EQ(Read(), kDefaultWebHost);
  EXPECT_EQ(warnings.str(), "");
}

TEST_F(ReadWebHostTest, PlainHostIsTakenWithBlanksTrimmed) {
  Store([](platform::Registry& r) { r.WriteString("WebHost", " lists.example.org:8080\t"); });
  const std::optional<std::string> before = home.KeyStoreText();
  EXPECT_EQ(Read(), "lists.example.org:8080");
  EXPECT_EQ(warnings.str(), "");
  EXPECT_EQ(home.KeyStoreText(), before) << "the setting is only read";
}

TEST_F(ReadWebHostTest, UnusableValueGivesTheDefaultAndSaysSo) {
  struct Case {
    const char* why;
    std::function<void(platform::Registry&)> write;
    const char* said;  // part of the warning
  };
  const Case cases[] = {
      {"a path and query",
       [](platform::Registry& r) { r.WriteString("WebHost", "evil.example/x?y="); },
       "\"evil.example/x?y=\" is not a plain host name"},
      {"user information and a fragment",
       [](platform::Registry& r) { r.WriteString("WebHost", "user:pw@evil.example#"); },
       "\"user:pw@evil.example#\" is not a plain host name"},
      {"not a string", [](platform::Registry& r) { r.WriteInteger("WebHost", 7); },
       "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    warnings.str("");
    Store(c.write);
    EXPECT_EQ(Read(), kDefaultWebHost);
    const std::string said = warnings.str();
    EXPECT_EQ(said.rfind("someprogram: ", 0), 0u) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_NE(said.find(std::string(kDefaultWebHost)), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

}  // namespace
}  // namespace qm
