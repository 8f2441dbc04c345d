// The playlist and its playback against a fake media player that behaves as the show relies on:
// a play ends with exactly one notification (finished, stopped or closed), delivered later.
#include "saver/slideshow/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "saver/settings/paths.h"
#include "saver/settings/settings.h"
#include "tests/support/fake_player.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;
using Mode = platform::MediaPlayer::Mode;

using test::FakePlayer;

// Each test fills a private music folder, calls Start and then drives the song changes by hand:
// FinishSong, SkipSong or Stop ends a play, and the next song is opened only once Deliver passes
// the queued notification to the music. Expectations name songs by slot rather than by file name,
// because the playlist follows the folder's listing order, which the file system decides. The
// checks then read the player's log of opens, stops and played names.
class MusicTest : public ::testing::Test {
 protected:
  MusicTest() {
    settings.PlayMusic = true;
    music_dir = home.Home() / "Music";
    fs::create_directories(music_dir);
    // The song path is formed by plain concatenation of MusicDir and the slot's name, so the
    // folder has to end in a separator.
    settings.MusicDir = AddTrailingBackslash(music_dir.string());
  }

  static void Touch(const fs::path& p) { test::WriteFile(p, "MThd"); }

  // Plays `n` songs to their ends, one after the other.
  void FinishSongs(int n) {
    // Delivering the end of one song starts the next, so FinishSong has a play to end on the
    // following round. An ASSERT failure here leaves only this helper, and the calling test goes
    // on.
    for (int i = 0; i < n; ++i) {
      player.FinishSong();
      ASSERT_EQ(player.Deliver(), 1);
    }
  }

  test::TempHome home;
  fs::path music_dir;
  SaverSettings settings;
  FakePlayer player;
  // Holds on to the player given here, so it is declared after it: members are built in order and
  // destroyed in reverse.
  Music music{player};
};

TEST_F(MusicTest, CollectsMidFilesIgnoringCaseInListingOrder) {
  // Four of these nine names match. The name ".mid" has to match although std::filesystem sees no
  // extension in it, while "mid" without the dot, ".midi" and ".mid.bak" must not.
  for (const char* name :
       {"a.mid", "B.MID", "c.Mid", ".mid", "notes.txt", "d.midi", "e.mid.bak", "mid", "f.mi"}) {
    Touch(music_dir / name);
  }
  fs::create_directory(music_dir / "folder.mid");  // every kind of entry counts

  music.FindMusicFiles(music_dir.string());

  // Directory iteration has no specified order, so the expected list comes from walking the same
  // unchanged folder again instead of from sorted names.
  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(music_dir)) {
    const std::string name = entry.path().filename().string();
    if (std::set<std::string>{"a.mid", "B.MID", "c.Mid", ".mid", "folder.mid"}.count(name) != 0)
      listed.push_back(name);
  }
  ASSERT_EQ(listed.size(), 5u);
  std::vector<std::string> slots;
  // Slots count from 1, and the first empty one ends the list.
  for (int n = 1; n <= Music::kSlots && !music.Slot(n).empty(); ++n) slots.push_back(music.Slot(n));
  EXPECT_EQ(slots, listed);
  EXPECT_TRUE(music.Slot(6).empty());
}

TEST_F(MusicTest, AMissingFolderGivesAnEmptyListAndClearsTheOldOne) {
  Touch(music_dir / "a.mid");
  music.FindMusicFiles(music_dir.string());
  ASSERT_EQ(music.Slot(1), "a.mid");
  // Scanning a missing folder must neither throw nor keep the previous entry in slot 1.
  music.FindMusicFiles((home.Home() / "nowhere").string());
  EXPECT_TRUE(std::all_of(music.Playlist.begin(), music.Playlist.end(),
                          [](const std::string& s) { return s.empty(); }));
}

TEST_F(MusicTest, PlaysTheSongsInOrderAndWrapsAfterTheLast) {
  for (const char* name : {"one.mid", "two.mid", "three.mid"}) Touch(music_dir / name);
  music.Start(settings);
  EXPECT_EQ(music.MusicFolder, settings.MusicDir);
  EXPECT_EQ(player.FileName(), settings.MusicDir + music.Slot(1));
  // Start plays slot 1 and each finished song adds one play, so four ends give five plays: slots
  // 1, 2, 3, then 1 and 2 again, leaving CurrentSong at 2.
  FinishSongs(4);
  EXPECT_EQ(player.log->played,
            (std::vector<std::string>{music.Slot(1), music.Slot(2), music.Slot(3), music.Slot(1),
                                      music.Slot(2)}));
  EXPECT_EQ(music.CurrentSong, 2);
}

