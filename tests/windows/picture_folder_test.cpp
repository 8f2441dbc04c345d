// The folder's pictures on Windows: found below every subfolder by the extensions of the formats
// the system decodes, in any case; hidden names, other files and folders named like pictures
// left out; a folder's pictures by name, then its subfolders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "saver/slideshow/picture_folder.h"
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

}  // namespace
}  // namespace qm::saver
