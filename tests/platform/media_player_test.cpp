// The FluidSynth player, rendering offline (no audio device needed): a song plays to its end and
// raises its notification once, on the owner's thread; stop and close raise it once too; files
// that are not MIDI or too large, a missing soundfont and a missing device make the open fail;
// a song that the play finds unplayable (the song check, or FluidSynth itself) ends it failed.
#include "platform/linux/fluidsynth/media_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/resources.h"
#include "tests/support/midi_songs.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_home.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Mode = MediaPlayer::Mode;

// The owner's event loop: tasks posted from any thread run when the test pumps them.
class PostQueue {
 public:
  Poster MakePoster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      ready_.notify_all();
    };
  }

  // Runs posted tasks until `count` have run in all or `limit` has passed; returns the total.
  int RunUntil(int count, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      std::unique_lock lock(mutex_);
      if (ran_ >= count) return ran_;
      if (tasks_.empty() && !ready_.wait_until(lock, deadline, [this] { return !tasks_.empty(); }))
        return ran_;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      ++ran_;
      lock.unlock();
      task();
    }
  }
  // Runs whatever arrives within `settle` (to see that nothing more comes).
  int Drain(std::chrono::milliseconds settle) { return RunUntil(1 << 30, settle); }

  std::size_t Queued() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  int ran_ = 0;
};

// A Standard MIDI File of `notes` notes of `ticks` ticks each (96 ticks to the quarter note at
// 120 beats a minute: 5.2 ms a tick).
void WriteMidi(const fs::path& path, int notes, std::uint32_t ticks) {
  std::vector<unsigned char> track;
  auto delta = [&track](std::uint32_t v) {
    unsigned char bytes[5];
    int n = 0;
    bytes[n++] = static_cast<unsigned char>(v & 0x7F);
    while ((v >>= 7) != 0) bytes[n++] = static_cast<unsigned char>(0x80 | (v & 0x7F));
    while (n > 0) track.push_back(bytes[--n]);
  };
  delta(0);
  track.insert(track.end(), {0xC0, 0x00});  // piano
  for (int i = 0; i < notes; ++i) {
    const auto key = static_cast<unsigned char>(60 + i % 12);
    delta(0);
    track.insert(track.end(), {0x90, key, 100});
    delta(ticks);
    track.insert(track.end(), {0x80, key, 0});
  }
  delta(0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  std::string bytes = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk";
  const auto n = static_cast<std::uint32_t>(track.size());
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((n >> shift) & 0xFF);
  bytes.append(track.begin(), track.end());
  test::WriteFile(path, bytes);
}

class FluidSynthPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(FluidSynthPlayer::SoundfontPath({}))) {
      GTEST_SKIP() << "no General MIDI soundfont at " << FluidSynthPlayer::SoundfontPath({});
    }
    short_song = home.Root() / "short.mid";
    long_song = home.Root() / "long.mid";
    WriteMidi(short_song, 8, 48);        // eight notes of a quarter second
    WriteMidi(long_song, 1, 96 * 7200);  // one note held for an hour
  }

  std::unique_ptr<FluidSynthPlayer> MakePlayer(FluidSynthPlayer::Options options = {}) {
    if (options.output == FluidSynthPlayer::Output::Device && options.audio_driver.empty())
      options.output = FluidSynthPlayer::Output::Offline;
    options.poster = queue.MakePoster();
    auto player = std::make_unique<FluidSynthPlayer>(std::move(options));
    player->SetOnNotify([this] {
      ++notifications;
      notify_threads.push_back(std::this_thread::get_id());
    });
    return player;
  }

  test::TempHome home;
  fs::path short_song, long_song;
  PostQueue queue;
  int notifications = 0;
  std::vector<std::thread::id> notify_threads;
};

