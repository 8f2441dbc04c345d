// The music on the real FluidSynth player (rendering offline, no device needed): a song that
// FluidSynth cannot play ends the music instead of being opened again and again.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "platform/linux/fluidsynth/media_player.h"
#include "saver/settings/paths.h"
#include "saver/settings/settings.h"
#include "saver/slideshow/music.h"
#include "tests/support/midi_songs.h"
#include "tests/support/temp_home.h"

namespace qm::saver {
namespace {

namespace fs = std::filesystem;
using Mode = platform::MediaPlayer::Mode;

// The real player, counted: how often the music opens a
// song, and whether a play is still going.
class CountingPlayer final : public platform::MediaPlayer {
 public:
  explicit CountingPlayer(platform::Poster poster) : real_(Offline(std::move(poster))) {}
  void SetDeviceType(DeviceType type) override { real_.SetDeviceType(type); }
  DeviceType GetDeviceType() const override { return real_.GetDeviceType(); }
  void SetFileName(const std::string& name) override { real_.SetFileName(name); }
  const std::string& FileName() const override { return real_.FileName(); }
  bool Open() override {
    ++opens;
    return real_.Open();
  }
  bool Play() override { return real_.Play(); }
  bool Stop() override { return real_.Stop(); }
  void Close() override { real_.Close(); }
  Mode GetMode() const override { return real_.GetMode(); }
  bool LastPlayFailed() const override { return real_.LastPlayFailed(); }
  void SetOnNotify(std::function<void()> handler) override {
    real_.SetOnNotify(std::move(handler));
  }
  int opens = 0;

 private:
  static platform::FluidSynthPlayer::Options Offline(platform::Poster poster) {
    platform::FluidSynthPlayer::Options options;
    options.output = platform::FluidSynthPlayer::Output::Offline;
    options.poster = std::move(poster);
    return options;
  }
  platform::FluidSynthPlayer real_;
};

// A file whose chunks hold up around track bytes that are no events.
std::string GarbageSong(std::size_t eventBytes) {
  std::string bytes = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk";
  const auto n = static_cast<std::uint32_t>(eventBytes);
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((n >> shift) & 0xFF);
  return bytes + std::string(eventBytes, '\xff');
}

// The owner's event loop for the real player: tasks posted from its worker thread run when the
// test pumps them.
class PostedTasks {
 public:
  platform::Poster Poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      ready_.notify_all();
    };
  }
  // Runs the tasks that arrive within `settle` of each other; false when more than `limit` ran,
  // which means the posting never stops.
  bool RunUntilQuiet(std::chrono::milliseconds settle, int limit) {
    for (int ran = 0; ran <= limit; ++ran) {
      std::unique_lock lock(mutex_);
      if (!ready_.wait_for(lock, settle, [this] { return !tasks_.empty(); })) return true;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

// A one-file folder whose song FluidSynth cannot play: the next song is the same file, so every
// end that moved on would open it again, for the whole show.
TEST(RealPlayerMusicTest, AnUnplayableSongIsOpenedOnce) {
  test::TempHome home;
  const fs::path music_dir = home.Home() / "Music";
  SaverSettings settings;
  settings.PlayMusic = true;
  settings.MusicDir = AddTrailingBackslash(music_dir.string());
  if (!fs::exists(platform::FluidSynthPlayer::SoundfontPath({})))
    GTEST_SKIP() << "no General MIDI soundfont";
  const struct {
    const char* what;
    std::string song;
    std::uintmax_t size;  // made sparse to this size when larger
  } cases[] = {
      {"ten bytes of garbage events", GarbageSong(10), 0},
      {"sixteen megabytes of garbage events", GarbageSong(std::size_t{16} << 20), 0},
      {"the notes of a song on its first instant", test::NotesOnTheFirstInstant(20000), 0},
      {"a song of 200 MB", test::Melody(100), std::uintmax_t{200} << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(music_dir);
    fs::create_directories(music_dir);
    test::WriteFile(music_dir / "only.mid", c.song);
    if (c.size > 0) fs::resize_file(music_dir / "only.mid", c.size);
    PostedTasks loop;
    CountingPlayer counted(loop.Poster());
    Music m{counted};
    m.Start(settings);
    EXPECT_TRUE(loop.RunUntilQuiet(std::chrono::milliseconds(500), 50)) << "the music spins";
    EXPECT_EQ(counted.opens, 1);
    EXPECT_EQ(counted.GetMode(), Mode::NotReady);
    m.Stop();
  }
}

}  // namespace
}  // namespace qm::saver
