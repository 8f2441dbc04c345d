// The real makedefault binary in a throwaway home: what it leaves in SYSTEM.INI, in the key store
// and in ~/.xscreensaver, and that it says nothing and exits with 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/platform/child_process.h"
#include "tests/support/temp_home.h"

// Starts the program as a child process and compares the files it leaves with the expected bytes.
// The fixture prepares a home with a saver file, old settings or stored values, runs the child to
// its end and only then reads the results. The key store is written and read by this process
// through Registry, so parent and child must agree on the same home. Several tests run the program
// twice to show that a second run changes nothing.
extern char** environ;

namespace {

using qm::test::ReadFile;
using qm::test::WriteFile;

// The exit code stays at -1 when the child could not be started, which keeps a failed start from
// looking like success.
struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

// A file in the XScreenSaver preferences format, as its settings program writes it.
const std::string kPrefs =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for me on Fri Dec 18 21:48:04 2026.\n"
    "# https://www.jwz.org/xscreensaver/\n"
    "\n"
    "timeout:\t0:00:00\n"
    "cycle:\t\t0:10:00\n"
    "lock:\t\tFalse\n"
    "textURL:\thttps://planet.debian.org/rss20.xml\n"
    "\n"
    "mode:\t\trandom\n"
    "selected:\t-1\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:  10\n"
    "authWarningSlack:   20\n";

// Holds the temporary home and the helpers that prepare it, run the program in it and read back
// what changed.
class MakeDefaultTest : public ::testing::Test {
 protected:
  std::filesystem::path Ini() const { return home_.ConfigHome() / "quillmoor" / "SYSTEM.INI"; }
  std::filesystem::path Prefs() const { return home_.Home() / ".xscreensaver"; }

  // A screensaver file at `relative` below the home root.
  std::filesystem::path MakeSaver(const std::string& relative) const {
    // `relative` must not begin with a slash, since joining an absolute path would discard the
    // root.
    std::filesystem::path p = home_.Root() / relative;
    WriteFile(p, "#!/bin/sh\n");
    return p;
  }

