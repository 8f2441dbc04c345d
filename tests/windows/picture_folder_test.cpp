// The folder's pictures on Windows: found below every subfolder by the extensions of the formats
// the system decodes, in any case; hidden names, other files and folders named like pictures
// left out; a folder's pictures by name, then its subfolders. And a picture's name that leads to
// a pipe rather than a file on a disk is refused at once, not read until the pipe's other end
// writes.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "saver/pictures/picture_folder.h"
#include "tests/support/files.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;

TEST(WindowsPictureFolder, FindsPicturesByTheSystemsExtensionsInAnyCase) {
  test::TempHome home;
  const fs::path root = home.Root() / "Pictures";
  for (const char* f : {"a.jpg", "B.JPEG", "c.Jpe", "d.png", "e.bmp", "f.GIF", "g.tiff",
                        "sub\\h.JPG", "sub\\deeper\\i.png", "notes.txt", "movie.mp4", "icon.ico",
                        "jpg", ".hidden.jpg", ".thumbnails\\t.jpg", "sub\\._mac.jpg"})
    test::WriteFile(root / f, "x");
  fs::create_directories(root / "empty");
  fs::create_directories(root / "folder.jpg");
  const FolderScan scan = ScanPictureFolder(root);
  std::vector<std::string> found;
  for (std::size_t i = 0; i < scan.pictures.Size(); ++i)
    found.emplace_back(scan.pictures.Relative(i));
  EXPECT_EQ(found, (std::vector<std::string>{"B.JPEG", "a.jpg", "c.Jpe", "d.png", "e.bmp", "f.GIF",
                                             "g.tiff", "sub\\h.JPG", "sub\\deeper\\i.png"}));
  EXPECT_EQ(scan.root, RootState::kReadable);
}

TEST(WindowsPictureFolder, APipeInThePlaceOfAPictureIsRefusedAtOnce) {
  const std::string name =
      "\\\\.\\pipe\\quillmoor-picture-" + std::to_string(GetCurrentProcessId());
  HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096,
                                   4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  // On a thread of its own, so that a read that waits for the pipe cannot hold the test: the
  // server's end, closed after the bound, would end such a read.
  auto decode = std::async(std::launch::async, [name] {
    try {
      platform::DecodePictureFile(name, [](platform::PictureSize s) { return s; });
      return std::string("decoded");
    } catch (const platform::PictureError& e) {
      return std::string(e.what());
    }
  });
  const bool ended = decode.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  CloseHandle(server);
  EXPECT_TRUE(ended) << "the decoder waited for the pipe";
  EXPECT_NE(decode.get().find("not a regular file"), std::string::npos);
}

}  // namespace
}  // namespace qm::saver
