// The folder's pictures: found below every subfolder (one that cannot be read is passed over, and
// so are the system's folders: picture_folder_posix_test.cpp), by extension in any case, hidden
// names and other files left out, in walk order, link loops ended and a file reached twice one
// picture, within the limits of a walk and sorted before them; a tree looked at again without a
// walk while it has not changed; dealt in shuffled rounds that show every picture once, read the
// folder again, never start with the picture that ended the last round, and leave refused files
// out until they change; the names kept compactly.
#include "saver/pictures/picture_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/path_name.h"
#include "tests/support/files.h"
#include "tests/support/scripted_random.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class PictureFolderTest : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path root = home.Root() / "Pictures";

  void Touch(const fs::path& relative, const std::string& content = "x") {
    test::WriteFile(root / relative, content);
  }

  // The scan's pictures, relative to the root, with "/" between names.
  static std::vector<std::string> Relative(const FolderScan& scan) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < scan.pictures.Size(); ++i)
      out.push_back(platform::PathFromName(scan.pictures.Relative(i)).generic_string());
    return out;
  }

  std::string RelativeName(const std::string& full) const {
    return platform::PathFromName(full).lexically_relative(root).generic_string();
  }

  // One whole round from `folder`, as paths relative to the root.
  std::vector<std::string> Round(PictureFolder& folder, std::size_t size) {
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < size; ++i) {
      const auto next = folder.Next();
      if (!next) break;
      shown.push_back(RelativeName(*next));
    }
    return shown;
  }

  std::string Full(const std::string& relative) const {
    return platform::NameOfPath(root / platform::PathFromName(relative));
  }

  // Every folder of the tree as changed long ago, so that its time can be trusted.
  void AgeFolders() {
    test::ChangedAnHourAgo(root);
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_directory() && !e.is_symlink()) test::ChangedAnHourAgo(e.path());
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
  const FolderScan scan = ScanPictureFolder(root);
  // A folder's pictures by name, then its subfolders by name.
  EXPECT_EQ(Relative(scan), (std::vector<std::string>{"B.JPEG", "a.jpg", "c.Jpe", "d.png", "e.bmp",
                                                      "f.webp", "sub/g.JPG", "sub/deeper/h.png"}));
  EXPECT_EQ(scan.root, RootState::kReadable);
  EXPECT_FALSE(scan.cut);
}

TEST_F(PictureFolderTest, FollowsLinkedFoldersOnceAndAFileReachedTwiceIsOnePicture) {
  Touch("a/one.jpg");
  Touch("elsewhere/two.jpg");
  fs::create_directory_symlink(root / "a", root / "a" / "loop");  // a folder inside itself
  fs::create_directory_symlink(root, root / "a" / "up");          // back to the top
  fs::create_directory_symlink(home.Root() / "elsewhere", root / "linked");
  test::WriteFile(home.Root() / "elsewhere" / "three.png", "x");
  test::WriteFile(home.Root() / "outside.jpg", "x");
  fs::create_directory_symlink(home.Root() / "nowhere", root / "dangling");
  // Links to a file the walk finds anyway are that file; of two links to one file outside, the
  // first by name counts.
  fs::create_symlink(root / "a" / "one.jpg", root / "alias.jpg");
  fs::create_symlink(home.Root() / "elsewhere" / "three.png", root / "a" / "three-again.png");
  fs::create_symlink(home.Root() / "outside.jpg", root / "b-outside.jpg");
  fs::create_symlink(home.Root() / "outside.jpg", root / "c-outside.jpg");
  EXPECT_EQ(Relative(ScanPictureFolder(root)),
            (std::vector<std::string>{"b-outside.jpg", "a/one.jpg", "elsewhere/two.jpg",
                                      "linked/three.png"}));
}

TEST_F(PictureFolderTest, NothingToShowIsToldApart) {
  test::ScriptedRandom random;
  {
    PictureFolder missing(root, random);
    EXPECT_FALSE(missing.Next());
    EXPECT_EQ(missing.State(), RootState::kMissing);
  }
  Touch("notes.txt");
  PictureFolder empty(root, random);
  EXPECT_FALSE(empty.Next());
  EXPECT_EQ(empty.State(), RootState::kReadable);
  EXPECT_FALSE(empty.HadPictureFiles());
  PictureFolder file(root / "notes.txt", random);
  EXPECT_FALSE(file.Next());
  EXPECT_EQ(file.State(), RootState::kNotAFolder);
}

// The limits of a walk keep the first pictures in walk order, whatever order the file system
// lists them in: here each folder's files are made in the reverse of their order by name.
TEST_F(PictureFolderTest, TheLimitKeepsTheFirstPicturesByNameAndTheFoldersAreBoundedToo) {
  for (int i = 29; i >= 0; --i) {
    Touch("a/" + std::to_string(100 + i) + ".jpg");
    Touch("b/" + std::to_string(100 + i) + ".jpg");
  }
  const FolderScan scan = ScanPictureFolder(root, {}, WalkLimits{64, 40, 100});
  std::vector<std::string> want;
  for (int i = 0; i < 30; ++i) want.push_back("a/" + std::to_string(100 + i) + ".jpg");
  for (int i = 0; i < 10; ++i) want.push_back("b/" + std::to_string(100 + i) + ".jpg");
  EXPECT_EQ(Relative(scan), want);
  EXPECT_TRUE(scan.cut);

  // Folders count on their own: a tree of many folders and few pictures stops at the bound.
  test::RemoveTree(root);
  for (int i = 0; i < 20; ++i) fs::create_directories(root / ("f" + std::to_string(i)) / "deep");
  Touch("f9/deep/late.jpg");
  const FolderScan folders = ScanPictureFolder(root, {}, WalkLimits{64, 40, 10});
  EXPECT_EQ(folders.folders.size(), 10u);
  EXPECT_TRUE(folders.cut);
  EXPECT_TRUE(folders.pictures.Empty()) << "f9 lies beyond the first ten folders";
  EXPECT_EQ(ScanPictureFolder(root, {}, WalkLimits{1, 40, 100}).pictures.Size(), 0u)
      << "f9/deep lies below the depth";
  EXPECT_EQ(ScanPictureFolder(root, {}, WalkLimits{2, 40, 100}).pictures.Size(), 1u);
}

