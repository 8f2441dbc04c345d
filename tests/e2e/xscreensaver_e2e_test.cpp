// Quillmoor as a hack of the real XScreenSaver daemon under Xvfb, as the README sets it up; the
// settings dialog's way of running it in a small window; the user's own pictures by --folder and
// by the daemon's image folder; and what `cmake --install` puts where the daemon looks.
//
// The daemon never runs hacks as root, so as root the test runs it as nobody (setpriv), in a
// throwaway home that nobody may use, with a copy of the binary that nobody may run.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QRect>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/jpeg.h"
#include "platform/resources.h"
#include "platform/surface.h"
#include "tests/e2e/folder_pictures.h"
#include "tests/e2e/harness.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace qm::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The programs: line that the README tells the user to put into ~/.xscreensaver.
std::string ProgramsLineFromReadme() {
  std::istringstream readme(ReadText(fs::path(QM_SOURCE_DIR) / "README.md"));
  bool inSection = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("## ", 0) == 0)
      inSection = line == "## Use Quillmoor as your screensaver";
    else if (inSection && line.rfind("programs:", 0) == 0)
      return line;
  }
  return {};
}

// The processes that run `exe` now (by /proc/<pid>/exe), zombies left out.
bool IsZombie(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && close + 2 < stat.size() &&
                          (stat[close + 2] == 'Z' || stat[close + 2] == 'X'));
}

std::vector<pid_t> ProcessesRunning(const fs::path& exe) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    if (fs::read_symlink(entry.path() / "exe", linkError) != exe) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (!IsZombie(pid)) out.push_back(pid);
  }
  return out;
}

bool Ended(pid_t pid) {
  return !fs::exists("/proc/" + std::to_string(pid)) || IsZombie(pid);
}

std::string EnvironmentOf(pid_t pid, const std::string& name) {
  const std::string all = ReadText("/proc/" + std::to_string(pid) + "/environ");
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t end = all.find('\0', at);
    const std::string entry = all.substr(at, end - at);
    if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return {};
}

// Files under `dir`, the instance lock's marker left out (it stays by design).
std::vector<fs::path> FilesBesidesTheLock(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_directory() && it->path().extension() != ".lock") out.push_back(it->path());
  return out;
}

std::string Join(const std::vector<fs::path>& paths) {
  std::string s;
  for (const fs::path& p : paths) s += p.string() + "\n";
  return s;
}

// The photographs the show may put on the screen, decoded as the show decodes them.
std::vector<platform::Surface> Photographs(const fs::path& scratch) {
  std::vector<platform::Surface> out;
  for (int n = 1; n <= 20; ++n) {
    const platform::Resource* r = platform::FindResource("IMAGE" + std::to_string(n), "JPG");
    if (r == nullptr) continue;
    const fs::path file = scratch / ("photo" + std::to_string(n) + ".jpg");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(r->bytes.data()),
               static_cast<std::streamsize>(r->bytes.size()));
    platform::Surface s;
    platform::DecodeJpegFile(file.string(), s);
    out.push_back(std::move(s));
  }
  return out;
}

// Share of the pixels of `area` where the screenshot equals the photograph (same size).
double ShareLike(const QImage& shot, const platform::Surface& photo, const QRect& area) {
  const QRect r =
      area.intersected(shot.rect()).intersected(QRect(0, 0, photo.Width(), photo.Height()));
  if (r.isEmpty()) return 0;
  long same = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x)
      if ((line[x] & 0xFFFFFFu) == photo.At(x, y)) ++same;
  }
  return static_cast<double>(same) / (static_cast<double>(r.width()) * r.height());
}

// Pixels of `shot` (a window of the photograph's screen size) that differ from the photograph
// stretched onto all but the last column and row of that size, the flag slot left out; -1 when
// the sizes differ.
long DifferencesFromStretched(const QImage& shot, const platform::Surface& photo) {
  const int W = shot.width(), H = shot.height();
  if (W <= 0 || H <= 0) return -1;
  platform::Surface expected(W, H, platform::kBlack);
  platform::CopyRect(expected, {0, 0, W - 1, H - 1}, photo, {0, 0, photo.Width(), photo.Height()});
  const QRect slot(W - 220, H - 150, 200, 116);
  long differing = 0;
  for (int y = 0; y < H; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = 0; x < W; ++x)
      if (!slot.contains(x, y) && (line[x] & 0xFFFFFFu) != expected.At(x, y)) ++differing;
  }
  return differing;
}