TEST_F(FluidSynthPlayerTest, ASongPlaysToItsEndAndNotifiesOnceOnTheOwnersThread) {
  auto player = MakePlayer();
  player->SetFileName(short_song.string());
  ASSERT_TRUE(player->Open());
  EXPECT_EQ(player->GetMode(), Mode::Stopped);
  const auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(player->Play());
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);  // returns at once
  queue.RunUntil(1, 20s);
  ASSERT_EQ(notifications, 1);
  EXPECT_FALSE(player->LastPlayFailed());
  EXPECT_EQ(notify_threads[0], std::this_thread::get_id());
  EXPECT_EQ(player->GetMode(), Mode::Stopped);
  queue.Drain(300ms);
  EXPECT_EQ(notifications, 1);

  // The open song plays again from its beginning.
  ASSERT_TRUE(player->Play());
  queue.RunUntil(2, 20s);
  EXPECT_EQ(notifications, 2);
  player->Close();
  EXPECT_EQ(player->GetMode(), Mode::NotReady);
  queue.Drain(300ms);
  EXPECT_EQ(notifications, 2);  // closing a finished song raises nothing more
}

TEST_F(FluidSynthPlayerTest, AnEmbeddedSongPlaysToItsEnd) {
  const Resource* song = FindResource("SONG1", "MID");
  ASSERT_NE(song, nullptr);
  const fs::path file = home.Root() / "b39fjxdaa1.mid";
  test::WriteFile(
      file, std::string(reinterpret_cast<const char*>(song->bytes.data()), song->bytes.size()));
  auto player = MakePlayer();
  player->SetFileName(file.string());
  ASSERT_TRUE(player->Open());
  ASSERT_TRUE(player->Play());
  EXPECT_EQ(player->GetMode(), Mode::Playing);
  queue.RunUntil(1, 120s);
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(player->GetMode(), Mode::Stopped);
  queue.Drain(300ms);
  EXPECT_EQ(notifications, 1);
}

TEST_F(FluidSynthPlayerTest, CloseWhilePlayingNotifiesOnce) {
  auto player = MakePlayer();
  player->SetFileName(long_song.string());
  ASSERT_TRUE(player->Open());
  ASSERT_TRUE(player->Play());
  EXPECT_EQ(player->GetMode(), Mode::Playing);
  EXPECT_TRUE(player->Play());  // a second play changes nothing
  player->Close();
  EXPECT_EQ(player->GetMode(), Mode::NotReady);
  queue.Drain(500ms);
  EXPECT_EQ(notifications, 1);
  player->Close();  // nothing open: nothing happens
  EXPECT_FALSE(player->Stop());
  queue.Drain(100ms);
  EXPECT_EQ(notifications, 1);
}

TEST_F(FluidSynthPlayerTest, StopEndsThePlayOnceAndKeepsTheDeviceOpen) {
  auto player = MakePlayer();
  player->SetFileName(long_song.string());
  ASSERT_TRUE(player->Open());
  ASSERT_TRUE(player->Play());
  ASSERT_TRUE(player->Stop());
  EXPECT_EQ(player->GetMode(), Mode::Stopped);
  queue.Drain(300ms);
  EXPECT_EQ(notifications, 1);
  player->Close();
  queue.Drain(300ms);
  EXPECT_EQ(notifications, 1);
}

TEST_F(FluidSynthPlayerTest, OpeningAnotherSongClosesTheFirst) {
  auto player = MakePlayer();
  player->SetFileName(long_song.string());
  ASSERT_TRUE(player->Open());
  ASSERT_TRUE(player->Play());
  player->SetFileName(short_song.string());
  ASSERT_TRUE(player->Open());
  EXPECT_EQ(player->GetMode(), Mode::Stopped);
  queue.Drain(300ms);
  EXPECT_EQ(notifications, 1);
}

