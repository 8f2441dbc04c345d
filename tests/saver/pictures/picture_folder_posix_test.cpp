// The folder's pictures where POSIX has its say: folders that cannot be read (permissions, and for
// root a child process as "nobody"), the kernel's folders behind links, and a listed picture that
// has become a FIFO, which must not hold the worker.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "saver/pictures/picture_folder.h"
#include "saver/pictures/picture_worker.h"
#include "tests/support/files.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_pictures.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kBound = 20s;

std::vector<std::string> Relative(const FolderScan& scan) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < scan.pictures.Size(); ++i)
    out.emplace_back(scan.pictures.Relative(i));
  return out;
}

// Runs `check` where permissions count: as root in a child process as "nobody", which exits 0
// when the check holds. Returns what went wrong, or "" when it held.
template <class Check>
std::string AsSomeoneWhomPermissionsStop(Check check) {
  if (geteuid() != 0) return check() ? "" : "the check failed";
  const pid_t child = fork();
  if (child < 0) return "cannot fork";
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return "the child did not end";
  if (WEXITSTATUS(status) == 2) return "cannot become nobody";
  return WEXITSTATUS(status) == 0 ? "" : "the check failed as nobody";
}

void OpenToAll(const std::vector<fs::path>& folders) {
  for (const fs::path& p : folders)
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
}

TEST(PictureFolderPosix, PassesOverAFolderItCannotRead) {
  test::TempHome home;
  const fs::path root = home.Root() / "Pictures";
  for (const char* f : {"open/a.jpg", "closed/b.jpg", "z.jpg"}) test::WriteFile(root / f, "x");
  OpenToAll({home.Root(), root, root / "open"});
  fs::permissions(root / "closed", fs::perms::none);
  const std::vector<std::string> expected{"z.jpg", "open/a.jpg"};
  EXPECT_EQ(AsSomeoneWhomPermissionsStop([&] {
              const FolderScan scan = ScanPictureFolder(root);
              return Relative(scan) == expected && scan.root == RootState::kReadable;
            }),
            "");
  fs::permissions(root / "closed", fs::perms::owner_all);
}

// A folder that is there but cannot be listed says so, not that it holds no picture.
TEST(PictureFolderPosix, ARootThatCannotBeReadSaysSo) {
  test::TempHome home;
  const fs::path root = home.Root() / "Pictures";
  test::WriteFile(root / "a.jpg", "x");
  OpenToAll({home.Root()});
  fs::permissions(root, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  EXPECT_EQ(AsSomeoneWhomPermissionsStop([&] {
              if (ScanPictureFolder(root).root != RootState::kUnreadable) return false;
              std::mutex mutex;
              std::vector<std::string> lines;
              {
                PictureWorker worker(root, {{32, 18}, FitMode::Fit},
                                     std::make_unique<platform::SeededRandom>(1),
                                     {PrepareFrame, [&](const std::string& line) {
                                        std::lock_guard lock(mutex);
                                        lines.push_back(line);
                                      }});
                if (!worker.WaitUntilSettled(kBound) || !worker.NoPictures()) return false;
              }
              return lines.size() == 1 && lines[0].find("cannot be read") != std::string::npos;
            }),
            "");
  fs::permissions(root, fs::perms::owner_all);
}

// Links to the kernel's folders, and to the root of the file system, which holds them and more
// folders than any collection of pictures: the kernel's are never entered, and the walk stops at
// its bound of folders.
TEST(PictureFolderPosix, TheKernelsFoldersAreNeverEnteredAndTheFoldersAreBounded) {
  test::TempHome home;
  const fs::path root = home.Root() / "Pictures";
  test::WriteFile(root / "a.jpg", "x");
  const std::pair<const char*, const char*> links[] = {{"/proc", "to-proc"},
                                                       {"/sys", "to-sys"},
                                                       {"/dev", "to-dev"},
                                                       {"/proc/self", "to-self"},
                                                       {"/sys/kernel", "to-kernel"}};
  for (const auto& [target, name] : links) fs::create_directory_symlink(target, root / name);
  fs::create_directory_symlink("/", root / "everything");
  const FolderScan scan = ScanPictureFolder(root, {}, WalkLimits{64, 100000, 300});
  EXPECT_LE(scan.folders.size(), 300u);
  EXPECT_TRUE(scan.cut);
  for (const FolderScan::Folder& f : scan.folders) {
    for (const char* kernel : {"to-", "everything/proc", "everything/sys", "everything/dev"})
      EXPECT_FALSE(f.relative.starts_with(kernel)) << f.relative;
  }
  ASSERT_FALSE(scan.pictures.Empty());
  EXPECT_EQ(scan.pictures.Relative(0), "a.jpg");
}

// A picture listed as a file and turned into a FIFO before it is read (with no writer, an open
// of it would wait for one for good): it is refused at once and the next picture shown. Each
// FIFO is opened for writing at the end, so that a reader stuck on it would go on.
TEST(PictureFolderPosix, AListedPictureThatBecameAFifoDoesNotHoldTheWorker) {
  test::TempHome home;
  const fs::path root = home.Root() / "Pictures";
  const platform::Surface picture = test::QuadrantPicture(64, 48);
  fs::create_directories(root);
  test::WriteJpegSurface((root / "good.jpg").string(), picture);
  test::WriteFile(root / "turns.jpg", "for now a file");
  std::mutex mutex;
  std::vector<std::string> lines;
  PictureWorker::Prepare prepare = [&](const std::string& path, const FrameRequest& request,
                                       platform::Random& random, platform::Surface& frame,
                                       std::stop_token stop) {
    if (path.ends_with("turns.jpg") && !fs::is_fifo(path)) {
      fs::remove(path);
      if (mkfifo(path.c_str(), 0600) != 0) throw platform::PictureError("no FIFO");
    }
    return PrepareFrame(path, request, random, frame, stop);
  };
  auto worker = std::make_unique<PictureWorker>(
      root, FrameRequest{{32, 18}, FitMode::Fit}, std::make_unique<platform::SeededRandom>(1),
      PictureWorker::Options{prepare, [&](const std::string& line) {
                               std::lock_guard lock(mutex);
                               lines.push_back(line);
                             }});
  platform::Surface frame;
  // Both of the first round are tried within the first two frames.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(worker->WaitUntilSettled(kBound)) << "frame " << i << " never came";
    const auto taken = worker->TakeFrame(frame);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->path.ends_with("good.jpg")) << taken->path;
  }
  worker.reset();
  const int release = open((root / "turns.jpg").c_str(), O_RDWR | O_NONBLOCK);
  if (release >= 0) close(release);
  std::lock_guard lock(mutex);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("turns.jpg"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("not a regular file"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace qm::saver
