// The registry on Windows: the real HKEY_CURRENT_USER of the test run's Wine prefix, checked
// through the system's own functions: the types and bytes written, the zero after each string,
// keys opened with full access and created non-volatile, reads that check the type.
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qm::platform {
namespace {

// A key of its own, so that this program runs beside those that use the saver's key.
constexpr const char* kParent = "Software\\Quillmoor Tests";
constexpr const char* kKey = "\\Software\\Quillmoor Tests\\Registry";
constexpr const char* kRelativeKey = "Software\\Quillmoor Tests\\Registry";

struct Raw {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};

// The value as the system has it, read past our code.
std::optional<Raw> RawValue(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRelativeKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  Raw raw;
  DWORD size = 0;
  LONG r = RegQueryValueExA(key, name, nullptr, &raw.type, nullptr, &size);
  if (r == ERROR_SUCCESS) {
    raw.bytes.resize(size);
    r = RegQueryValueExA(key, name, nullptr, &raw.type, raw.bytes.data(), &size);
  }
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return std::nullopt;
  return raw;
}

void SetRaw(const char* name, DWORD type, const std::vector<BYTE>& bytes) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kRelativeKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

std::vector<BYTE> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

class WindowsRegistry : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kParent); }
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kParent); }
};

TEST_F(WindowsRegistry, WritesDwordsAndStringsWithTheirTerminatingZero) {
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteInteger("WaitBetweenFrames", -3);
  reg.WriteBool("ShowFlag", true);
  reg.WriteBool("PlayMusic", false);
  reg.WriteString("MusicDir", "c:\\kqmusic");
  reg.WriteString("Empty", "");

  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {"WaitBetweenFrames", REG_DWORD, {0xFD, 0xFF, 0xFF, 0xFF}},
      {"ShowFlag", REG_DWORD, {1, 0, 0, 0}},
      {"PlayMusic", REG_DWORD, {0, 0, 0, 0}},
      {"MusicDir", REG_SZ, Bytes(std::string("c:\\kqmusic") + '\0')},
      {"Empty", REG_SZ, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Raw> raw = RawValue(c.name);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->type, c.type);
    EXPECT_EQ(raw->bytes, c.bytes);
  }

  Registry fresh;
  ASSERT_TRUE(fresh.OpenKey(kKey, false));
  EXPECT_EQ(fresh.ReadInteger("WaitBetweenFrames"), -3);
  EXPECT_TRUE(fresh.ReadBool("ShowFlag"));
  EXPECT_FALSE(fresh.ReadBool("PlayMusic"));
  EXPECT_EQ(fresh.ReadString("MusicDir"), "c:\\kqmusic");
  EXPECT_EQ(fresh.ReadString("Empty"), "");
}

TEST_F(WindowsRegistry, KeysAreCreatedNonVolatileOnlyWhenAskedAndOpenedForWriting) {
  Registry reg;
  EXPECT_FALSE(reg.OpenKey(kKey, false));
  EXPECT_FALSE(reg.HasCurrentKey());
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  EXPECT_TRUE(reg.HasCurrentKey());

  // The system refuses a lasting subkey below a volatile key; so a lasting one here shows the key
  // itself lasts. First, that the system does refuse it.
  HKEY probe = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quillmoor Tests\\Volatile", 0, nullptr,
                            REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &probe, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(probe);
  EXPECT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quillmoor Tests\\Volatile\\Child", 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &probe, nullptr),
      ERROR_CHILD_MUST_BE_VOLATILE);
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quillmoor Tests\\Registry\\Child", 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &probe, nullptr),
      ERROR_SUCCESS)
      << "the key was created volatile";
  RegCloseKey(probe);

  // Opened without creating, in other letter case and without the leading backslash, the key
  // takes writes: it is open with full access.
  Registry again;
  ASSERT_TRUE(again.OpenKey("software\\QUILLMOOR TESTS\\registry", false));
  again.WriteInteger("Written", 7);
  EXPECT_EQ(RawValue("Written")->bytes, (std::vector<BYTE>{7, 0, 0, 0}));
  again.CloseKey();
  EXPECT_FALSE(again.HasCurrentKey());
}