  // Runs makedefault with `args`, in this process's environment unless `env` is given.
  Outcome Run(const std::vector<std::string>& args,
              const std::optional<std::vector<std::string>>& env = std::nullopt) const {
    // Output goes to files and not to pipes, so the child cannot block on a full pipe while this
    // process waits for it.
    std::filesystem::path outFile = home_.Root() / "stdout", errFile = home_.Root() / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncating matters because a test may run the program several times, and old output must not
    // count for the new run.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Only the child changes folder, which gives relative arguments a known base. The program's
    // own path is resolved after this step, so it should be absolute.
    posix_spawn_file_actions_addchdir_np(&actions, home_.Root().c_str());
    std::vector<std::string> all{QM_MAKEDEFAULT_BIN};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers refer to the strings in `all`, so that vector must not change between here and
    // the spawn. The closing null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A copy is needed because the spawn call takes pointers to writable characters.
    std::vector<std::string> envCopy = env.value_or(std::vector<std::string>());
    std::vector<char*> envp;
    for (std::string& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // An absent `env` passes on this process's environment, whereas an empty list would give the
    // child no variables at all.
    int rc = posix_spawn(&pid, QM_MAKEDEFAULT_BIN, &actions, nullptr, argv.data(),
                         env ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    Outcome o;
    if (rc != 0) return o;
    // The output is read after the wait, when the child has finished writing.
    o.exitCode = qm::test::ExitCode(qm::test::WaitChild(pid, std::chrono::seconds(30)));
    o.out = ReadFile(outFile);
    o.err = ReadFile(errFile);
    return o;
  }

  // Runs makedefault and expects its silent, successful end.
  void RunQuietly(const std::vector<std::string>& args,
                  const std::optional<std::vector<std::string>>& env = std::nullopt) const {
    // These checks do not stop the test, so the files are still compared after a bad run and show
    // more of what went wrong.
    Outcome o = Run(args, env);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
  }

  // The environment of this home with `bin` as the only folder of PATH.
  std::vector<std::string> Environment(const std::filesystem::path& bin) const {
    // Nothing else is passed on, so the machine's own PATH cannot influence whether XScreenSaver
    // is found.
    return {"HOME=" + home_.Home().string(), "XDG_CONFIG_HOME=" + home_.ConfigHome().string(),
            "PATH=" + bin.string()};
  }

  // A missing key, a missing value and a value that is not a string all give nullopt, which equals
  // none of the expected texts.
  std::optional<std::string> Desktop(const char* name) const {
    qm::platform::Registry reg;
    if (!reg.OpenKey("Control Panel\\Desktop", false)) return std::nullopt;
    if (reg.GetDataType(name) != qm::platform::RegistryValueType::kString) return std::nullopt;
    return reg.ReadString(name);
  }

  void SetDesktop(const char* name, const char* value) const {
    qm::platform::Registry reg;
    // A failure here leaves this helper but not the calling test, which goes on without the value.
    ASSERT_TRUE(reg.OpenKey("Control Panel\\Desktop", true));
    reg.WriteString(name, value);
  }

  qm::test::TempHome home_;
};

TEST_F(MakeDefaultTest, NoArgumentWritesAnEmptyKeyAndSwitchesOn) {
  RunQuietly({});
  // A file made from nothing gets CRLF line ends.
  EXPECT_EQ(ReadFile(Ini()), "[boot]\r\nSCRNSAVE.EXE=\r\n");
  EXPECT_EQ(Desktop("ScreenSaveTimeOut"), "5");
  EXPECT_EQ(Desktop("ScreenSaveActive"), "1");
}

TEST_F(MakeDefaultTest, MissingFileEmptiesTheKey) {
  // This file uses bare LF, and the result must keep that style. The second argument must have no
  // effect.
  WriteFile(Ini(), "[boot]\nSCRNSAVE.EXE=/old/saver.scr\n");
  RunQuietly({(home_.Root() / "no such.scr").string(), "ignored"});
  EXPECT_EQ(ReadFile(Ini()), "[boot]\nSCRNSAVE.EXE=\n");
  EXPECT_EQ(Desktop("ScreenSaveActive"), "1");
}

TEST_F(MakeDefaultTest, PathWithSpacesBecomesItsCanonicalForm) {
  std::filesystem::path saver = MakeSaver("My Savers/Photo Show.scr");
  // The folder has to exist because the system looks it up before it follows the ".." behind it.
  std::filesystem::create_directories(home_.Root() / "other dir");
  RunQuietly({"other dir/../My Savers/./Photo Show.scr"});  // relative to the current folder
  EXPECT_EQ(ReadFile(Ini()), "[boot]\r\nSCRNSAVE.EXE=" + saver.string() + "\r\n");
}

TEST_F(MakeDefaultTest, TimeoutKeptUnlessZeroOrUnreadable) {
  struct Case {
    const char* stored;  // nullptr: no value
    const char* after;
  };
  // A usable number such as 600 stays, while zero, no value and unreadable text become 5.
  for (Case c : {Case{"600", "600"}, Case{"0", "5"}, Case{nullptr, "5"}, Case{"soon", "5"}}) {
    // This inner home takes over the environment that the store and the child use. The child's
    // output files still go below the fixture's home_.
    qm::test::TempHome home;  // a fresh store for each case
    if (c.stored) SetDesktop("ScreenSaveTimeOut", c.stored);
    // Starting from "0" shows that the program itself switches the screensaver on.
    SetDesktop("ScreenSaveActive", "0");
    RunQuietly({});
    EXPECT_EQ(Desktop("ScreenSaveTimeOut"), c.after) << (c.stored ? c.stored : "(none)");
    EXPECT_EQ(Desktop("ScreenSaveActive"), "1") << (c.stored ? c.stored : "(none)");
  }
}

TEST_F(MakeDefaultTest, IniKeepsEverythingElseByteForByte) {
  std::filesystem::path saver = MakeSaver("q.scr");
  // The key sits between other keys and a comment, with sections before and after it, so a rewrite
  // that reorders or drops anything shows up.
  const std::string before =
      "; SYSTEM.INI of this machine\r\n"
      "[386Enh]\r\n"
      "woafont=dosapp.fon\r\n"
      "\r\n"
      "[boot]\r\n"
      "shell=Explorer.exe\r\n"
      "SCRNSAVE.EXE=C:\\WINDOWS\\SYSTEM\\OLD.SCR\r\n"
      "; keep me\r\n"
      "drivers=mmsystem.dll\r\n"
      "\r\n"
      "[drivers]\r\n"
      "wave=mmdrv.dll\r\n";
  WriteFile(Ini(), before);
  RunQuietly({saver.string()});
  std::string expected = before;
  expected.replace(expected.find("C:\\WINDOWS\\SYSTEM\\OLD.SCR"),
                   std::string("C:\\WINDOWS\\SYSTEM\\OLD.SCR").size(), saver.string());
  EXPECT_EQ(ReadFile(Ini()), expected);
}

TEST_F(MakeDefaultTest, XScreenSaverRunsTheFileKeepingEverythingElse) {
  std::filesystem::path saver = MakeSaver("Quillmoor");
  WriteFile(Prefs(), kPrefs);
  RunQuietly({saver.string()});

  std::string expected = kPrefs;
  // Replaces the first match. The check inside leaves just the lambda when the text is missing,
  // though the test is still marked as failed.
  auto swap = [&](const std::string& from, const std::string& to) {
    ASSERT_NE(expected.find(from), std::string::npos) << from;
    expected.replace(expected.find(from), from.size(), to);
  };
  // No system timeout is stored, so the default of 5 seconds applies, and rounding up to whole
  // minutes gives one.
  swap("timeout:\t0:00:00\n", "timeout:\t0:01:00\n");
  swap("mode:\t\trandom\n", "mode:\t\tone\n");
  // Entries are counted from zero, and those switched off with a dash count too: maze 0,
  // superquadrics 1, noseguy 2, so the added one is 3.
  swap("selected:\t-1\n", "selected:\t3\n");
  swap("noseguy --root\t\t\t\t    \\n\\\n",
       "noseguy --root\t\t\t\t    \\n\\\n\t\t\t\t\"Quillmoor\" " + saver.string() +
           " -root\t\\n\\\n");
  EXPECT_EQ(ReadFile(Prefs()), expected);

  // A second run finds its entry: nothing is added twice and nothing changes.
  RunQuietly({saver.string()});
  EXPECT_EQ(ReadFile(Prefs()), expected);
}

TEST_F(MakeDefaultTest, XScreenSaverReusesAnEntryAndKeepsATimeout) {
  // The space in the name forces quotes in the command, so the program must compare the unquoted
  // path to recognise its entry.
  std::filesystem::path saver = MakeSaver("photo show.scr");
  const std::string before =
      "timeout:\t0:30:00\n"
      "mode:\t\trandom\n"
      "programs:\t\\\n"
      "\t\tmaze -root \\n\\\n"
      "\t\t\\n\\\n"
      "-\tGL:\t\"Photos\" '" +
      saver.string() +
      "' -root \\n\\\n"
      "\t\tqix -root \\n\n";
  WriteFile(Prefs(), before);
  ::chmod(Prefs().c_str(), 0640);
  RunQuietly({saver.string()});
  // The blank entry does not count: the existing entry is the second; "selected" was missing.
  std::string expected = before;
  expected.replace(expected.find("random"), 6, "one");
  // The missing line is added just before the programs list. The index is 1 because maze is 0; the
  // dash, the "GL:" mark and the name "Photos" stay as they were.
  expected.insert(expected.find("programs:"), "selected:\t1\n");
  EXPECT_EQ(ReadFile(Prefs()), expected);
  struct stat st {};
  ASSERT_EQ(::stat(Prefs().c_str(), &st), 0);
  // The permissions set before the run must survive even if the file is replaced by a new one.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(MakeDefaultTest, XScreenSaverLeftAloneForAPathThatIsNoFile) {
  WriteFile(Prefs(), kPrefs);
  struct stat before {};
  ASSERT_EQ(::stat(Prefs().c_str(), &before), 0);
  // A folder exists but is no regular file, so testing for existence alone would not be enough.
  std::filesystem::create_directories(home_.Root() / "a folder");
  for (std::string path :
       {std::string(), (home_.Root() / "missing").string(), (home_.Root() / "a folder").string()}) {
    RunQuietly({path});
    EXPECT_EQ(ReadFile(Prefs()), kPrefs) << path;
  }
  struct stat after {};
  ASSERT_EQ(::stat(Prefs().c_str(), &after), 0);
  // Equal text could also come from writing the same content to a new file and renaming it; an
  // unchanged inode number rules that out.
  EXPECT_EQ(after.st_ino, before.st_ino);  // not even rewritten
}

// A fresh account: no ~/.config yet, and a umask that lets others read.
TEST_F(MakeDefaultTest, FoldersAndFilesItCreatesArePrivate) {
  const std::filesystem::path home = home_.Root() / "fresh";
  std::filesystem::create_directory(home);
  // The child inherits this umask. Under it, default modes would give folders 0755 and files 0644,
  // so the private modes below have to come from the program itself.
  const mode_t old = ::umask(022);
  // XDG_CONFIG_HOME is left out on purpose, so the program must fall back to .config below HOME.
  RunQuietly({}, std::vector<std::string>{"HOME=" + home.string(), "PATH=/usr/bin:/bin"});
  ::umask(old);
  // A path that cannot be examined yields 07777, which matches no expected mode, so a missing file
  // fails the test.
  auto mode = [](const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777u;
  };
  EXPECT_EQ(mode(home / ".config"), 0700u);
  EXPECT_EQ(mode(home / ".config" / "quillmoor"), 0700u);
  EXPECT_EQ(mode(home / ".config" / "quillmoor" / "SYSTEM.INI"), 0600u);
  EXPECT_EQ(mode(home / ".config" / "quillmoor" / "user.reg"), 0600u);
}

TEST_F(MakeDefaultTest, WithoutXScreenSaverNoSettingsFileIsMade) {
  std::filesystem::create_directories(home_.Root() / "bin");
  // PATH names one empty folder, so no xscreensaver program can be found there.
  RunQuietly({MakeSaver("q.scr").string()}, Environment(home_.Root() / "bin"));
  EXPECT_FALSE(std::filesystem::exists(Prefs()));
  EXPECT_EQ(Desktop("ScreenSaveActive"), "1");  // the rest as ever
}

// XScreenSaver installed but never set up: a settings file with just what makes it run the file,
// with the system's timeout in whole minutes; the daemon has defaults for the rest.
TEST_F(MakeDefaultTest, InstalledXScreenSaverWithoutSettingsGetsAFile) {
  const std::filesystem::path bin = home_.Root() / "bin";
  // The lookup needs a file of this name in PATH, and the mode set next makes it executable.
  WriteFile(bin / "xscreensaver", "#!/bin/sh\n");
  ::chmod((bin / "xscreensaver").c_str(), 0755);
  const std::filesystem::path saver = MakeSaver("Quillmoor");
  struct Case {
    const char* stored;  // the system's timeout in seconds; nullptr: none
    const char* timeout;
  };
  // Seconds are rounded up to minutes: 600 gives 10, and 3601 gives 61, written 1:01:00. The case
  // without a value must come first, because the store is shared and the runs leave a timeout in
  // it.
  for (Case c : {Case{nullptr, "0:01:00"}, Case{"600", "0:10:00"}, Case{"3601", "1:01:00"}}) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    // Each case has to start without a settings file, or the program would edit the one from the
    // case before.
    std::filesystem::remove(Prefs());
    if (c.stored) SetDesktop("ScreenSaveTimeOut", c.stored);
    RunQuietly({saver.string()}, Environment(bin));
    // The saver is the list's sole entry, so the selected index is 0.
    const std::string expected = std::string(
                                     "# XScreenSaver Preferences File\n"
                                     "# Started by makedefault with the screensaver it makes the "
                                     "default and a timeout; XScreenSaver\n"
                                     "# takes every other setting from its defaults, and its "
                                     "settings program keeps them here.\n"
                                     "\n"
                                     "timeout:\t") +
                                 c.timeout +
                                 "\n\n"
                                 "mode:\t\tone\n"
                                 "selected:\t0\n"
                                 "programs:\t\\\n"
                                 "\t\t\t\t\"Quillmoor\" " +
                                 saver.string() + " -root\t\\n\\\n\n";
    EXPECT_EQ(ReadFile(Prefs()), expected);
    struct stat st {};
    ASSERT_EQ(::stat(Prefs().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    RunQuietly({saver.string()}, Environment(bin));  // found again: nothing changes
    EXPECT_EQ(ReadFile(Prefs()), expected);
  }
  // A path that names no file makes no settings file either.
  std::filesystem::remove(Prefs());
  // The file was removed just before, so this run shows that an installed XScreenSaver is not
  // reason enough to create one.
  RunQuietly({(home_.Root() / "missing").string()}, Environment(bin));
  EXPECT_FALSE(std::filesystem::exists(Prefs()));
}

}  // namespace