TEST_F(FluidSynthPlayerTest, NoNotificationReachesTheOwnerOfADestroyedPlayer) {
  auto player = MakePlayer();
  player->SetFileName(short_song.string());
  ASSERT_TRUE(player->Open());
  ASSERT_TRUE(player->Play());
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (queue.Queued() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  ASSERT_EQ(queue.Queued(), 1u);
  player.reset();
  queue.Drain(100ms);
  EXPECT_EQ(notifications, 0);
}

TEST_F(FluidSynthPlayerTest, ANotificationHandlerMayOpenTheNextSong) {
  auto player = MakePlayer();
  int ends = 0;
  player->SetOnNotify([&] {
    ++ends;
    player->Close();
    player->SetFileName(short_song.string());
    if (ends < 3) {
      ASSERT_TRUE(player->Open() && player->Play());
    }
  });
  player->SetFileName(short_song.string());
  ASSERT_TRUE(player->Open());
  ASSERT_TRUE(player->Play());
  queue.RunUntil(3, 60s);
  queue.Drain(300ms);
  EXPECT_EQ(ends, 3);
}

TEST_F(FluidSynthPlayerTest, FilesThatAreNotMidiOrTooLargeDoNotOpen) {
  const fs::path text = home.Root() / "text.mid";
  const fs::path junk = home.Root() / "junk.mid";
  const fs::path huge = home.Root() / "huge.mid";
  test::WriteFile(text, "this is no song");
  test::WriteFile(junk, "MThd" + std::string(60, '\x7f'));
  // A song at the start of 200 MB (sparse: nothing of it may be read).
  fs::copy_file(short_song, huge);
  fs::resize_file(huge, std::uintmax_t{200} << 20);
  auto player = MakePlayer();
  for (const fs::path& p : {text, junk, huge, home.Root() / "missing.mid", home.Root()}) {
    SCOPED_TRACE(p.string());
    EXPECT_FALSE(MayBeSongFile(p.string()));
    player->SetFileName(p.string());
    EXPECT_FALSE(player->Open());
    EXPECT_EQ(player->GetMode(), Mode::NotReady);
    EXPECT_FALSE(player->Play());
  }
  EXPECT_TRUE(MayBeSongFile(short_song.string()));
  queue.Drain(100ms);
  EXPECT_EQ(notifications, 0);
}

// A file whose chunks hold up (a header naming one track, one track chunk inside the file) around
// the given track bytes.
std::string MidiChunks(const std::string& track) {
  std::string bytes = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk";
  const auto n = static_cast<std::uint32_t>(track.size());
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((n >> shift) & 0xFF);
  return bytes + track;
}

struct UnloadableCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const UnloadableCase& c, std::ostream* os) {
  *os << c.name;
}

class UnplayableSongTest : public FluidSynthPlayerTest,
                           public ::testing::WithParamInterface<UnloadableCase> {};

