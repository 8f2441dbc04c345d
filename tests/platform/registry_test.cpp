/*
 * Checks a key and value store that lives in one text file of the Windows registry export format.
 * Tests drive it through Registry objects and then compare the file's bytes, or open a second
 * Registry, which reads the file afresh and shares no memory with the first. The earlier tests pin
 * down the format, escaping, types and byte-for-byte preservation; later ones cover damaged files,
 * refused writes and odd file types. The last tests fork child processes to contend for the lock
 * or be killed during a write. A write is expected to take the lock, re-read the file, change it
 * and replace it as a whole, while reads work without the lock from the copy loaded at OpenKey or
 * at the object's last write.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/linux/xdg/registry_file.h"
#include "tests/platform/child_process.h"
#include "tests/support/file_watch.h"
#include "tests/support/temp_home.h"

namespace qm::platform {
namespace {

using qm::test::ReadFile;
using qm::test::WriteFile;

// The key as callers pass it: a leading backslash and no hive name. kSection is the same key as
// the file spells it, with the hive in front, so the two must be changed together.
constexpr const char* kKey = "\\Software\\Talvence\\Quillmoor - KQ";
// Ends in two line ends, so the header counts as two lines of the file: the title and a blank one.
constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n\n";
constexpr const char* kSection = "[HKEY_CURRENT_USER\\Software\\Talvence\\Quillmoor - KQ]\n";

// GoogleTest builds a new fixture object for each test, so tests do not share home_ or the store
// below it.
class RegistryTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return home_.RegistryFile(); }
  std::filesystem::path Dir() const { return File().parent_path(); }

  // Files put aside as unreadable.
  std::vector<std::filesystem::path> AsideFiles() const {
    std::vector<std::filesystem::path> found;
    // The folder does not exist until something is written, and directory_iterator would throw on
    // a missing one.
    if (!std::filesystem::exists(Dir())) return found;
    for (const auto& e : std::filesystem::directory_iterator(Dir())) {
      // Starting rfind at position 0 makes this a prefix test: a match further into the name does
      // not count.
      if (e.path().filename().string().rfind("user.reg.corrupt-", 0) == 0)
        found.push_back(e.path());
    }
    return found;
  }

  // As a fixture member it outlives the Registry objects and children that are local to a test
  // body.
  qm::test::TempHome home_;
};

TEST_F(RegistryTest, WritesTheExportFormatPrivately) {
  // The store's own path lookup must land in the temporary home, because the checks below read
  // File() directly.
  EXPECT_EQ(RegistryFile(), File());
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteInteger("WaitBetweenFrames", 10);
  reg.WriteString("MusicDir", "/x");
  reg.WriteInteger("Negative", -3);
  reg.WriteBool("ShowFlag", true);
  reg.WriteInteger("WaitBetweenFrames", 11);  // replaced in place

  // Values stand in the order of their first write: WaitBetweenFrames stays on top although it was
  // written again last. Numbers are 32-bit two's complement in eight hex digits, so 11 becomes
  // 0000000b and -3 becomes fffffffd.
  EXPECT_EQ(ReadFile(File()), std::string(kHeader) + kSection +
                                  "\"WaitBetweenFrames\"=dword:0000000b\n"
                                  "\"MusicDir\"=\"/x\"\n"
                                  "\"Negative\"=dword:fffffffd\n"
                                  "\"ShowFlag\"=dword:00000001\n");
  struct stat st {};
  ASSERT_EQ(stat(File().c_str(), &st), 0);
  // The mask 07777 takes in the setuid, setgid and sticky bits too, so the check fails if one of
  // them is set as well as on access for group or others.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(File().string() + ".tmp"));

  // A second object has to get the values from disk, so this also shows that the text written
  // above parses back.
  Registry fresh;
  ASSERT_TRUE(fresh.OpenKey(kKey, false));
  EXPECT_EQ(fresh.ReadInteger("Negative"), -3);
  EXPECT_EQ(fresh.ReadInteger("WaitBetweenFrames"), 11);
}

// A writer killed between writing its temporary file and renaming it leaves that file behind; the
// next write replaces it instead of leaving it, or any other, beside the store.
TEST_F(RegistryTest, ATemporaryFileThatAKilledWriterLeftIsReplacedNotPiledUp) {
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteInteger("A", 1);
  // Placed after the first write, so the write of 2 is the one that meets the leftover.
  WriteFile(File().string() + ".tmp", "half a store");
  reg.WriteInteger("A", 2);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(File().parent_path()))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives names in no set order, so they are sorted before the comparison. The
  // lock file is expected to stay beside the store after a write.
  std::sort(names.begin(), names.end());
  const std::string store = File().filename().string();
  EXPECT_EQ(names, (std::vector<std::string>{store, store + ".lock"}));
  Registry fresh;
  ASSERT_TRUE(fresh.OpenKey(kKey, false));
  EXPECT_EQ(fresh.ReadInteger("A"), 2);
}

TEST_F(RegistryTest, AReaderOfTheOldFileKeepsReadingItWhole) {
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("S", std::string(10000, 'a'));
  const std::string before = ReadFile(File());
  // The descriptor stays tied to the file as it was at this moment. If a write puts a new file
  // under the name, this one keeps its bytes; a write in place would show through the descriptor.
  int fd = open(File().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  reg.WriteString("S", "b");  // replaces the file; it never rewrites it in place
  // One byte more than expected, so a file that had grown would give a longer result instead of
  // being cut to a matching length.
  std::string seen(before.size() + 1, '\0');
  ssize_t n = pread(fd, seen.data(), seen.size(), 0);
  close(fd);
  ASSERT_GE(n, 0);
  seen.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(seen, before);
}

TEST_F(RegistryTest, StringsRoundTripWithEscapesAndUtf8) {
  // Pairs a value with its exact line. A backslash and a quote each get a backslash in front;
  // tabs, semicolons, brackets and UTF-8 bytes stand as they are. So a value of three quotes
  // becomes three pairs of backslash and quote between the enclosing quotes.
  struct Case {
    std::string value;
    std::string line;  // as it stands in the file
  };
  // The UTF-8 text is split into two literals because a hex escape takes in every hex digit that
  // follows: the letter e right after \x9F would become part of the escape.
  const Case cases[] = {
      {R"(C:\dir\"q")", R"("S"="C:\\dir\\\"q\"")"},
      {R"(\\server\share\)", R"("S"="\\\\server\\share\\")"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x98\x83 \xE5\x86\x99\xE7\x9C\x9F",
       "\"S\"=\"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x98\x83 \xE5\x86\x99\xE7\x9C\x9F\""},
      {"", R"("S"="")"},
      {R"(""")", R"("S"="\"\"\"")"},
      {"ends in a quote\"", R"("S"="ends in a quote\"")"},
      {"tab\tand ; semicolon = [x]", "\"S\"=\"tab\tand ; semicolon = [x]\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    {
      Registry reg;
      ASSERT_TRUE(reg.OpenKey(kKey, true));
      reg.WriteString("S", c.value);
    }
    // Each round replaces the same value S, so the file holds one value line however many cases
    // have run.
    EXPECT_EQ(ReadFile(File()), std::string(kHeader) + kSection + c.line + "\n");
    Registry fresh;
    ASSERT_TRUE(fresh.OpenKey(kKey, false));
    EXPECT_EQ(fresh.ReadString("S"), c.value);
  }
  // Names are escaped the same way.
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  // The name has quotes inside and ends in a backslash. Left unescaped, that backslash would
  // swallow the quote that closes the name.
  reg.WriteInteger(R"(odd "name"\)", 1);
  Registry fresh;
  ASSERT_TRUE(fresh.OpenKey(kKey, false));
  EXPECT_EQ(fresh.ReadInteger(R"(odd "name"\)"), 1);
}

TEST_F(RegistryTest, TypedReadsCheckTheType) {
  // Data that is neither a string nor a well-formed DWORD does not make the file corrupt: the key
  // still opens and the value gets the type kOther. That holds for hex data, a continued line, the
  // deletion mark and the bad DWORD alike.
  WriteFile(File(), std::string(kHeader) + kSection +
                        "\"Dword\"=dword:00000002\n"
                        "\"Text\"=\"42\"\n"
                        "\"Binary\"=hex:01,02,03\n"
                        "\"Expand\"=hex(2):25,00,48,00,\\\n"
                        "  00,00\n"
                        "\"Deleted\"=-\n"
                        "\"BadDword\"=dword:xyz\n");
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));

  // What each kind of read must do with a value. The two reads differ on a missing one:
  // ReadInteger throws with a message of its own, while ReadString returns an empty string.
  struct Case {
    const char* name;
    RegistryValueType type;
    const char* integerError;  // nullptr: reads fine
    const char* stringError;   // nullptr: reads fine
  };
  const Case cases[] = {
      {"Dword", RegistryValueType::kDword, nullptr, "Invalid data type for 'Dword'"},
      {"Text", RegistryValueType::kString, "Invalid data type for 'Text'", nullptr},
      {"Binary", RegistryValueType::kOther, "Invalid data type for 'Binary'",
       "Invalid data type for 'Binary'"},
      {"Expand", RegistryValueType::kOther, "Invalid data type for 'Expand'",
       "Invalid data type for 'Expand'"},
      {"Deleted", RegistryValueType::kOther, "Invalid data type for 'Deleted'",
       "Invalid data type for 'Deleted'"},
      {"BadDword", RegistryValueType::kOther, "Invalid data type for 'BadDword'",
       "Invalid data type for 'BadDword'"},
      {"Missing", RegistryValueType::kNone, "Failed to get data for 'Missing'", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reg.GetDataType(c.name), c.type);
    // Existence goes by type: a value of kOther exists even though neither read can return it.
    EXPECT_EQ(reg.ValueExists(c.name), c.type != RegistryValueType::kNone);
    for (bool integer : {true, false}) {
      const char* expected = integer ? c.integerError : c.stringError;
      // Both outcomes are checked. A read that returns reaches the first check, which fails if an
      // error was expected; a read that throws reaches the handler, which fails if none was.
      try {
        if (integer)
          reg.ReadInteger(c.name);
        else
          reg.ReadString(c.name);
        EXPECT_EQ(expected, nullptr) << (integer ? "integer read" : "string read");
      } catch (const RegistryError& e) {
        // Has to stop here on null, since the text comparison below is meant for cases that have
        // an expected message.
        ASSERT_NE(expected, nullptr) << e.what();
        EXPECT_STREQ(e.what(), expected);
      }
    }
  }
  EXPECT_EQ(reg.ReadInteger("Dword"), 2);
  EXPECT_TRUE(reg.ReadBool("Dword"));  // any non-zero DWORD
  EXPECT_EQ(reg.ReadString("Text"), "42");
  EXPECT_EQ(reg.ReadString("Missing"), "");

  // Closing the key does not make later calls crash: reads act as if the value were missing, but a
  // write has nowhere to go and throws.
  reg.CloseKey();
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_EQ(reg.ReadString("Text"), "");  // no key open: everything reads as missing
  EXPECT_THROW(reg.WriteInteger("Dword", 1), RegistryError);
}

TEST_F(RegistryTest, KeepsEverythingElseByteForByte) {
  // Gathers what a rewrite could easily disturb: a byte order mark, a comment, the same key under
  // another hive, a continued value, the default value, odd spacing, a line without meaning and a
  // last line without a line end. The meaningless line is tolerated, unlike a broken value line,
  // which counts as corruption.
  const std::string original =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
      "\n"
      "; written by hand\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Talvence\\Quillmoor - KQ]\n"
      "\"ShowFlag\"=dword:00000000\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Talvence\\Quillmoor - KQ]\n"
      "\"Binary\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\n"
      "  15,16,17\n"
      "@=\"default\"\n"
      "  \"Indented\" = dword:00000007\t\n"
      "this line means nothing to anyone\n"
      "\"ShowFlag\"=dword:00000000\n"
      "\n"
      "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
      "\"ScreenSaveUsePassword\"=\"0\"\n"
      "\"Wallpaper\"=\"C:\\\\pic.bmp\"";  // no line end at the very end
  WriteFile(File(), original);
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  // The empty name stands for the key's default value, which the file writes as @ without quotes.
  EXPECT_EQ(reg.ReadString(""), "default");
  EXPECT_EQ(reg.ReadInteger("Indented"), 7);
  reg.WriteBool("ShowFlag", true);    // replaces its own line only
  reg.WriteInteger("Binary", 5);      // replaces a value of two lines by one
  reg.WriteString("MusicDir", "/m");  // new: after the key's last value
  ASSERT_TRUE(reg.OpenKey("Control Panel\\Desktop", false));
  reg.WriteInteger("ScreenSaveUsePassword", 1);  // the last key of a file without a final line end
  ASSERT_TRUE(reg.OpenKey("Software\\Other", true));  // a new key at the end
  reg.WriteString("X", "y");

  // ShowFlag changes under the current user's hive while its namesake under the local machine's
  // stays 0. MusicDir lands before the blank line that closes its key, not after it. The last line
  // gets the line end it lacked before the blank line and the new section follow.
  EXPECT_EQ(ReadFile(File()),
            "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
            "\n"
            "; written by hand\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Talvence\\Quillmoor - KQ]\n"
            "\"ShowFlag\"=dword:00000000\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Talvence\\Quillmoor - KQ]\n"
            "\"Binary\"=dword:00000005\n"
            "@=\"default\"\n"
            "  \"Indented\" = dword:00000007\t\n"
            "this line means nothing to anyone\n"
            "\"ShowFlag\"=dword:00000001\n"
            "\"MusicDir\"=\"/m\"\n"
            "\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
            "\"ScreenSaveUsePassword\"=dword:00000001\n"
            "\"Wallpaper\"=\"C:\\\\pic.bmp\"\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Other]\n"
            "\"X\"=\"y\"\n");
}

// Added lines take the line end that the file already uses; a plain LF among CRLF lines would
// leave the file mixed.
TEST_F(RegistryTest, KeepsWindowsLineEnds) {
  WriteFile(File(),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Talvence\\Quillmoor - KQ]\r\n"
            "\"A\"=dword:00000001\r\n\r\n");
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  // Goes in right after A, ahead of the blank line, so that the blank line still separates this
  // key from the next.
  reg.WriteInteger("B", 2);
  // Creating the key writes its section line at once, without waiting for a value. The file
  // already ends in a blank line, so no second one is added.
  ASSERT_TRUE(reg.OpenKey("Software\\New", true));
  EXPECT_EQ(ReadFile(File()),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Talvence\\Quillmoor - KQ]\r\n"
            "\"A\"=dword:00000001\r\n"
            "\"B\"=dword:00000002\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\New]\r\n");
}

// A file whose last line is open in some way: lines added after it must not change what that
// line means, nor be taken into it.
TEST_F(RegistryTest, AddsLinesOnlyAfterAProperLineEnd) {
  // Each case is written to disk, then gets one value added to the open key and one new key with a
  // value, which covers both ways of appending.
  struct Case {
    const char* what;
    std::string last;      // the file's end, after the key's section line
    std::string expected;  // that end after both writes
    RegistryValueType lastType;
  };
  const std::string added =
      "\"New\"=dword:00000001\n\n[HKEY_CURRENT_USER\\Software\\Other]\n"
      "\"X\"=\"y\"\n";
  // A trailing backslash continues a value on the next line, so text added there would be read as
  // more of the binary list. An empty line ends the continuation first. In the first case one line
  // feed ends the cut line and a second makes the empty line; the second case has its line end
  // already and gets just the empty line.
  const Case cases[] = {
      {"binary list cut after a continuation, no line end", "\"Bin\"=hex:01,02,\\",
       "\"Bin\"=hex:01,02,\\\n\n" + added, RegistryValueType::kOther},
      {"binary list cut after a continuation", "\"Bin\"=hex:01,02,\\\n",
       "\"Bin\"=hex:01,02,\\\n\n" + added, RegistryValueType::kOther},
      {"binary list cut after blank continuation lines", "\"Bin\"=hex:01,\\\n  02,\\\n  \\",
       "\"Bin\"=hex:01,\\\n  02,\\\n  \\\n\n" + added, RegistryValueType::kOther},
      // The CR belongs to the line's text: a plain LF after it would make it a CRLF line end,
      // and the value (unreadable as a DWORD with that CR) would become readable.
      {"lone CR at the end", "\"A\"=dword:00000001\r", "\"A\"=dword:00000001\r\r\n" + added,
       RegistryValueType::kOther},
      // ... or a continuation that takes the appended value in.
      {"binary list and a lone CR at the end", "\"Bin\"=hex:01,\\\r",
       "\"Bin\"=hex:01,\\\r\r\n" + added, RegistryValueType::kOther},
      {"ordinary last line without a line end", "\"A\"=dword:00000002",
       "\"A\"=dword:00000002\n" + added, RegistryValueType::kDword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(File(), std::string(kHeader) + kSection + c.last);
    {
      Registry reg;
      ASSERT_TRUE(reg.OpenKey(kKey, false));
      reg.WriteInteger("New", 1);
      ASSERT_TRUE(reg.OpenKey("Software\\Other", true));
      reg.WriteString("X", "y");
    }
    EXPECT_EQ(ReadFile(File()), std::string(kHeader) + kSection + c.expected);
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_EQ(reg.GetDataType("New"), RegistryValueType::kDword);
    // Cuts the name out of the case's first line, between its two quotes: for a line starting with
    // "Bin", the second quote is at index 4, so three characters are taken from index 1. The type
    // shows that the old value still means what it did before.
    EXPECT_EQ(reg.GetDataType(c.last.substr(1, c.last.find('"', 1) - 1)), c.lastType);
    ASSERT_TRUE(reg.OpenKey("Software\\Other", false));
    EXPECT_EQ(reg.ReadString("X"), "y");
  }
}

TEST_F(RegistryTest, KeyPathsAndValueNamesIgnoreCase) {
  WriteFile(File(), std::string(kHeader) +
                        "[hkey_current_user\\SOFTWARE\\talvence\\QUILLMOOR - kq]\n"
                        "\"showflag\"=dword:00000000\n");
  Registry reg;
  // One stored key, reached with a leading backslash, with a trailing one, and in other letter
  // case.
  for (const char* path :
       {kKey, "Software\\Talvence\\Quillmoor - KQ\\", "software\\TALVENCE\\quillmoor - KQ"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(reg.OpenKey(path, false));
    EXPECT_FALSE(reg.ReadBool("ShowFlag"));
  }
  ASSERT_TRUE(reg.OpenKey(kKey, true));  // exists: nothing is added
  reg.WriteBool("SHOWFLAG", true);
  // The value's line is written anew with the caller's spelling of the name, while the section
  // line keeps the spelling it had.
  EXPECT_EQ(ReadFile(File()), std::string(kHeader) +
                                  "[hkey_current_user\\SOFTWARE\\talvence\\QUILLMOOR - kq]\n"
                                  "\"SHOWFLAG\"=dword:00000001\n");
}

TEST_F(RegistryTest, OpenKeyCreatesOnlyWhenAsked) {
  Registry reg;
  // With no file at all, a plain open reports a missing key through its result and does not throw.
  EXPECT_FALSE(reg.OpenKey(kKey, false));
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_FALSE(std::filesystem::exists(File())) << "a read must not create the file";

  ASSERT_TRUE(reg.OpenKey(kKey, true));
  // The section is on disk as soon as OpenKey returns, before a value is written.
  EXPECT_EQ(ReadFile(File()), std::string(kHeader) + kSection);
  // A key exists when only a subkey is written out, and so does the root of the hive.
  EXPECT_TRUE(reg.OpenKey("Software\\Talvence", false));
  EXPECT_TRUE(reg.OpenKey("", false));
  // This path is just the beginning of the stored key's last part. Parts of a path must match
  // whole, or a shortened name would open the wrong key.
  EXPECT_FALSE(reg.OpenKey("Software\\Talvence\\Quillmoor", false));
  // Opening an existing key with create writes nothing.
  ASSERT_TRUE(reg.OpenKey("software\\talvence", true));
  EXPECT_EQ(ReadFile(File()), std::string(kHeader) + kSection);
  // A failed open leaves no key open.
  EXPECT_FALSE(reg.OpenKey("Nowhere", false));
  EXPECT_FALSE(reg.HasCurrentKey());
}

TEST_F(RegistryTest, ReadsSeeTheFileAsWhenTheKeyWasOpened) {
  Registry writer;
  ASSERT_TRUE(writer.OpenKey(kKey, true));
  writer.WriteInteger("A", 1);
  Registry reader;
  ASSERT_TRUE(reader.OpenKey(kKey, false));
  writer.WriteInteger("A", 2);
  // The reader still answers from the copy it loaded at OpenKey, although the file holds 2 by now.
  EXPECT_EQ(reader.ReadInteger("A"), 1);
  reader.WriteInteger("B", 3);  // a write re-reads the file and keeps the other's value
  EXPECT_EQ(reader.ReadInteger("A"), 2);
  // The writer's copy dates from before B was added, so it opens the key again to load the file.
  ASSERT_TRUE(writer.OpenKey(kKey, false));
  EXPECT_EQ(writer.ReadInteger("B"), 3);
}

TEST_F(RegistryTest, CorruptFileIsKeptAsideAndReported) {
  // Contents that contain NUL bytes are given with an explicit length, because a string built from
  // the bare literal would end at the first NUL. The other cases break the header, a section line
  // or a value line.
  const std::string cases[] = {
      std::string("\x00\x01\xFF garbage", 12),
      "hello\n",
      std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\Talvence",  // cut off mid-write
      std::string(kHeader) + kSection + "\"MusicDir\"=\"/unterminated\n",
      std::string(kHeader) + kSection + "\"Name\" dword:00000001\n",
      std::string(kHeader) + kSection + "\"MusicDir\"=\"/a\" trailing\n",
      std::string("\xFF\xFEW\0i\0n\0", 8),  // UTF-16
  };
  int round = 0;
  for (const std::string& content : cases) {
    SCOPED_TRACE(round++);
    // Clears the file put aside in the round before, so that finding exactly one below proves that
    // this round made it.
    for (const auto& f : AsideFiles()) std::filesystem::remove(f);
    WriteFile(File(), content);
    testing::internal::CaptureStderr();
    Registry reg;
    // Corruption does not fail the open: the store starts again from nothing, and the damaged
    // content is kept under another name.
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteInteger("X", 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot parse " + File().string()), std::string::npos) << err;

    std::vector<std::filesystem::path> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // The file put aside must hold the damaged bytes unchanged, so that its content can still be
    // recovered by hand.
    EXPECT_EQ(ReadFile(aside[0]), content);
    EXPECT_NE(err.find(aside[0].string()), std::string::npos) << err;
    // Nothing from the damaged file is carried over, not even where its header and section were
    // intact.
    EXPECT_EQ(ReadFile(File()), std::string(kHeader) + kSection + "\"X\"=dword:00000001\n");
  }
}

TEST_F(RegistryTest, CorruptFileFoundByAReadIsKeptAsideToo) {
  WriteFile(File(), "not a registry file\n");
  testing::internal::CaptureStderr();
  Registry reg;
  // An open without create moves the damaged file away as well and then finds no key. It leaves no
  // new store behind, as the last check shows.
  EXPECT_FALSE(reg.OpenKey(kKey, false));
  // The message is expected here, so it is taken from stderr and dropped.
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(AsideFiles().size(), 1u);
  EXPECT_EQ(ReadFile(AsideFiles()[0]), "not a registry file\n");
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(RegistryTest, EmptyFileIsNoCorruption) {
  // A file of zero bytes counts as a store with nothing in it: it gets its header on the first
  // change and is not put aside.
  WriteFile(File(), "");
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  EXPECT_TRUE(AsideFiles().empty());
  EXPECT_EQ(ReadFile(File()), std::string(kHeader) + kSection);
}

TEST_F(RegistryTest, FailedWritesRaiseAndChangeNothing) {
  const std::string content = std::string(kHeader) + kSection + "\"A\"=dword:00000001\n";
  WriteFile(File(), content);
  // The write lock cannot be taken: the lock file's name is taken by a folder.
  std::filesystem::create_directory(File().string() + ".lock");
  testing::internal::CaptureStderr();
  Registry reg;
  // OpenKey reports a failed creation through its result, whereas the Write methods throw.
  EXPECT_FALSE(reg.OpenKey("Software\\New", true));
  // Opening an existing key needs no lock, so it works in spite of the blocked lock file.
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  try {
    reg.WriteInteger("A", 2);
    // Reached if the write returns normally; without it, a write that silently did nothing would
    // pass.
    ADD_FAILURE() << "the write did not fail";
  } catch (const RegistryError& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'A'");
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(".lock"), std::string::npos) << err;  // the reason is told
  EXPECT_EQ(ReadFile(File()), content);
  // The failed write must leave the object's own copy alone too, or it would report a value that
  // is not on disk.
  EXPECT_EQ(reg.ReadInteger("A"), 1);

  // Texts the format cannot hold are refused, not mangled.
  std::filesystem::remove(File().string() + ".lock");
  // The folder in the lock's place is gone by now, so these errors come from the text itself. A
  // value or name takes one line, and a line break inside it would split that line in two.
  EXPECT_THROW(reg.WriteString("A", "two\nlines"), RegistryError);
  EXPECT_THROW(reg.WriteInteger("bad\rname", 1), RegistryError);
  EXPECT_EQ(ReadFile(File()), content);
}

TEST_F(RegistryTest, WriteValuesChangesTheFileOnceAllOrNothing) {
  const std::string before = std::string(kHeader) + kSection + "\"A\"=dword:00000001\n" +
                             "\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Z\"=\"z\"\n";
  WriteFile(File(), before);
  Registry reg;
  {
    // Watches the store during the call, so that four values written one by one would show up as
    // several replacements.
    qm::test::FileWatch watch(File());
    // No key was opened beforehand: WriteValues opens the one it is given. Names ignore case
    // within the list as well, so four entries give three lines, with 3 in the place where A
    // stood.
    reg.WriteValues(kKey, {{"A", 2}, {"B", std::string("x")}, {"a", 3}, {"C", 4}});
    EXPECT_EQ(watch.Take().replacements, 1);
  }
  // The later "a" replaces "A"; new values follow the key's last one; the key stays open.
  const std::string written = std::string(kHeader) + kSection +
                              "\"a\"=dword:00000003\n\"B\"=\"x\"\n\"C\"=dword:00000004\n" +
                              "\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Z\"=\"z\"\n";
  EXPECT_EQ(ReadFile(File()), written);
  EXPECT_EQ(reg.ReadInteger("A"), 3);

  // A missing key is created with its values, in the same one replacement.
  {
    qm::test::FileWatch watch(File());
    reg.WriteValues("Software\\New", {{"N", 1}});
    EXPECT_EQ(watch.Take().replacements, 1);
  }
  EXPECT_EQ(ReadFile(File()),
            written + "\n[HKEY_CURRENT_USER\\Software\\New]\n\"N\"=dword:00000001\n");
  // The baseline for the refusals and the failed write below, each of which must leave exactly
  // these bytes.
  const std::string now = ReadFile(File());

  struct Refusal {
    const char* what;
    const char* key;
    std::vector<RegistryValue> values;
    const char* error;
  };
  // In the first two cases a good value D comes before the bad one, so writing as the list is
  // walked would leave D behind. The error names the value at fault; with a bad key path none is,
  // and the first value is named.
  const Refusal refusals[] = {
      {"a text the format cannot hold",
       kKey,
       {{"D", 1}, {"E", std::string("two\nlines")}},
       "Failed to set data for 'E'"},
      {"a name the format cannot hold",
       kKey,
       {{"D", 1}, {"F\r", 1}},
       "Failed to set data for 'F\r'"},
      {"a key path the format cannot hold", "Bad\nKey", {{"D", 1}}, "Failed to set data for 'D'"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    try {
      reg.WriteValues(r.key, r.values);
      ADD_FAILURE() << "not refused";
    } catch (const RegistryError& e) {
      EXPECT_STREQ(e.what(), r.error);
    }
    EXPECT_EQ(ReadFile(File()), now);
  }

  // A store that cannot be written fails the first value and leaves no key open.
  std::filesystem::remove(File().string() + ".lock");
  // The writes above left an ordinary lock file, which had to go before a folder could take its
  // name.
  std::filesystem::create_directory(File().string() + ".lock");
  testing::internal::CaptureStderr();
  try {
    reg.WriteValues(kKey, {{"G", 1}, {"H", 2}});
    ADD_FAILURE() << "the write did not fail";
  } catch (const RegistryError& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'G'");
  }
  testing::internal::GetCapturedStderr();
  // The calls before had left a key open, so this shows that the failure closes it.
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_EQ(ReadFile(File()), now);
}

TEST_F(RegistryTest, UnwritableConfigFolderFailsTheWrite) {
  // A plain file sits where the store's folder belongs, so neither the folder nor anything in it
  // can be created.
  WriteFile(home_.ConfigHome() / "quillmoor", "a file where the folder should be");
  testing::internal::CaptureStderr();
  Registry reg;
  // No key is open after this failed open, yet the write below must still throw an error that
  // names its value instead of passing quietly.
  EXPECT_FALSE(reg.OpenKey(kKey, true));
  try {
    reg.WriteBool("ShowFlag", true);
    ADD_FAILURE() << "the write did not fail";
  } catch (const RegistryError& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'ShowFlag'");
  }
  testing::internal::GetCapturedStderr();
}

// A store that is a FIFO, a folder or a link to a FIFO is not waited on, not replaced and not
// moved aside: reads find nothing, writes fail, and stderr says why. In a child, so that a store
// that blocks fails the test instead of hanging it.
TEST_F(RegistryTest, StoreThatIsNoRegularFileIsRefusedAtOnce) {
  // make puts the odd object at the store's path, and kind is the reason that stderr must give for
  // it. For the link, the reason names what it points to.
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* kind;
  };
  const Case cases[] = {
      {"FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "it is a FIFO, not a regular file"},
      {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
       "it is a folder, not a regular file"},
      {"link to a FIFO",
       [this](const std::filesystem::path& p) {
         const std::filesystem::path fifo = home_.Root() / "fifo";
         ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         std::filesystem::create_symlink(fifo, p);
       },
       "it is a FIFO, not a regular file"},
  };
  const std::filesystem::path errFile = home_.Root() / "stderr";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(Dir());
    c.make(File());
    // symlink_status does not follow links, so for the third case this records the link itself.
    // The same call after the child ends would notice a link replaced by a file.
    const auto type = std::filesystem::symlink_status(File()).type();
    // Each exit code marks the step that went wrong: 10 for the redirection, 2 and 3 for an open
    // that succeeded, 4 for a write that did, 5 for a wrong message.
    qm::test::ScopedChild child([&] {
      int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      // The child's stderr goes to a file, where the parent can read it after the child has ended.
      if (fd < 0 || dup2(fd, 2) != 2) return 10;
      Registry reg;
      if (reg.OpenKey(kKey, false)) return 2;
      if (reg.OpenKey(kKey, true)) return 3;
      try {
        reg.WriteBool("ShowFlag", true);
        return 4;
      } catch (const RegistryError& e) {
        if (std::string(e.what()) != "Failed to set data for 'ShowFlag'") return 5;
      }
      return 0;
    });
    // Opening a FIFO for reading normally blocks until a writer comes, so the wait has a limit.
    EXPECT_EQ(qm::test::ExitCode(child.Wait(std::chrono::seconds(20))), 0);
    const std::string err = ReadFile(errFile);
    EXPECT_NE(err.find("cannot read " + File().string() + ": " + c.kind), std::string::npos) << err;
    EXPECT_EQ(std::filesystem::symlink_status(File()).type(), type);
    EXPECT_TRUE(AsideFiles().empty());
    // Frees both names for the next round. Removing the FIFO is harmless in rounds that made none,
    // as remove returns false for a missing path.
    std::filesystem::remove_all(Dir());
    std::filesystem::remove(home_.Root() / "fifo");
  }
}

// Waits for one byte on the pipe (bounded); false on timeout or end of file.
bool WaitForByte(int fd, int timeout_ms = 30000) {
  pollfd p{fd, POLLIN, 0};
  char c = 0;
  // poll also returns 1 when the other end is closed with nothing left to read; read then gives 0
  // bytes and the result is false. A timeout gives 0 from poll and an error -1.
  return poll(&p, 1, timeout_ms) == 1 && read(fd, &c, 1) == 1;
}

TEST_F(RegistryTest, KilledWriterLeavesTheOldOrTheNewFileWhole) {
  constexpr std::size_t kBig = 300000;  // large enough that a write takes a while
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    // Both values exist before the first child starts, so its readers can expect a full Big from
    // the beginning.
    reg.WriteString("Big", std::string(kBig, 'a'));
    reg.WriteInteger("Counter", 0);
  }
  // A fixed seed gives the same series of waiting times on each run.
  std::mt19937 rng(12345);
  int last_counter = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    qm::test::ScopedChild child([&] {
      close(fds[0]);
      Registry reg;
      if (!reg.OpenKey(kKey, true)) return 2;
      for (int i = 1;; ++i) {
        // The whole text is one letter that changes with each write: b for i = 1, and a again for
        // i = 26. A file mixed from two writes would therefore show two letters.
        reg.WriteString("Big", std::string(kBig, static_cast<char>('a' + i % 26)));
        reg.WriteInteger("Counter", last_counter + i);
        // Sent after the first pair of writes is complete. The parent kills later than that, so
        // the counter on disk is at least last_counter + 1, which the check after the kill relies
        // on.
        if (i == 1 && write(fds[1], "x", 1) != 1) return 3;
      }
    });
    // The parent gives up its own write end, so a child that dies early shows as end of file at
    // once instead of a full timeout.
    close(fds[1]);
    ASSERT_TRUE(WaitForByte(fds[0])) << "the writer never finished a write";
    close(fds[0]);
    // Readers take no lock: while the writer runs, every read must find a whole file.
    auto until = std::chrono::steady_clock::now() +
                 std::chrono::microseconds(std::uniform_int_distribution<int>(50000, 100000)(rng));
    int reads = 0;
    // The second condition guarantees one read even if the time is up before the loop starts.
    while (std::chrono::steady_clock::now() < until || reads == 0) {
      Registry reader;
      ASSERT_TRUE(reader.OpenKey(kKey, false)) << "read " << reads;
      ASSERT_EQ(reader.ReadString("Big").size(), kBig) << "read " << reads;
      ++reads;
    }
    ASSERT_TRUE(child.Kill().has_value());

    // Opening after the kill must be silent: a message would mean that the file was found damaged.
    testing::internal::CaptureStderr();
    Registry reg;
    bool opened = reg.OpenKey(kKey, false);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened) << err;
    EXPECT_EQ(err, "");
    EXPECT_TRUE(AsideFiles().empty());
    std::string big = reg.ReadString("Big");
    ASSERT_EQ(big.size(), kBig);
    // Looks for a character that differs from the first one; finding none means that the text
    // comes from a single write.
    EXPECT_EQ(big.find_first_not_of(big[0]), std::string::npos);
    int counter = reg.ReadInteger("Counter");
    EXPECT_GT(counter, last_counter);
    // The next child counts on from here, so an old file coming back would show as a counter that
    // did not grow.
    last_counter = counter;
  }
  // A write after the kills works; a leftover temporary file does not get in the way.
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  // The last child may have been killed while it held the lock. This write shows that neither the
  // lock nor its temporary file blocks the store.
  reg.WriteInteger("Counter", -1);
  EXPECT_FALSE(std::filesystem::exists(File().string() + ".tmp"));
}

// Sixteen writers without a pause between their writes: the lock goes round, so no waiter gives
// up while the others get on. The store is large enough that each write holds the lock for a
// while, and long enough in all that a waiter passed over for ten seconds would give up.
TEST_F(RegistryTest, SixteenBusyWritersAllGetTheirTurn) {
  constexpr int kWriters = 16;
  constexpr int kWritesEach = 24;
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Ballast", true));
    // 1 << 22 is 4,194,304 bytes. Each of the 16 * 24 = 384 writes has to carry this text along,
    // since the file is replaced as a whole.
    reg.WriteString("Ballast", std::string(1 << 22, 'b'));
    // The writers open this key without create and exit with 2 if it is missing, so it is made
    // before they start.
    ASSERT_TRUE(reg.OpenKey(kKey, true));
  }
  const std::filesystem::path errFile = home_.Root() / "stderr";
  std::vector<std::unique_ptr<qm::test::ScopedChild>> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.push_back(std::make_unique<qm::test::ScopedChild>([w, errFile] {
      // The writers share one error file. With O_APPEND each message goes to its current end, so
      // they do not overwrite one another.
      int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (fd < 0 || dup2(fd, 2) != 2) return 10;
      Registry reg;
      if (!reg.OpenKey(kKey, false)) return 2;
      for (int i = 0; i < kWritesEach; ++i) {
        try {
          // Names are unique to writer and step, such as W3-7, so a write lost to another process
          // shows as a missing value at the end.
          reg.WriteInteger("W" + std::to_string(w) + "-" + std::to_string(i), i);
        } catch (const RegistryError&) {
          return 3;
        }
      }
      return 0;
    }));
  }
  for (int w = 0; w < kWriters; ++w)
    EXPECT_EQ(
        qm::test::ExitCode(writers[static_cast<std::size_t>(w)]->Wait(std::chrono::seconds(180))),
        0)
        << "writer " << w;
  // One message from one writer is enough to fail, even if all their exit codes are 0.
  EXPECT_EQ(ReadFile(errFile), "");
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kWritesEach; ++i)
      EXPECT_EQ(reg.GetDataType("W" + std::to_string(w) + "-" + std::to_string(i)),
                RegistryValueType::kDword);
}

// A process that keeps the lock and never lets go (stopped, hung) fails the write after a while
// instead of hanging it; once that process is gone, the next write gets the lock.
TEST_F(RegistryTest, HolderThatNeverLetsGoFailsTheWriteAndNothingElse) {
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    // This write also leaves the lock file in place, which the holder below opens without O_CREAT.
    reg.WriteInteger("A", 1);
  }
  const std::filesystem::path lockFile = File().string() + ".lock";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  qm::test::ScopedChild holder([&] {
    close(fds[0]);
    int fd = open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    // The byte goes out after flock has returned, so the parent's write cannot get in before the
    // lock is held.
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(fds[1], "x", 1) != 1) return 2;
    // pause returns after a handled signal, so it is called in a loop to keep the process, and
    // with it the lock, in place.
    for (;;) pause();
  });
  close(fds[1]);
  ASSERT_TRUE(WaitForByte(fds[0]));
  close(fds[0]);

  Registry reg;
  // Opening to read succeeds while the lock is held elsewhere; just the write has to wait for it.
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  testing::internal::CaptureStderr();
  EXPECT_THROW(reg.WriteInteger("A", 2), RegistryError);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot lock " + lockFile.string() + ": its holder has kept it"),
            std::string::npos)
      << err;
  EXPECT_EQ(reg.ReadInteger("A"), 1);

  // The kernel releases an flock lock once its last descriptor is closed, which the end of the
  // process brings about.
  ASSERT_TRUE(holder.Kill().has_value());
  // The same object that failed before writes again, so the timeout has not left it unusable.
  reg.WriteInteger("A", 3);
  Registry fresh;
  ASSERT_TRUE(fresh.OpenKey(kKey, false));
  EXPECT_EQ(fresh.ReadInteger("A"), 3);
}

TEST_F(RegistryTest, ConcurrentWritersInTwoProcessesLoseNothing) {
  constexpr int kWrites = 60;
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
  }
  // Starts a child that writes values of its own and, after each, one that both children share.
  // The first kind shows lost updates, the second shows contention for a single line.
  auto writer = [&](char prefix) {
    return std::make_unique<qm::test::ScopedChild>([prefix] {
      Registry reg;
      if (!reg.OpenKey(kKey, false)) return 2;
      for (int i = 0; i < kWrites; ++i) {
        reg.WriteInteger(std::string(1, prefix) + std::to_string(i), i);
        reg.WriteString("Shared", std::string(1, prefix));
      }
      return 0;
    });
  };
  // Both children are started before either is waited for, so that their writes can overlap.
  auto a = writer('A');
  auto b = writer('B');
  EXPECT_EQ(qm::test::ExitCode(a->Wait()), 0);
  EXPECT_EQ(qm::test::ExitCode(b->Wait()), 0);

  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  for (char prefix : {'A', 'B'}) {
    for (int i = 0; i < kWrites; ++i) {
      std::string name = std::string(1, prefix) + std::to_string(i);
      ASSERT_EQ(reg.GetDataType(name), RegistryValueType::kDword) << name;
      // A writer that saved an outdated copy of the file would drop values the other had added in
      // the meantime, and those would be missing here.
      EXPECT_EQ(reg.ReadInteger(name), i);
    }
  }
  std::string shared = reg.ReadString("Shared");
  EXPECT_TRUE(shared == "A" || shared == "B") << shared;
  // One line per value: no value was written twice.
  std::string text = ReadFile(File());
  // The title, the blank line and the section make 3, the two writers add 2 * 60, and Shared adds
  // 1, so 124 lines in all.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 2 * kWrites + 1);
}

}  // namespace
}  // namespace qm::platform
