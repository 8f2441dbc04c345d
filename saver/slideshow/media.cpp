// The show's media files: each resource is written whole to a fixed name in the private
// temporary folder just before use and deleted when the show ends.
#include "saver/slideshow/media.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "platform/resources.h"
#include "platform/temp_dir.h"
#include "saver/settings/paths.h"

namespace qm::saver {

namespace {

constexpr int kPictureCount = 20;
constexpr int kSongCount = 4;

bool IsWrittenType(std::string_view type) {
  return type == "PNG" || type == "JPG" || type == "BMP" || type == "MID";
}

[[noreturn]] void Fail(const std::string& what, const std::string& file, int error) {
  throw std::runtime_error(what + " " + file + ": " + std::strerror(error));
}

bool Exists(const std::string& file) {
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0;  // a symlink counts, dangling or not
}

// Writes all of `bytes` to `fd`, however the system splits the write.
void WriteAll(int fd, std::span<const std::byte> bytes, const std::string& file) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", file, errno);
    }
    if (n == 0) Fail("cannot write", file, EIO);
    done += static_cast<std::size_t>(n);
  }
}

// Whether the show's media may lie in the temporary folder: from the first write of an
// ExtractMedia to the next DeleteMedia.
std::atomic<bool> mediaOut{false};

// A program that ends through exit() while its media lie there (the toolkit ends it so when the
// connection to the display breaks) still deletes them.
void DeleteMediaAtExit() {
  if (mediaOut) DeleteMedia();
}

}  // namespace

std::string PictureFileName(int n) {
  return "l3jvbfr9a" + std::to_string(n) + ".jpg";
}
std::string SongFileName(int n) {
  return "b39fjxdaa" + std::to_string(n) + ".mid";
}
std::string FlagsFileName() {
  return "flags.bmp";
}

void ExtractResourceToFile(std::string_view ResName, const std::string& FileName,
                           std::string_view ResType) {
  if (Exists(FileName)) {
    DebugTrace("file exists " + FileName);
    // Here a file's own permissions do not guard its deletion (its folder's do), so a read-only
    // leftover goes like any other; a symlink is removed itself, never what it points to.
    ::unlink(FileName.c_str());
  }
  const platform::Resource* res = platform::FindResource(ResName, ResType);
  if (res == nullptr) return;
  if (!IsWrittenType(ResType)) return;

  // O_EXCL with O_NOFOLLOW: if anything took the name since the deletion above (a symlink
  // planted in the folder, say), we fail instead of writing through it.
  const int fd =
      ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot create", FileName, errno);
  try {
    WriteAll(fd, res->bytes, FileName);
  } catch (...) {
    ::close(fd);
    ::unlink(FileName.c_str());  // no half-written media
    throw;
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(FileName.c_str());
    Fail("cannot write", FileName, error);
  }
}

bool ExtractMedia() {
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(&DeleteMediaAtExit); });
  mediaOut = true;
  try {
    for (int n = 1; n <= kPictureCount; ++n)
      ExtractResourceToFile("IMAGE" + std::to_string(n), GetTempDirectory() + PictureFileName(n),
                            "JPG");
    ExtractResourceToFile("FLAGS", GetTempDirectory() + FlagsFileName(), "BMP");
    for (int n = 1; n <= kSongCount; ++n)
      ExtractResourceToFile("SONG" + std::to_string(n), GetTempDirectory() + SongFileName(n),
                            "MID");
    return true;
  } catch (...) {
    DeleteMedia();
    return false;
  }
}

void DeleteMedia() {
  mediaOut = false;
  try {
    // A file that is missing or cannot be deleted is skipped: unlink's error is not looked at.
    for (int n = 1; n <= kPictureCount; ++n)
      ::unlink((GetTempDirectory() + PictureFileName(n)).c_str());
    ::unlink((GetTempDirectory() + FlagsFileName()).c_str());
    if (Exists(GetTempDirectory() + SongFileName(1))) DebugTrace("file exists test");
    for (int n = 1; n <= kSongCount; ++n) ::unlink((GetTempDirectory() + SongFileName(n)).c_str());
  } catch (...) {
    DebugTrace("error deleting files.");
  }
  // A folder of the process's own goes with its files.
  platform::RemoveProcessTempSubfolder();
}

}  // namespace qm::saver