// Files that look like songs to the open, which reads only their size and header. The play reads
// them and finds them unplayable, by the song check or by FluidSynth's own loading: it ends by
// itself, failed, once, so that the music stops rather than opening the next song (in a one-file
// folder, this same file again). Before the play read the songs, FluidSynth loaded them on the
// owner's thread, and the notes of the first instant played there too: seconds for the notes of
// a song crowded onto one instant.
TEST_P(UnplayableSongTest, OpensButItsPlayEndsFailedOnce) {
  const fs::path file = home.Root() / "bad.mid";
  test::WriteFile(file, GetParam().bytes);
  ASSERT_TRUE(MayBeSongFile(file.string()));
  auto player = MakePlayer();
  player->SetFileName(file.string());
  ASSERT_TRUE(player->Open());
  ASSERT_TRUE(player->Play());
  queue.RunUntil(1, 20s);
  ASSERT_EQ(notifications, 1);
  EXPECT_TRUE(player->LastPlayFailed());
  EXPECT_EQ(player->GetMode(), Mode::Stopped);
  queue.Drain(100ms);
  EXPECT_EQ(notifications, 1);
  // The player still plays a good song afterwards.
  player->SetFileName(short_song.string());
  ASSERT_TRUE(player->Open());
  ASSERT_TRUE(player->Play());
  queue.RunUntil(2, 20s);
  EXPECT_EQ(notifications, 2);
  EXPECT_FALSE(player->LastPlayFailed());
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnplayableSongTest,
    ::testing::Values(
        // 32 bytes: the header and a track of ten bytes that are no events.
        UnloadableCase{"ThirtyTwoBytesOfGarbageEvents", MidiChunks(std::string(10, '\xff'))},
        UnloadableCase{"ThreeMegabytesOfGarbageEvents", MidiChunks(std::string(3 << 20, '\xff'))},
        // A note whose event is cut short by an unknown status byte.
        UnloadableCase{"AnUnknownEvent", MidiChunks(std::string("\0\x90\x3c\x40\0\xf4\0\0", 8))},
        // FluidSynth's to refuse: it loads, but has no tick to play.
        UnloadableCase{"OnlyTheEndOfTheTrack", MidiChunks(std::string("\0\xff\x2f\0", 4))},
        UnloadableCase{"ATrackThatRunsPastTheEndOfTheFile",
                       MidiChunks(std::string("\0\x90\x3c\x40\x60\x80\x3c\0", 8)).substr(0, 27)},
        UnloadableCase{"TwentyThousandNotesOnTheFirstInstant",
                       test::NotesOnTheFirstInstant(20000)}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(FluidSynthPlayerTest, APlayThatEndsByItselfHavingPlayedNothingFailed) {
  // Half a second of nothing, then the end of the track: it loads and has ticks to play.
  const fs::path silent = home.Root() / "silent.mid";
  test::WriteFile(silent, MidiChunks(std::string("\x60\xff\x2f\0", 4)));
  auto player = MakePlayer();
  player->SetFileName(silent.string());
  ASSERT_TRUE(player->Open());
  ASSERT_TRUE(player->Play());
  queue.RunUntil(1, 20s);
  ASSERT_EQ(notifications, 1);
  EXPECT_TRUE(player->LastPlayFailed());

  // A play ended by Close or Stop never failed, however little it played.
  player->SetFileName(long_song.string());
  ASSERT_TRUE(player->Open());
  ASSERT_TRUE(player->Play());
  player->Close();
  queue.RunUntil(2, 5s);
  ASSERT_EQ(notifications, 2);
  EXPECT_FALSE(player->LastPlayFailed());
  ASSERT_TRUE(player->Open());
  ASSERT_TRUE(player->Play());
  ASSERT_TRUE(player->Stop());
  queue.RunUntil(3, 5s);
  ASSERT_EQ(notifications, 3);
  EXPECT_FALSE(player->LastPlayFailed());
}

using test::ScopedEnv;

TEST_F(FluidSynthPlayerTest, TheSoundfontComesFromTheOptionsTheEnvironmentOrTheDefault) {
  FluidSynthPlayer::Options chosen;
  chosen.soundfont = "/given.sf2";
  ScopedEnv env("QUILLMOOR_SOUNDFONT", "/from/environment.sf2");
  EXPECT_EQ(FluidSynthPlayer::SoundfontPath(chosen), "/given.sf2");
  EXPECT_EQ(FluidSynthPlayer::SoundfontPath({}), "/from/environment.sf2");
  ScopedEnv empty("QUILLMOOR_SOUNDFONT", "");
  EXPECT_EQ(FluidSynthPlayer::SoundfontPath({}), kDefaultSoundfont);
}

TEST(FluidSynthPlayerOptionsTest, TheAudioDriverComesFromTheOptionsOrTheEnvironment) {
  FluidSynthPlayer::Options chosen;
  chosen.audio_driver = "alsa";
  ScopedEnv env("QUILLMOOR_AUDIO_DRIVER", "jack");
  EXPECT_EQ(FluidSynthPlayer::AudioDriver(chosen), "alsa");
  EXPECT_EQ(FluidSynthPlayer::AudioDriver({}), "jack");
  ScopedEnv empty("QUILLMOOR_AUDIO_DRIVER", "");
  EXPECT_EQ(FluidSynthPlayer::AudioDriver({}), "");
}

TEST_F(FluidSynthPlayerTest, AMissingSoundfontMakesTheOpenFail) {
  ScopedEnv env("QUILLMOOR_SOUNDFONT", (home.Root() / "none.sf2").string());
  auto player = MakePlayer();
  player->SetFileName(short_song.string());
  EXPECT_FALSE(player->Open());
  EXPECT_EQ(player->GetMode(), Mode::NotReady);
  EXPECT_FALSE(player->Play());
}

TEST_F(FluidSynthPlayerTest, WithoutAnAudioDeviceTheOpenFails) {
  FluidSynthPlayer::Options options;
  options.output = FluidSynthPlayer::Output::Device;
  options.audio_driver = "no-such-driver";
  auto player = MakePlayer(options);
  player->SetFileName(short_song.string());
  EXPECT_FALSE(player->Open());
  EXPECT_EQ(player->GetMode(), Mode::NotReady);
  EXPECT_FALSE(player->Play());
}

}  // namespace
}  // namespace qm::platform