TEST_F(MusicTest, OneSongPlaysAgainAndAgain) {
  Touch(music_dir / "only.mid");
  music.Start(settings);
  FinishSongs(2);
  EXPECT_EQ(player.log->played, (std::vector<std::string>{"only.mid", "only.mid", "only.mid"}));
}

TEST_F(MusicTest, OnlyTheFirstFourHundredArePlayedThenSlotOne) {
  // Five files more than the playlist plays, so a missing upper bound would show up as a 401st
  // distinct song.
  for (int i = 0; i < 405; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "s%03d.mid", i);
    Touch(music_dir / name);
  }
  music.Start(settings);
  ASSERT_FALSE(music.Slot(400).empty());
  FinishSongs(400);
  ASSERT_EQ(player.log->played.size(), 401u);
  // The last play is left out because it is the repeat of slot 1; the 400 before it must all
  // differ.
  const std::set<std::string> distinct(player.log->played.begin(), player.log->played.end() - 1);
  EXPECT_EQ(distinct.size(), 400u);
  EXPECT_EQ(player.log->played[399], music.Slot(400));
  EXPECT_EQ(player.log->played[400], music.Slot(1));
  EXPECT_EQ(music.CurrentSong, 1);
}

TEST_F(MusicTest, RightArrowSkipsToTheNextSong) {
  for (const char* name : {"one.mid", "two.mid"}) Touch(music_dir / name);
  music.Start(settings);
  music.SkipSong();
  EXPECT_FALSE(player.Playing());  // the next song waits for the notification
  EXPECT_EQ(player.Deliver(), 1);
  EXPECT_EQ(player.log->played, (std::vector<std::string>{music.Slot(1), music.Slot(2)}));
  EXPECT_TRUE(player.Playing());
  // From slot 2, the last one, a skip wraps to slot 1 just as a finished song does.
  music.SkipSong();
  EXPECT_EQ(player.Deliver(), 1);
  EXPECT_EQ(player.log->played.back(), music.Slot(1));
}

TEST_F(MusicTest, RightArrowWithoutMusicDoesNothing) {
  settings.PlayMusic = false;
  Touch(music_dir / "one.mid");
  music.Start(settings);
  music.SkipSong();
  EXPECT_EQ(player.Deliver(), 0);
  EXPECT_EQ(player.log->opens, 0);
  EXPECT_TRUE(player.log->played.empty());
  // The skip must not advance the song number either when no music is playing.
  EXPECT_EQ(music.CurrentSong, 1);
}

TEST_F(MusicTest, AFileThatCannotBeOpenedSilencesTheRestOfTheShow) {
  for (const char* name : {"a.mid", "b.mid", "c.mid"}) Touch(music_dir / name);
  // Scanned ahead of Start only to learn which file lands in slot 2, since that is the one to make
  // unplayable.
  music.FindMusicFiles(music_dir.string());
  player.log->unplayable = {music.Slot(2)};
  music.Start(settings);
  // The end of song 1 is the single notification here. It moves CurrentSong to 2, whose open
  // fails, and slot 3 is not tried.
  FinishSongs(1);
  EXPECT_EQ(player.GetMode(), Mode::NotReady);
  EXPECT_EQ(music.CurrentSong, 2);
  music.SkipSong();
  EXPECT_EQ(player.Deliver(), 0);
  EXPECT_EQ(player.log->played, (std::vector<std::string>{music.Slot(1)}));
}

// In a one-song folder the next song is the same file: moving on would open it again and again.
TEST_F(MusicTest, ASongThatEndsHavingPlayedNothingSilencesTheRestOfTheShow) {
  for (const std::vector<const char*>& folder :
       {std::vector<const char*>{"only.mid"}, {"a.mid", "b.mid", "c.mid"}}) {
    SCOPED_TRACE(folder.size());
    // A new player and playlist for each folder, so that the open count starts from zero; the
    // fixture's own pair stays idle.
    FakePlayer fake;
    Music m{fake};
    fs::remove_all(music_dir);
    fs::create_directories(music_dir);
    for (const char* name : folder) Touch(music_dir / name);
    m.Start(settings);
    fake.FailSong();
    EXPECT_EQ(fake.Deliver(), 1);
    // Still one open with three songs in the folder: a play that failed ends the music instead of
    // moving on to the next file.
    EXPECT_EQ(fake.log->opens, 1);
    EXPECT_EQ(fake.GetMode(), Mode::NotReady);
    m.SkipSong();  // Right arrow has nothing to skip
    EXPECT_EQ(fake.Deliver(), 0);
    EXPECT_EQ(fake.log->opens, 1);
  }
}

