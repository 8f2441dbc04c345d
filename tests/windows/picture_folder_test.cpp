// The folder's pictures on Windows: found below every subfolder by the extensions of the formats
// the system decodes, in any case; hidden names, other files and folders named like pictures
// left out; sorted by path.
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
  bool readable = false;
  std::vector<std::string> found;
  for (const fs::path& f : FindPictureFiles(root, {}, &readable))
    found.push_back(f.lexically_relative(root).string());
  EXPECT_EQ(found, (std::vector<std::string>{"B.JPEG", "a.jpg", "c.Jpe", "d.png", "e.bmp", "f.GIF",
                                             "g.tiff", "sub\\deeper\\i.png", "sub\\h.JPG"}));
  EXPECT_TRUE(readable);
}

}  // namespace
}  // namespace qm::saver