TEST_F(PictureFolderTest, AnUnchangedTreeHoldsAndEveryKindOfChangeIsSeen) {
  Touch("a.jpg");
  Touch("sub/b.jpg");
  Touch("sub/deeper/c.jpg");
  // Just changed: the time of a folder cannot tell a change made within the same tick.
  const FolderScan fresh = ScanPictureFolder(root);
  EXPECT_FALSE(ScanStillHolds(root, fresh));

  AgeFolders();
  FolderScan scan = ScanPictureFolder(root);
  EXPECT_TRUE(ScanStillHolds(root, scan));
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a file added deep down", [&] { Touch("sub/deeper/d.jpg"); }},
      {"a file removed", [&] { fs::remove(root / "a.jpg"); }},
      {"a file renamed", [&] { fs::rename(root / "sub/b.jpg", root / "sub/b2.jpg"); }},
      {"a folder added", [&] { fs::create_directory(root / "new"); }},
      {"the root gone", [&] { test::RemoveTree(root); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!fs::exists(root)) Touch("a.jpg");
    AgeFolders();
    scan = ScanPictureFolder(root);
    ASSERT_TRUE(ScanStillHolds(root, scan));
    c.change();
    EXPECT_FALSE(ScanStillHolds(root, scan));
  }
  // A missing root holds until it is there.
  const FolderScan missing = ScanPictureFolder(root);
  EXPECT_TRUE(ScanStillHolds(root, missing));
  Touch("a.jpg");
  EXPECT_FALSE(ScanStillHolds(root, missing));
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
    if (f == "bad.jpg") folder.Refuse(Full(f));
  EXPECT_EQ(Round(folder, 2), (std::vector<std::string>{"good.jpg", "good.jpg"}));

  Touch("bad.jpg", "now complete");  // another size: another chance
  EXPECT_EQ(Sorted(Round(folder, 2)), (std::vector<std::string>{"bad.jpg", "good.jpg"}));

  folder.Refuse(Full("bad.jpg"));
  folder.Refuse(Full("good.jpg"));
  Round(folder, 2);  // the rest of the round under way
  EXPECT_FALSE(folder.Next());
  EXPECT_TRUE(folder.HadPictureFiles());
}

// Many refused files and one good picture: the refusals outlive a walk of the changed folder,
// and each round looks again at only some of them, in turn, so that a file mended among two
// hundred comes back within a few rounds.
TEST_F(PictureFolderTest, ManyRefusalsAreKeptAcrossWalksAndLookedAtAgainInTurn) {
  Touch("good.jpg");
  for (int i = 0; i < 200; ++i) Touch("bad" + std::to_string(1000 + i) + ".jpg", "broken");
  AgeFolders();
  test::ScriptedRandom random;
  PictureFolder folder(root, random);
  for (const std::string& f : Round(folder, 201))
    if (f != "good.jpg") folder.Refuse(Full(f));
  EXPECT_EQ(Round(folder, 3), (std::vector<std::string>{"good.jpg", "good.jpg", "good.jpg"}));

  Touch("new.jpg");  // the folder changes: it is walked again, the refusals stay
  EXPECT_EQ(Sorted(Round(folder, 2)), (std::vector<std::string>{"good.jpg", "new.jpg"}));
  Touch("bad1150.jpg", "mended at last");
  const std::size_t before = folder.Rounds();
  std::set<std::string> seen;
  for (int i = 0; i < 100 && !seen.contains("bad1150.jpg"); ++i) {
    const std::vector<std::string> one = Round(folder, 1);
    ASSERT_EQ(one.size(), 1u);
    seen.insert(one[0]);
  }
  EXPECT_TRUE(seen.contains("bad1150.jpg"));
  EXPECT_LE(folder.Rounds() - before, 4u) << "200 refusals, at least 64 looked at each round";
  EXPECT_EQ(seen, (std::set<std::string>{"bad1150.jpg", "good.jpg", "new.jpg"}));
}

// A hundred thousand names would take far less than 15 MB: the names in one pool, the round and
// the refusals as numbers.
TEST_F(PictureFolderTest, TheNamesAreKeptCompactly) {
  for (int d = 0; d < 20; ++d) {
    for (int i = 0; i < 100; ++i) {
      Touch("2024-" + std::to_string(10 + d) + " Holiday/IMG_2024" + std::to_string(1000 + i) +
            "_123456.jpg");
    }
  }
  test::ScriptedRandom random;
  PictureFolder folder(root, random);
  ASSERT_TRUE(folder.Next());
  const double perPicture = static_cast<double>(folder.Bytes()) / 2000;
  EXPECT_LT(perPicture, 100) << folder.Bytes() << " bytes for 2000 pictures";
}

}  // namespace
}  // namespace qm::saver