// Waits until the window shows one of the photographs stretched to its whole size.
bool ShowsAStretchedPhotograph(const XServer& x, XWindow window, int width, int height,
                               const std::vector<platform::Surface>& photos, QImage& shot) {
  return WaitUntil(
      [&] {
        shot = Screenshot(x, window);
        return shot.width() == width && shot.height() == height &&
               std::any_of(photos.begin(), photos.end(), [&](const platform::Surface& p) {
                 return DifferencesFromStretched(shot, p) == 0;
               });
      },
      20s);
}

// A throwaway home that the daemon's user may use, with ~/.xscreensaver listing only Quillmoor
// (the README's line) and a copy of the binary on the daemon's PATH.
class DaemonHome {
 public:
  DaemonHome() {
    std::string pattern = (fs::temp_directory_path() / "qmxss-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    for (const fs::path& d : {Home(), Bin(), Temp(), root_ / "logs", root_ / "scratch"})
      fs::create_directories(d);
    fs::copy_file(QM_QUILLMOOR, Program());
    fs::permissions(Program(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    WritePrefs(ProgramsLineFromReadme());
  }

  // ~/.xscreensaver listing only `programs` (a programs: line), with `more` settings after it;
  // everything in the home then goes to the daemon's user.
  void WritePrefs(const std::string& programs, const std::string& more = "") {
    std::ofstream(Home() / ".xscreensaver") << "mode:\t\tone\n"
                                               "selected:\t0\n"
                                               "lock:\t\tFalse\n"
                                               "splash:\t\tFalse\n"
                                               "timeout:\t0:30:00\n"
                                               "cycle:\t\t0:00:00\n"
                                               "fade:\t\tFalse\n"
                                               "unfade:\t\tFalse\n"
                                            << programs << "\n"
                                            << more;
    if (geteuid() == 0) {
      for (const auto& entry : fs::recursive_directory_iterator(Home()))
        if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown");
      if (lchown(Home().c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown");
    }
  }
  ~DaemonHome() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  DaemonHome(const DaemonHome&) = delete;
  DaemonHome& operator=(const DaemonHome&) = delete;

  fs::path Home() const { return root_ / "home"; }
  fs::path Bin() const { return Home() / "bin"; }
  fs::path Temp() const { return Home() / "tmp"; }
  fs::path Logs() const { return root_ / "logs"; }
  fs::path Scratch() const { return root_ / "scratch"; }
  fs::path Program() const { return Bin() / "Quillmoor"; }

 private:
  fs::path root_;
};

class DaemonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/bin/xscreensaver") || !fs::exists("/usr/bin/xscreensaver-command"))
      GTEST_SKIP() << "xscreensaver is not installed (scripts/setup-deps test installs it)";
    if (geteuid() == 0 && !fs::exists("/usr/bin/setpriv"))
      GTEST_SKIP() << "setpriv is missing: the daemon cannot run as another user";
    ASSERT_FALSE(ProgramsLineFromReadme().empty()) << "no programs: line in the README";
    x_ = XServer::Start({.width = 1024, .height = 768, .depth = 24});
    home_ = std::make_unique<DaemonHome>();
    PrepareHome(*home_);

    std::vector<std::string> args;
    std::string program = "/usr/bin/xscreensaver";
    if (geteuid() == 0) {
      program = "/usr/bin/setpriv";
      args = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    args.insert(args.end(), {"/usr/bin/env", "-i", "DISPLAY=" + x_->Name(),
                             "HOME=" + home_->Home().string(), "TMPDIR=" + home_->Temp().string(),
                             "PATH=" + home_->Bin().string() + ":/usr/bin:/bin"});
    args.push_back(TimedAsanOptions());
    for (const char* pass : {"LSAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* v = getenv(pass)) args.push_back(std::string(pass) + "=" + v);
    args.insert(args.end(), {"xscreensaver", "-no-splash", "-verbose"});
    daemon_ = Process::Start(program, args, {"PATH=/usr/bin:/bin"}, home_->Logs());
  }

  void TearDown() override {
    if (x_ && daemon_ && daemon_->Running()) Command("-exit");
    daemon_.reset();
    // A hack the daemon left behind is ours to end.
    if (home_)
      for (pid_t pid : ProcessesRunning(home_->Program())) kill(pid, SIGKILL);
  }

  // xscreensaver-command with one switch; its exit code, nullopt when it hangs.
  std::optional<int> Command(const std::string& what) {
    auto p = Process::Start("/usr/bin/xscreensaver-command", {what},
                            {"DISPLAY=" + x_->Name(), "PATH=/usr/bin:/bin"}, home_->Logs());
    return p->WaitExit(5s);
  }

  // Activates the saver (retrying while the daemon starts) and returns our hack's process.
  std::optional<pid_t> ActivateAndFindTheHack() {
    const bool activated = WaitUntil([&] { return Command("-activate") == 0; }, 15s);
    EXPECT_TRUE(activated) << DaemonLog();
    if (!activated) return std::nullopt;
    std::optional<pid_t> hack;
    WaitUntil(
        [&] {
          const std::vector<pid_t> running = ProcessesRunning(home_->Program());
          if (!running.empty()) hack = running.front();
          return hack.has_value();
        },
        20s);
    EXPECT_TRUE(hack) << "the daemon did not start Quillmoor\n" << DaemonLog();
    return hack;
  }

  std::string DaemonLog() const { return daemon_ ? daemon_->Stderr() + daemon_->Stdout() : ""; }

  // Before the daemon starts: a test's own settings in the home.
  virtual void PrepareHome(DaemonHome&) {}

  std::unique_ptr<XServer> x_;
  std::unique_ptr<DaemonHome> home_;
  std::unique_ptr<Process> daemon_;
};

TEST_F(DaemonTest, RunsQuillmoorAndEndsItWithinASecondOfDeactivation) {
  const std::optional<pid_t> hack = ActivateAndFindTheHack();
  ASSERT_TRUE(hack);
  // Started the way the README's line says, with the daemon's window in the environment.
  EXPECT_NE(EnvironmentOf(*hack, "XSCREENSAVER_WINDOW"), "");
  EXPECT_EQ(ReadText("/proc/" + std::to_string(*hack) + "/cmdline"),
            std::string("Quillmoor\0--root\0", 17));

  // Let the show get going (its media written to the temporary folder), then wake up.
  ASSERT_TRUE(WaitUntil([&] { return !FilesBesidesTheLock(home_->Temp()).empty(); }, 20s))
      << "no media written\n"
      << DaemonLog();
  ASSERT_FALSE(Ended(*hack)) << "Quillmoor ended by itself\n" << DaemonLog();
  ASSERT_EQ(Command("-deactivate"), 0);
  const auto deactivated = Clock::now();
  EXPECT_TRUE(WaitUntil([&] { return Ended(*hack); }, 5s)) << "still running\n" << DaemonLog();
  EXPECT_LE(Clock::now() - deactivated, 1s);
  EXPECT_EQ(Join(FilesBesidesTheLock(home_->Temp())), "");

  const std::string log = DaemonLog();
  EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
  EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
}

TEST_F(DaemonTest, ShowsOurPhotographInTheDaemonsWindow) {
  const std::vector<platform::Surface> photos = Photographs(home_->Scratch());
  ASSERT_EQ(photos.size(), 20u);
  const std::optional<pid_t> hack = ActivateAndFindTheHack();
  ASSERT_TRUE(hack);

  // The screen is as large as the photographs, so the show puts one there unscaled; the area
  // away from the flag's corner must show one of them.
  QImage shot;
  const QRect area(0, 0, 700, 500);
  const bool shown = WaitUntil(
      [&] {
        shot = Screenshot(*x_);
        return std::any_of(photos.begin(), photos.end(), [&](const platform::Surface& p) {
          return ShareLike(shot, p, area) > 0.99;
        });
      },
      30s);
  EXPECT_TRUE(shown) << "no photograph on the screen; see "
                     << SavePng(shot, home_->Logs() / "root.png") << "\n"
                     << DaemonLog();
  // In the daemon's window, not in a window of its own above it. (The daemon marks its own
  // window with the pid of the hack it runs there.)
  const XWindow daemonWindow = std::stoul(EnvironmentOf(*hack, "XSCREENSAVER_WINDOW"), nullptr, 0);
  for (const WindowInfo& w : MappedTopLevels(*x_)) {
    if (w.id == daemonWindow) continue;
    EXPECT_NE(w.pid, static_cast<long>(*hack)) << "a window of its own: " << w.title;
  }
  // The show's media are in the temporary folder while it runs, so the check below means
  // something.
  EXPECT_NE(Join(FilesBesidesTheLock(home_->Temp())), "");

  ASSERT_EQ(Command("-deactivate"), 0);
  EXPECT_TRUE(WaitUntil([&] { return Ended(*hack); }, 1s));
  EXPECT_EQ(Join(FilesBesidesTheLock(home_->Temp())), "");
}

// The user's own pictures under the daemon: by the hack's --folder (what the daemon's settings
// dialog writes into the programs line) or by the daemon's own image folder. Placement pinned to
// plain in the key store, so the picture is fitted with bars.
struct DaemonFolderCase {
  const char* name;
  bool option;  // --folder on the programs line; else imageDirectory with chooseRandomImages
};

void PrintTo(const DaemonFolderCase& c, std::ostream* os) {
  *os << c.name;
}

class DaemonFolderTest : public DaemonTest, public ::testing::WithParamInterface<DaemonFolderCase> {
 protected:
  void PrepareHome(DaemonHome& home) override {
    const fs::path folder = home.Scratch() / "Photos";
    WriteFolderPicture(folder / "Summer");
    const fs::path store = home.Home() / ".config" / "quillmoor" / "user.reg";
    fs::create_directories(store.parent_path());
    std::ofstream(store) << "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\Software\\Talvence\\Quillmoor - KQ]\n"
                            "\"StretchImagesToFit\"=dword:00000000\n"
                            "\"RandomImagePosition\"=dword:00000000\n"
                            "\"ShowFlag\"=dword:00000000\n";
    if (GetParam().option)
      home.WritePrefs(ProgramsLineFromReadme().replace(ProgramsLineFromReadme().find(" \\n"), 0,
                                                       " --folder " + folder.string()));
    else
      home.WritePrefs(ProgramsLineFromReadme(),
                      "chooseRandomImages:\tTrue\nimageDirectory:\t" + folder.string() + "\n");
  }
};

TEST_P(DaemonFolderTest, ThePictureOfTheFolderFillsTheDaemonsWindowUprightWithBars) {
  const std::optional<pid_t> hack = ActivateAndFindTheHack();
  ASSERT_TRUE(hack);
  const std::string cmdline = ReadText("/proc/" + std::to_string(*hack) + "/cmdline");
  EXPECT_EQ(cmdline.find("--folder") != std::string::npos, GetParam().option) << cmdline;

  QImage shot;
  long differing = -1;
  const bool shown = WaitUntil(
      [&] {
        shot = Screenshot(*x_);
        differing = MismatchesFromFitted(shot, {1024, 768}, kFittedOn1024x768);
        return differing == 0;
      },
      30s);
  EXPECT_TRUE(shown) << differing << " pixels differ from the fitted picture; see "
                     << SavePng(shot, home_->Logs() / "folder.png") << "\n"
                     << DaemonLog();
  // Nothing of it was stored: the key store holds no folder.
  EXPECT_EQ(ReadText(home_->Home() / ".config" / "quillmoor" / "user.reg").find("PictureFolder"),
            std::string::npos);

  ASSERT_EQ(Command("-deactivate"), 0);
  EXPECT_TRUE(WaitUntil([&] { return Ended(*hack); }, 5s)) << DaemonLog();
  EXPECT_EQ(Join(FilesBesidesTheLock(home_->Temp())), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, DaemonFolderTest,
                         ::testing::Values(DaemonFolderCase{"FolderOption", true},
                                           DaemonFolderCase{"DaemonsImageFolder", false}),
                         [](const auto& row) { return std::string(row.param.name); });

// The daemon's settings dialog previews a hack in a small window of its own:
// "<command> --window-id 0x..." with XSCREENSAVER_WINDOW set to the same window.
class WindowIdTest : public ::testing::Test {
 protected:
  void SetUp() override { x_ = XServer::Start({.width = 1024, .height = 768, .depth = 24}); }

  std::unique_ptr<Process> Start(XWindow window) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lX", window);
    return Process::Start(
        QM_QUILLMOOR, {"--root", "--window-id", id},
        home_.Environment(*x_, {std::string("XSCREENSAVER_WINDOW=") + id, TimedAsanOptions()}),
        home_.Logs());
  }

  std::unique_ptr<XServer> x_;
  Sandbox home_;
};

TEST_F(WindowIdTest, RunsUntilTermAndLeavesNoMedia) {
  constexpr unsigned kFill = 0x226644;
  ColourWindow window(*x_, 100, 100, 320, 240, kFill);
  auto p = Start(window.Id());
  ASSERT_TRUE(WaitUntil([&] { return !FilesBesidesTheLock(home_.RuntimeDir()).empty(); }, 20s))
      << "no media written; " << p->Stderr();
  ASSERT_TRUE(p->Running()) << p->Stderr();

  p->Signal(SIGTERM);
  EXPECT_EQ(p->WaitExit(1s), 0) << p->Stderr();
  EXPECT_EQ(Join(FilesBesidesTheLock(home_.RuntimeDir())), "");
  EXPECT_EQ(Join(FilesBesidesTheLock(home_.TempDir())), "");
}

TEST_F(WindowIdTest, ShowsThePicturesScaledIntoTheSmallWindow) {
  const std::vector<platform::Surface> photos = Photographs(home_.Root());
  ASSERT_EQ(photos.size(), 20u);
  constexpr unsigned kFill = 0x226644;
  ColourWindow window(*x_, 100, 100, 320, 240, kFill);
  const QImage before = Screenshot(*x_);
  auto p = Start(window.Id());

  // Smaller than 800 x 600: the pictures are stretched to the window, whatever the settings.
  QImage shot;
  EXPECT_TRUE(ShowsAStretchedPhotograph(*x_, window.Id(), 320, 240, photos, shot))
      << "no photograph scaled to the window; see " << SavePng(shot, home_.Logs() / "preview.png")
      << "\n"
      << p->Stderr();
  // Nothing outside the window, no window of its own, no grab of the input.
  const QImage after = Screenshot(*x_);
  EXPECT_EQ(after.copy(QRect(0, 0, 1024, 100)), before.copy(QRect(0, 0, 1024, 100)));
  EXPECT_EQ(after.copy(QRect(0, 340, 1024, 428)), before.copy(QRect(0, 340, 1024, 428)));
  for (const WindowInfo& w : MappedTopLevels(*x_)) EXPECT_NE(w.pid, p->Pid()) << w.title;
  EXPECT_FALSE(PointerGrabbedByOther(*x_));
  EXPECT_FALSE(KeyboardGrabbedByOther(*x_));

  p->Signal(SIGTERM);
  EXPECT_EQ(p->WaitExit(1s), 0) << p->Stderr();
}

TEST_F(WindowIdTest, FollowsTheWindowsSizeAndEndsWhenTheWindowIsDestroyed) {
  const std::vector<platform::Surface> photos = Photographs(home_.Root());
  ASSERT_EQ(photos.size(), 20u);
  auto window = std::make_unique<ColourWindow>(*x_, 0, 0, 320, 240, 0x226644);
  const XWindow id = window->Id();
  auto p = Start(id);
  QImage shot;
  ASSERT_TRUE(ShowsAStretchedPhotograph(*x_, id, 320, 240, photos, shot)) << p->Stderr();

  // The settings dialog's preview grows with the dialog.
  XResizeWindow(x_->Connection(), id, 480, 360);
  XSync(x_->Connection(), False);
  EXPECT_TRUE(ShowsAStretchedPhotograph(*x_, id, 480, 360, photos, shot))
      << "the show did not follow the new size; see " << SavePng(shot, home_.Logs() / "resized.png")
      << "\n"
      << p->Stderr();

  window.reset();
  EXPECT_EQ(p->WaitExit(1s), 0) << p->Stderr();
  EXPECT_EQ(Join(FilesBesidesTheLock(home_.RuntimeDir())), "");
  EXPECT_EQ(Join(FilesBesidesTheLock(home_.TempDir())), "");
}

// Names of the folders below the private temporary folder: a show in a window of a daemon keeps
// its media in a folder of its own.
std::vector<std::string> ShowFolders(const fs::path& tempFolder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(tempFolder, ec))
    if (entry.is_directory()) out.push_back(entry.path().filename().string());
  return out;
}

// The daemon runs one show per monitor, each in a window of its own.
TEST_F(WindowIdTest, TwoShowsIntoTwoWindowsAtOnceBothDrawAndLeaveNothing) {
  const std::vector<platform::Surface> photos = Photographs(home_.Root());
  ASSERT_EQ(photos.size(), 20u);
  ColourWindow left(*x_, 0, 0, 320, 240, 0x226644);
  ColourWindow right(*x_, 400, 0, 320, 240, 0x446622);
  auto first = Start(left.Id());
  auto second = Start(right.Id());
  QImage shot;
  EXPECT_TRUE(ShowsAStretchedPhotograph(*x_, left.Id(), 320, 240, photos, shot))
      << "nothing in the first window; see " << SavePng(shot, home_.Logs() / "left.png") << "\n"
      << first->Stderr();
  EXPECT_TRUE(ShowsAStretchedPhotograph(*x_, right.Id(), 320, 240, photos, shot))
      << "nothing in the second window; see " << SavePng(shot, home_.Logs() / "right.png") << "\n"
      << second->Stderr();
  ASSERT_TRUE(first->Running() && second->Running()) << first->Stderr() << second->Stderr();
  EXPECT_EQ(ShowFolders(home_.RuntimeDir() / "quillmoor").size(), 2u);

  first->Signal(SIGTERM);
  second->Signal(SIGTERM);
  EXPECT_EQ(first->WaitExit(5s), 0) << first->Stderr();
  EXPECT_EQ(second->WaitExit(5s), 0) << second->Stderr();
  EXPECT_EQ(Join(FilesBesidesTheLock(home_.RuntimeDir())), "");
  EXPECT_EQ(Join(FilesBesidesTheLock(home_.TempDir())), "");
  EXPECT_EQ(ShowFolders(home_.RuntimeDir() / "quillmoor"), std::vector<std::string>{});
}

// A desktop scaled by 2: the window is still 320 x 240 pixels, and so are the pictures.
class WindowIdAtDpi192 : public WindowIdTest {
 protected:
  void SetUp() override {
    x_ = XServer::Start({.width = 1024, .height = 768, .depth = 24, .dpi = 192});
  }
};

TEST_F(WindowIdAtDpi192, ShowsThePicturesScaledIntoTheWindowInDevicePixels) {
  const std::vector<platform::Surface> photos = Photographs(home_.Root());
  ASSERT_EQ(photos.size(), 20u);
  ColourWindow window(*x_, 100, 100, 320, 240, 0x226644);
  auto p = Start(window.Id());
  QImage shot;
  EXPECT_TRUE(ShowsAStretchedPhotograph(*x_, window.Id(), 320, 240, photos, shot))
      << "no photograph scaled to the window; see " << SavePng(shot, home_.Logs() / "dpi.png")
      << "\n"
      << p->Stderr();
  p->Signal(SIGTERM);
  EXPECT_EQ(p->WaitExit(5s), 0) << p->Stderr();
}

TEST_F(WindowIdTest, AWindowThatIsGoneEndsItWithAReason) {
  XWindow gone = 0;
  {
    ColourWindow w(*x_, 0, 0, 10, 10, 0);
    gone = w.Id();
  }
  auto p = Start(gone);
  EXPECT_EQ(p->WaitExit(3s), 1) << p->Stderr();
  EXPECT_NE(p->Stderr().find("there is no window"), std::string::npos) << p->Stderr();
  for (const WindowInfo& w : MappedTopLevels(*x_)) EXPECT_NE(w.pid, p->Pid()) << w.title;
}

// `cmake --install` with the prefix /usr, into a staging folder.
TEST(InstallTest, PutsTheHackItsDescriptionAndTheMenuEntryWhereTheyAreLookedFor) {
  Sandbox home;
  const fs::path stage = home.Root() / "stage";
  auto p = Process::Start("cmake", {"--install", QM_BUILD_DIR, "--prefix", "/usr"},
                          {"DESTDIR=" + stage.string(), "PATH=/usr/local/bin:/usr/bin:/bin"},
                          home.Logs());
  ASSERT_EQ(p->WaitExit(120s), 0) << p->Stdout() << p->Stderr();

  // The saver once, in /usr/bin; the hack folder has a relative link to it, which resolves
  // inside any staging folder too. The two small programs under names of the package's own.
  for (const char* program : {"usr/libexec/xscreensaver/Quillmoor", "usr/bin/Quillmoor",
                              "usr/bin/quillmoor-makedefault", "usr/bin/quillmoor-maillist"}) {
    SCOPED_TRACE(program);
    ASSERT_TRUE(fs::is_regular_file(stage / program));
    EXPECT_NE(fs::status(stage / program).permissions() & fs::perms::others_exec, fs::perms::none);
  }
  const fs::path hack = stage / "usr/libexec/xscreensaver/Quillmoor";
  ASSERT_TRUE(fs::is_symlink(hack));
  EXPECT_EQ(fs::read_symlink(hack), fs::path("../../bin/Quillmoor"));
  EXPECT_TRUE(fs::equivalent(hack, stage / "usr/bin/Quillmoor"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(stage / "usr/bin/Quillmoor")));
  for (const char* generic : {"usr/bin/makedefault", "usr/bin/maillist"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(stage / generic))) << generic;
  // Their manual pages, named as they are installed, and the package's documents.
  for (const char* file :
       {"usr/share/man/man6/Quillmoor.6.gz", "usr/share/man/man1/quillmoor-makedefault.1.gz",
        "usr/share/man/man1/quillmoor-maillist.1.gz", "usr/share/doc/quillmoor/copyright",
        "usr/share/doc/quillmoor/changelog.gz"})
    EXPECT_TRUE(fs::is_regular_file(stage / file)) << file;

  // The settings dialog looks for "<program name in lower case>.xml" in its config folder.
  const fs::path xml = stage / "usr/share/xscreensaver/config/quillmoor.xml";
  QFile file(QString::fromStdString(xml.string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << xml;
  QXmlStreamReader reader(&file);
  ASSERT_TRUE(reader.readNextStartElement());
  EXPECT_EQ(reader.name().toString(), "screensaver");
  EXPECT_EQ(reader.attributes().value("name").toString(), "Quillmoor");
  EXPECT_EQ(reader.attributes().value("_label").toString(), "Quillmoor");
  QString commandArg, folderArg;
  bool description = false;
  while (reader.readNextStartElement()) {
    if (reader.name() == QStringLiteral("command"))
      commandArg = reader.attributes().value("arg").toString();
    // The folder of the user's own pictures, a file chooser in the daemon's settings dialog.
    if (reader.name() == QStringLiteral("file"))
      folderArg = reader.attributes().value("arg").toString();
    if (reader.name() == QStringLiteral("_description"))
      description = !reader.readElementText().trimmed().isEmpty();
    else
      reader.skipCurrentElement();
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  EXPECT_EQ(commandArg, "--root");
  EXPECT_EQ(folderArg, "--folder %");
  EXPECT_TRUE(description);

  const std::string desktop = ReadText(stage / "usr/share/applications/quillmoor-settings.desktop");
  ASSERT_EQ(desktop.rfind("[Desktop Entry]\n", 0), 0u) << desktop;
  for (const char* line : {"\nType=Application\n", "\nName=Quillmoor Settings\n",
                           "\nExec=Quillmoor /c\n", "\nTerminal=false\n"})
    EXPECT_NE(desktop.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace qm::e2e
