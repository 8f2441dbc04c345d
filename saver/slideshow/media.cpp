// The show's media files: each resource is written whole to a fixed name in the private
// temporary folder just before use and deleted when the show ends.
#include "saver/slideshow/media.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/files.h"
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
  if (platform::FileExists(FileName)) {
    DebugTrace("file exists " + FileName);
    // A read-only leftover goes like any other; a symlink is removed itself, never what it points
    // to. Whatever stays is refused by the creation below.
    platform::RemoveFileEvenIfReadOnly(FileName);
  }
  const platform::Resource* res = platform::FindResource(ResName, ResType);
  if (res == nullptr) return;
  if (!IsWrittenType(ResType)) return;

  platform::WriteNewFile(FileName, res->bytes);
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
    // A file that is missing or cannot be deleted is skipped: the result is not looked at.
    for (int n = 1; n <= kPictureCount; ++n)
      platform::RemoveFile(GetTempDirectory() + PictureFileName(n));
    platform::RemoveFile(GetTempDirectory() + FlagsFileName());
    if (platform::FileExists(GetTempDirectory() + SongFileName(1))) DebugTrace("file exists test");
    for (int n = 1; n <= kSongCount; ++n)
      platform::RemoveFile(GetTempDirectory() + SongFileName(n));
  } catch (...) {
    DebugTrace("error deleting files.");
  }
  // A folder of the process's own goes with its files.
  platform::RemoveProcessTempSubfolder();
}

}  // namespace qm::saver
