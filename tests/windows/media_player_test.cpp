// The MCI player under Wine: the system's sequencer opens MIDI files (and refuses others), plays
// with notification, and every play that ends, by a stop or a close, is reported exactly once,
// later, from the owner's message loop. Wine has no MIDI output here, so a song never ends by
// itself: the tests end the plays.
#include "platform/windows/media_player.h"

#include <gtest/gtest.h>
#include <windows.h>
// mmsystem.h needs the types of windows.h.
#include <mmsystem.h>

#include <filesystem>
#include <string>

#include "platform/resources.h"
#include "saver/settings/paths.h"
#include "tests/support/midi_songs.h"
#include "tests/support/temp_home.h"
#include "tests/windows/message_pump.h"

namespace qm::platform {
namespace {

using namespace std::chrono_literals;
using Mode = MediaPlayer::Mode;
using DeviceType = MediaPlayer::DeviceType;

class MciPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    song1 = Write("song one.mid", "SONG1");
    song2 = Write("song2.mid", "SONG2");
    player.SetOnNotify([this] { ++notifications; });
  }

  // A song of the program's own written to the test's temporary folder.
  std::string Write(const std::string& name, const char* resource) {
    const Resource* r = FindResource(resource, "MID");
    EXPECT_NE(r, nullptr);
    const std::string path = saver::GetTempDirectory() + name;
    test::WriteFile(path,
                    r ? std::string(reinterpret_cast<const char*>(r->bytes.data()), r->bytes.size())
                      : std::string());
    return path;
  }

  bool OpenAndPlay(const std::string& file) {
    player.SetFileName(file);
    return player.Open() && player.Play();
  }

  // Waits (bounded) for `count` notifications, then a while longer to see that no more come.
  void ExpectNotifications(int count) {
    EXPECT_TRUE(test::PumpMessagesUntil([&] { return notifications >= count; }, 10s))
        << notifications << " notifications";
    test::PumpMessagesFor(300ms);
    EXPECT_EQ(notifications, count);
  }

  test::TempHome home;
  std::string song1, song2;
  MciPlayer player;
  int notifications = 0;
};

