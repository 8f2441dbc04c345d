// The folder's pictures: found below every subfolder (one that cannot be read is passed over:
// picture_folder_permissions_test.cpp), by extension in any case, hidden names and other files
// left out, link loops ended; dealt in shuffled rounds that show every picture once, read the
// folder again, never start with the picture that ended the last round, and leave refused files
// out until they change.
#include "saver/slideshow/picture_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/scripted_random.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;

class PictureFolderTest : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path root = home.Root() / "Pictures";

  void Touch(const fs::path& relative, const std::string& content = "x") {
    test::WriteFile(root / relative, content);
  }

  std::vector<std::string> Relative(const std::vector<fs::path>& files) const {
    std::vector<std::string> out;
    for (const fs::path& f : files) out.push_back(f.lexically_relative(root).string());
    return out;
  }

  // One whole round from `folder`, as paths relative to the root.
  std::vector<std::string> Round(PictureFolder& folder, std::size_t size) {
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < size; ++i) {
      const auto next = folder.Next();
      if (!next) break;
      shown.push_back(next->lexically_relative(root).string());
    }
    return shown;
  }

  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(PictureFolderTest, FindsPicturesInEverySubfolderByExtensionInAnyCase) {
  for (const char* f :
       {"a.jpg", "B.JPEG", "c.Jpe", "d.png", "e.bmp", "f.webp", "sub/g.JPG", "sub/deeper/h.png",
        "notes.txt", "movie.mp4", "jpg", ".hidden.jpg", ".thumbnails/t.jpg", "sub/._mac.jpg"})
    Touch(f);
  fs::create_directories(root / "empty");
  fs::create_directories(root / "folder.jpg");  // a folder named like a picture is no picture
  bool readable = false;
  EXPECT_EQ(Relative(FindPictureFiles(root, {}, &readable)),
            (std::vector<std::string>{"B.JPEG", "a.jpg", "c.Jpe", "d.png", "e.bmp", "f.webp",
                                      "sub/deeper/h.png", "sub/g.JPG"}));
  EXPECT_TRUE(readable);
}

TEST_F(PictureFolderTest, FollowsLinkedFoldersOnceAndSurvivesLoops) {
  Touch("a/one.jpg");
  Touch("elsewhere/two.jpg");
  fs::create_directory_symlink(root / "a", root / "a" / "loop");  // a folder inside itself
  fs::create_directory_symlink(root, root / "a" / "up");          // back to the top
  fs::create_directory_symlink(home.Root() / "elsewhere", root / "linked");
  test::WriteFile(home.Root() / "elsewhere" / "three.png", "x");
  fs::create_directory_symlink(home.Root() / "nowhere", root / "dangling");
  fs::create_symlink(root / "a" / "one.jpg", root / "alias.jpg");  // a linked file counts
  EXPECT_EQ(Relative(FindPictureFiles(root)),
            (std::vector<std::string>{"a/one.jpg", "alias.jpg", "elsewhere/two.jpg",
                                      "linked/three.png"}));
}

TEST_F(PictureFolderTest, NothingToShowIsToldApart) {
  test::ScriptedRandom random;
  {
    PictureFolder missing(root, random);
    EXPECT_FALSE(missing.Next());
    EXPECT_FALSE(missing.RootReadable());
  }
  Touch("notes.txt");
  PictureFolder empty(root, random);
  EXPECT_FALSE(empty.Next());
  EXPECT_TRUE(empty.RootReadable());
  EXPECT_FALSE(empty.HadPictureFiles());
  // A file instead of a folder is not readable as one.
  PictureFolder file(root / "notes.txt", random);
  EXPECT_FALSE(file.Next());
  EXPECT_FALSE(file.RootReadable());
}

// Five pictures, three rounds: each round holds every picture once, in the order the shuffle
// (Fisher-Yates, R(i + 1) for i = 4 ... 1) gives, and the folder is read again between rounds.
TEST_F(PictureFolderTest, EveryPictureOncePerRoundInShuffledOrder) {
  for (const char* f : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}) Touch(f);
  test::ScriptedRandom random({0, 3, 1, 1});
  PictureFolder folder(root, random);
  const std::vector<std::string> first = Round(folder, 5);
  // Sorted 1 2 3 4 5; i=4 j=0: 5 2 3 4 1; i=3 j=3: same; i=2 j=1: 5 3 2 4 1; i=1 j=1: same.
  EXPECT_EQ(first, (std::vector<std::string>{"5.jpg", "3.jpg", "2.jpg", "4.jpg", "1.jpg"}));
  EXPECT_EQ(random.Asked(), (std::vector<int>{5, 4, 3, 2}));

  Touch("6.png");  // found when the folder is read again
  fs::remove(root / "2.jpg");
  const std::vector<std::string> second = Round(folder, 5);
  EXPECT_EQ(Sorted(second),
            (std::vector<std::string>{"1.jpg", "3.jpg", "4.jpg", "5.jpg", "6.png"}));
  const std::vector<std::string> third = Round(folder, 5);
  EXPECT_EQ(Sorted(third), Sorted(second));
}

// The shuffle of the second round would start with the picture that ended the first: it is
// swapped with another one of the round, drawn with R(n - 1).
TEST_F(PictureFolderTest, ANewRoundNeverStartsWithThePictureThatEndedTheLast) {
  for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) Touch(f);
  // Round 1 keeps the sorted order (j = i each time): a b c, ending on c. Round 2 shuffles to
  // c b a (i=2 j=0, i=1 j=1), which would show c twice in a row.
  test::ScriptedRandom random({2, 1, 0, 1, /*the swap*/ 1});
  PictureFolder folder(root, random);
  EXPECT_EQ(Round(folder, 3), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
  // c b a with c first: c is swapped with position 1 + R(2) = 2 -> a b c.
  EXPECT_EQ(Round(folder, 3), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(random.Asked(), (std::vector<int>{3, 2, 3, 2, 2}));

  // With only one picture it comes again and again.
  fs::remove(root / "a.jpg");
  fs::remove(root / "b.jpg");
  EXPECT_EQ(Round(folder, 3), (std::vector<std::string>{"c.jpg", "c.jpg", "c.jpg"}));
}

TEST_F(PictureFolderTest, RefusedFilesStayOutUntilTheyChange) {
  Touch("good.jpg");
  Touch("bad.jpg", "broken");
  test::ScriptedRandom random;
  PictureFolder folder(root, random);
  for (const std::string& f : Round(folder, 2))
    if (f == "bad.jpg") folder.Refuse(root / f);
  EXPECT_EQ(Round(folder, 2), (std::vector<std::string>{"good.jpg", "good.jpg"}));

  Touch("bad.jpg", "now complete");  // another size: another chance
  EXPECT_EQ(Sorted(Round(folder, 2)), (std::vector<std::string>{"bad.jpg", "good.jpg"}));

  folder.Refuse(root / "bad.jpg");
  folder.Refuse(root / "good.jpg");
  Round(folder, 2);  // the rest of the round under way
  EXPECT_FALSE(folder.Next());
  EXPECT_TRUE(folder.HadPictureFiles());
}

}  // namespace
}  // namespace qm::saver