TEST_F(WindowsRegistry, ReadsCheckTheStoredType) {
  SetRaw("Dword", REG_DWORD, {2, 0, 0, 0});
  SetRaw("Text", REG_SZ, Bytes(std::string("42") + '\0'));
  SetRaw("Bare", REG_SZ, Bytes("no zero after me"));  // written by another program
  SetRaw("Binary", REG_BINARY, {1, 2, 3});
  SetRaw("Expand", REG_EXPAND_SZ, Bytes(std::string("%TEMP%") + '\0'));
  SetRaw("Short", REG_DWORD, {5, 0});
  SetRaw("", REG_SZ, Bytes(std::string("default") + '\0'));

  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  struct Case {
    const char* name;
    RegistryValueType type;
    std::optional<std::int32_t> integer;  // nullopt: ReadInteger throws `integerError`
    const char* integerError;
    std::optional<std::string> text;  // nullopt: ReadString throws "Invalid data type"
  };
  const Case cases[] = {
      {"Dword", RegistryValueType::kDword, 2, "", std::nullopt},
      {"dword", RegistryValueType::kDword, 2, "", std::nullopt},
      {"Text", RegistryValueType::kString, std::nullopt, "Invalid data type for 'Text'", "42"},
      {"Bare", RegistryValueType::kString, std::nullopt, "Invalid data type for 'Bare'",
       "no zero after me"},
      {"Binary", RegistryValueType::kOther, std::nullopt, "Invalid data type for 'Binary'",
       std::nullopt},
      {"Expand", RegistryValueType::kOther, std::nullopt, "Invalid data type for 'Expand'",
       std::nullopt},
      {"Short", RegistryValueType::kOther, std::nullopt, "Invalid data type for 'Short'",
       std::nullopt},
      {"", RegistryValueType::kString, std::nullopt, "Invalid data type for ''", "default"},
      {"Missing", RegistryValueType::kNone, std::nullopt, "Failed to get data for 'Missing'", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reg.GetDataType(c.name), c.type);
    EXPECT_EQ(reg.ValueExists(c.name), c.type != RegistryValueType::kNone);
    if (c.integer) {
      EXPECT_EQ(reg.ReadInteger(c.name), *c.integer);
    } else {
      try {
        reg.ReadInteger(c.name);
        ADD_FAILURE() << "ReadInteger did not fail";
      } catch (const RegistryError& e) {
        EXPECT_STREQ(e.what(), c.integerError);
      }
    }
    if (c.text) {
      EXPECT_EQ(reg.ReadString(c.name), *c.text);
    } else {
      EXPECT_THROW(reg.ReadString(c.name), RegistryError);
    }
  }
}

TEST_F(WindowsRegistry, WritesThatCannotBeMadeRaiseAndChangeNothing) {
  Registry reg;
  EXPECT_THROW(reg.WriteInteger("NoKey", 1), RegistryError) << "no key is open";
  try {
    reg.WriteString("NoKey", "x");
    ADD_FAILURE() << "WriteString did not fail";
  } catch (const RegistryError& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'NoKey'");
  }
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  EXPECT_THROW(reg.WriteString("Cut", std::string("before\0after", 12)), RegistryError);
  EXPECT_THROW(reg.WriteInteger(std::string("Odd\0Name", 8), 1), RegistryError);
  EXPECT_FALSE(RawValue("Cut").has_value());
  EXPECT_FALSE(RawValue("Odd").has_value());
  reg.CloseKey();
  EXPECT_THROW(reg.WriteBool("Closed", true), RegistryError);
  EXPECT_EQ(reg.ReadString("Closed"), "") << "with no key open every value reads as missing";
}

// Several values in one call: the key made or opened as OpenKey(key, true) makes it, the values
// written one by one in their types (a later one of the same name wins), the key left open.
TEST_F(WindowsRegistry, WriteValuesOpensTheKeyAndWritesEachValueInOrder) {
  Registry reg;
  reg.WriteValues(kKey, {});
  EXPECT_FALSE(Registry().OpenKey(kKey, false)) << "an empty list makes no key";
  EXPECT_FALSE(reg.HasCurrentKey());

  reg.WriteValues(kRelativeKey, {{"A", 2}, {"B", std::string("x\\y")}, {"a", -1}, {"", 4}});
  EXPECT_TRUE(reg.HasCurrentKey());
  EXPECT_EQ(RawValue("A")->type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(RawValue("A")->bytes, (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF})) << "the later wins";
  EXPECT_EQ(RawValue("B")->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(RawValue("B")->bytes, Bytes(std::string("x\\y") + '\0'));
  EXPECT_EQ(RawValue("")->bytes, (std::vector<BYTE>{4, 0, 0, 0}));
  reg.WriteInteger("Open", 1);  // the key stays open for the writes after
  EXPECT_TRUE(RawValue("Open").has_value());
}

TEST_F(WindowsRegistry, WriteValuesNamesTheValueThatFails) {
  struct Case {
    const char* what;
    std::string key;
    std::vector<RegistryValue> values;
    const char* error;
    std::vector<const char*> written;  // what the registry holds afterwards
    bool keyOpen;
  };
  const Case cases[] = {
      {"a key the system cannot create (below a volatile key)",
       "Software\\Quillmoor Tests\\Volatile\\Child",
       {{"First", 1}, {"Second", 2}},
       "Failed to set data for 'First'",
       {},
       false},
      {"a NUL in a text",
       kKey,
       {{"Before", 1}, {"Cut", std::string("a\0b", 3)}, {"After", 3}},
       "Failed to set data for 'Cut'",
       {"Before"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeA(HKEY_CURRENT_USER, kParent);
    using Made = std::pair<const char*, DWORD>;
    for (const auto& [name, option] :
         {Made{kParent, REG_OPTION_NON_VOLATILE},
          Made{"Software\\Quillmoor Tests\\Volatile", REG_OPTION_VOLATILE}}) {
      HKEY made = nullptr;
      ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, name, 0, nullptr, option, KEY_ALL_ACCESS,
                                nullptr, &made, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(made);
    }
    Registry reg;
    try {
      reg.WriteValues(c.key, c.values);
      ADD_FAILURE() << "WriteValues did not fail";
    } catch (const RegistryError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_EQ(reg.HasCurrentKey(), c.keyOpen);
    for (const char* name : {"Before", "Cut", "After"}) {
      const bool expected =
          std::find(c.written.begin(), c.written.end(), std::string(name)) != c.written.end();
      EXPECT_EQ(RawValue(name).has_value(), expected) << name;
    }
  }
}

}  // namespace
}  // namespace qm::platform