// The songs' limits come before the sequencer, which reads a song of 200 MB for seconds (and one
// of 100 MB whose notes crowd its first instant for two), on the owner's thread.
TEST_F(MciPlayerTest, OpensMidiFilesWithinTheSongsLimitsOnly) {
  const std::string folder = saver::GetTempDirectory();
  const std::string text = folder + "not a song.mid";
  test::WriteFile(text, "this is no MIDI file");
  const std::string huge = folder + "huge.mid";
  std::filesystem::copy_file(song1, huge);
  std::filesystem::resize_file(huge, std::uintmax_t{200} << 20);  // sparse: never to be read
  const std::string crowded = folder + "crowded.mid";
  test::WriteFile(crowded, test::NotesOnTheFirstInstant(20000));
  struct Case {
    std::string file;
    bool opens;
  };
  const Case cases[] = {{song1, true},   {song2, true},    {text, false},
                        {huge, false},   {crowded, false}, {folder + "none.mid", false},
                        {folder, false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    player.SetFileName(c.file);
    EXPECT_EQ(player.Open(), c.opens);
    EXPECT_EQ(player.GetMode() != Mode::NotReady, c.opens);
    player.Close();
    EXPECT_EQ(player.GetMode(), Mode::NotReady);
  }
  EXPECT_FALSE(player.Play()) << "nothing open";
  EXPECT_FALSE(player.Stop()) << "nothing open";
  ExpectNotifications(0);
}

TEST_F(MciPlayerTest, TheDeviceTypeChoosesBetweenTheExtensionAndTheSequencer) {
  const std::string unnamed = saver::GetTempDirectory() + "song.bin";
  std::filesystem::copy_file(song1, unnamed);
  player.SetFileName(unnamed);
  player.SetDeviceType(DeviceType::AutoSelect);
  EXPECT_FALSE(player.Open()) << "no device for the extension .bin";
  player.SetDeviceType(DeviceType::Sequencer);
  EXPECT_EQ(player.GetDeviceType(), DeviceType::Sequencer);
  EXPECT_TRUE(player.Open());
}

TEST_F(MciPlayerTest, CloseWhilePlayingNotifiesOnceFromTheLoop) {
  ASSERT_TRUE(OpenAndPlay(song1));
  EXPECT_EQ(player.GetMode(), Mode::Playing);
  EXPECT_TRUE(player.Play()) << "a second play changes nothing";
  player.Close();
  EXPECT_EQ(notifications, 0) << "never inside the call";
  ExpectNotifications(1);
  player.Close();  // nothing open: nothing happens
  ExpectNotifications(1);
}

TEST_F(MciPlayerTest, StopEndsThePlayOnceAndKeepsTheDeviceOpen) {
  ASSERT_TRUE(OpenAndPlay(song1));
  EXPECT_TRUE(player.Stop());
  ExpectNotifications(1);
  EXPECT_EQ(player.GetMode(), Mode::Stopped);
  EXPECT_TRUE(player.Play()) << "still open";
  EXPECT_EQ(player.GetMode(), Mode::Playing);
  player.Close();
  ExpectNotifications(2);
}

TEST_F(MciPlayerTest, AHandlerThatOpensTheNextSongGetsOneNotificationPerPlay) {
  // As the show's music does: each end closes the device and plays the next song.
  int plays = 1;
  player.SetOnNotify([&] {
    ++notifications;
    player.Close();
    if (notifications < 3 && OpenAndPlay(notifications % 2 == 1 ? song2 : song1)) ++plays;
  });
  ASSERT_TRUE(OpenAndPlay(song1));
  player.Close();  // ends play 1; the handler starts play 2
  ASSERT_TRUE(test::PumpMessagesUntil([&] { return notifications == 1; }, 10s));
  EXPECT_EQ(player.GetMode(), Mode::Playing);
  player.Close();  // ends play 2; the handler starts play 3
  ASSERT_TRUE(test::PumpMessagesUntil([&] { return notifications == 2; }, 10s));
  player.Close();  // ends play 3; the handler stops there
  ExpectNotifications(3);
  EXPECT_EQ(plays, 3);
}

TEST_F(MciPlayerTest, NoNotificationReachesTheOwnerOfADestroyedPlayer) {
  bool called = false;
  {
    MciPlayer gone;
    gone.SetOnNotify([&] { called = true; });
    gone.SetFileName(song1);
    ASSERT_TRUE(gone.Open());
    ASSERT_TRUE(gone.Play());
    gone.Close();  // its notification is posted, not yet handled
  }
  test::PumpMessagesFor(500ms);
  EXPECT_FALSE(called);
}

// What MCI itself reports at the end of a play, as it reports it: MM_MCINOTIFY to the window the
// play named, here sent by the test to every window of the player (its own main window takes no
// notice of it).
void NotifyAsTheSystem(WPARAM status) {
  for (HWND w = FindWindowExA(HWND_MESSAGE, nullptr, "QuillmoorMciPlayer", nullptr); w != nullptr;
       w = FindWindowExA(HWND_MESSAGE, w, "QuillmoorMciPlayer", nullptr))
    PostMessageA(w, MM_MCINOTIFY, status, 0);
}

TEST_F(MciPlayerTest, OnlyAPlayThatFailedOrHadNothingToPlayCountsAsFailed) {
  bool failedAtNotice = true;
  player.SetOnNotify([&] {
    ++notifications;
    failedAtNotice = player.LastPlayFailed();
  });
  ASSERT_TRUE(OpenAndPlay(song1));
  EXPECT_FALSE(player.LastPlayFailed());
  NotifyAsTheSystem(MCI_NOTIFY_FAILURE);
  ExpectNotifications(1);
  EXPECT_TRUE(failedAtNotice) << "the device could not play the song";
  EXPECT_TRUE(player.LastPlayFailed());

  ASSERT_TRUE(player.Play());
  EXPECT_FALSE(player.LastPlayFailed()) << "a new play has not failed";
  NotifyAsTheSystem(MCI_NOTIFY_SUCCESSFUL);
  ExpectNotifications(2);
  EXPECT_FALSE(failedAtNotice) << "a song that played to its end";

  ASSERT_TRUE(player.Play());
  NotifyAsTheSystem(MCI_NOTIFY_ABORTED);
  ExpectNotifications(3);
  EXPECT_FALSE(failedAtNotice) << "ended from outside, not by the song";

  for (bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopped" : "closed");
    ASSERT_TRUE(OpenAndPlay(song2));
    failedAtNotice = true;
    NotifyAsTheSystem(MCI_NOTIFY_FAILURE);  // too late: the play ends first by our own request
    if (stop)
      player.Stop();
    else
      player.Close();
    ExpectNotifications(stop ? 4 : 5);
    EXPECT_FALSE(failedAtNotice);
  }

  // A song of no length (a track that ends before its first note) that ends successfully has
  // played nothing. (Wine, without a MIDI device, never ends a song itself: the test says it.)
  const std::string empty = saver::GetTempDirectory() + "empty.mid";
  test::WriteFile(empty, std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26));
  ASSERT_TRUE(OpenAndPlay(empty)) << "a valid song, if an empty one";
  failedAtNotice = false;
  NotifyAsTheSystem(MCI_NOTIFY_SUCCESSFUL);
  ExpectNotifications(6);
  EXPECT_TRUE(failedAtNotice) << "nothing played";
}

}  // namespace
}  // namespace qm::platform