TEST_F(MusicTest, NothingIsActedUponAfterTheShowEnded) {
  for (const char* name : {"a.mid", "b.mid"}) Touch(music_dir / name);
  music.Start(settings);
  music.Stop();
  EXPECT_EQ(player.log->stops, 1);
  EXPECT_EQ(player.GetMode(), Mode::NotReady);
  // Taken after Stop, so that any later open, whether from the late notification or from the skip,
  // changes the count.
  const int opens = player.log->opens;
  EXPECT_EQ(player.Deliver(), 1);  // the stop's notification arrives, and is ignored
  music.SkipSong();
  player.Deliver();
  EXPECT_EQ(player.log->opens, opens);
  EXPECT_EQ(player.log->played.size(), 1u);
}

TEST_F(MusicTest, ASongThatEndedJustBeforeTheEndStartsNoOther) {
  Touch(music_dir / "a.mid");
  music.Start(settings);
  player.FinishSong();  // its notification is still queued when the show ends
  music.Stop();
  // Just one notification arrives although the song both finished and was stopped, and it must not
  // start the song again.
  EXPECT_EQ(player.Deliver(), 1);
  EXPECT_EQ(player.log->played.size(), 1u);
}

TEST_F(MusicTest, PlayMusicClearNeverOpensThePlayer) {
  settings.PlayMusic = false;
  Touch(music_dir / "a.mid");
  music.Start(settings);
  music.Stop();
  EXPECT_EQ(player.log->opens, 0);
  // Stop leaves the player alone as well when the show never started any music.
  EXPECT_EQ(player.log->stops, 0);
}

struct FallbackCase {
  const char* name;
  // A plain function pointer, so the lambdas that prepare a case cannot capture anything and
  // receive the folder as an argument.
  void (*prepare)(const fs::path& music_dir);
  // Without this GoogleTest would print the parameter as raw bytes in its messages.
  friend void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }
};

class MusicFallbackTest : public MusicTest, public ::testing::WithParamInterface<FallbackCase> {};

// Without a MIDI file in MusicDir the songs of the temporary folder play.
TEST_P(MusicFallbackTest, PlaysTheSongsOfTheTemporaryFolder) {
  // Has to run before Start, which is when the choice between the two folders is made.
  GetParam().prepare(music_dir);
  const std::string temp = GetTempDirectory();
  Touch(fs::path(temp) / "b39fjxdaa1.mid");
  Touch(fs::path(temp) / "b39fjxdaa2.mid");
  music.Start(settings);
  EXPECT_EQ(music.MusicFolder, temp);
  ASSERT_EQ(player.log->played.size(), 1u);
  EXPECT_EQ(player.FileName(), temp + music.Slot(1));
  FinishSongs(1);
  // Compared as a set, because either of the two songs may be listed first.
  EXPECT_EQ(std::set<std::string>(player.log->played.begin(), player.log->played.end()),
            (std::set<std::string>{"b39fjxdaa1.mid", "b39fjxdaa2.mid"}));
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Folders, MusicFallbackTest,
    ::testing::Values(
        FallbackCase{"Empty", [](const fs::path&) {}},
        FallbackCase{"NoMidi", [](const fs::path& d) { test::WriteFile(d / "readme.txt", "x"); }},
        FallbackCase{"Missing", [](const fs::path& d) { fs::remove_all(d); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MusicTest, NoMidiAnywhereLeavesTheShowSilent) {
  // Both folders are without songs here: the fixture creates the music folder empty, and nothing
  // is put into the temporary one.
  music.Start(settings);
  EXPECT_EQ(player.FileName(), GetTempDirectory());  // the folder alone: the open fails
  EXPECT_EQ(player.log->opens, 1);
  EXPECT_TRUE(player.log->played.empty());
  EXPECT_EQ(player.Deliver(), 0);
}

}  // namespace
}  // namespace qm::saver
