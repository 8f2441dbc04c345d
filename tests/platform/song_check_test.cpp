// The songs a player takes: every real song (the show's own among them), and none of those that
// cost the synthesizer seconds and gigabytes: files beyond the size limit, which are never read,
// notes crowded onto one instant (by their ticks or by a tempo), songs of too many events, and
// bytes that are no events.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/media_player.h"
#include "platform/resources.h"
#include "tests/support/midi_songs.h"
#include "tests/support/temp_home.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using test::MidiFile;
using test::MidiTrack;

// A track of `events` controller events, `delta` ticks apart.
std::string Controllers(std::size_t events, std::uint32_t delta) {
  MidiTrack t;
  for (std::size_t i = 0; i < events; ++i) t.Delta(delta).Bytes({0xB0, 7, 100});
  return t.End().Text();
}

TEST(SongCheck, TakesRealSongsAndRefusesCrowdedOrBrokenOnes) {
  // 5.2 ms a tick at the default tempo; a tempo of 1 us a quarter note makes a tick 10 ns.
  MidiTrack fastTempo;
  fastTempo.Tempo(0, 1);
  for (int i = 0; i < 6000; ++i) fastTempo.Note(1, 60, 1);
  MidiTrack lateCrowd;  // half a minute of music, then the tempo makes the rest one instant
  for (int i = 0; i < 300; ++i) lateCrowd.Note(0, 60, 48);
  lateCrowd.Tempo(0, 1);
  for (int i = 0; i < 6000; ++i) lateCrowd.Note(1, 64, 1);
  MidiTrack running;  // one status byte for all the notes
  running.Delta(0).Bytes({0x90, 60, 100});
  for (int i = 0; i < 50; ++i) running.Delta(24).Bytes({60 + i % 5, i % 2 == 0 ? 0 : 90});
  MidiTrack metaAndSysex;
  metaAndSysex.Delta(0).Bytes({0xFF, 0x03, 4, 'S', 'o', 'n', 'g'});
  metaAndSysex.Delta(0).Bytes({0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  metaAndSysex.Note(0, 60, 96);

  const struct {
    const char* what;
    std::string song;
    bool playable;
  } cases[] = {
      {"a melody of two thousand notes", test::Melody(2000), true},
      {"running status, meta events, system exclusive", MidiFile({running.End().Text()}), true},
      {"two tracks", MidiFile({metaAndSysex.End().Text(), running.End().Text()}), true},
      {"SMPTE frames, 25 a second of 40 ticks",
       MidiFile({test::MidiTrack().Note(0, 60, 500).End().Text()}, 0xE728), true},
      {"a chunk of another kind is passed over",
       MidiFile({running.End().Text()}) + "XFIH" + test::BigEndian(3, 4) + "abc", true},
      // Each note is two events: 4000 notes on the first instant stay within 10,000 a second.
      {"4000 notes on the first instant", test::NotesOnTheFirstInstant(4000), true},
      {"6000 notes on the first instant", test::NotesOnTheFirstInstant(6000), false},
      {"20,000 notes, each a tick after the last", test::Melody(20000, 1), true},
      {"the same notes with a tempo of a microsecond", MidiFile({fastTempo.End().Text()}), false},
      {"a tempo that crowds the end of a song", MidiFile({lateCrowd.End().Text()}), false},
      {"the tempo of another track crowds this one",
       MidiFile({MidiTrack().Tempo(0, 1).End().Text(), test::MelodyTrack(6000, 1)}), false},
      {"the 10,000 events of one second", MidiFile({Controllers(10000, 0)}), false},
      {"500,000 events, three ticks apart", MidiFile({Controllers(kMaxSongEvents - 1, 3)}), true},
      {"one event more than the limit", MidiFile({Controllers(kMaxSongEvents, 3)}), false},
      {"bytes that are no events", MidiFile({std::string(10, '\xff')}), false},
      {"an unknown status byte", MidiFile({std::string("\0\x90\x3c\x40\0\xf4\0\0", 8)}), false},
      {"a data byte with its high bit", MidiFile({std::string("\0\x90\x3c\xc0", 4)}), false},
      {"data before any status", MidiFile({std::string("\0\x3c\x40", 3)}), false},
      {"a meta event longer than its track", MidiFile({std::string("\0\xff\x01\x7f", 4)}), false},
      {"a quantity of five bytes", MidiFile({std::string("\x81\x81\x81\x81\x01\x90\x3c\x40", 8)}),
       false},
      {"a track that runs past the end of the file", MidiFile({running.Text()}).substr(0, 40),
       false},
      {"no track", MidiFile({""}).substr(0, 14) + "XFIH" + test::BigEndian(0, 4), false},
      {"SMPTE frames at 31 a second", MidiFile({running.End().Text()}, 0xE128), false},
      {"no header", "MTrk" + test::BigEndian(4, 4) + std::string("\0\xff\x2f\0", 4), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LE(c.song.size(), kMaxSongBytes);
    EXPECT_EQ(IsPlayableSong(c.song), c.playable);
  }
}

TEST(SongCheck, TheShowsOwnSongsArePlayable) {
  for (const char* name : {"SONG1", "SONG2", "SONG3", "SONG4"}) {
    SCOPED_TRACE(name);
    const Resource* song = FindResource(name, "MID");
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(IsPlayableSong(
        std::string_view(reinterpret_cast<const char*>(song->bytes.data()), song->bytes.size())));
  }
}

TEST(SongCheck, AStopEndsTheCheck) {
  const std::string song = MidiFile({Controllers(10, 1), Controllers(10, 1)});
  EXPECT_TRUE(IsPlayableSong(song, [] { return false; }));
  EXPECT_FALSE(IsPlayableSong(song, [] { return true; }));
}

TEST(SongFile, OnlyARegularFileWithinTheSizeLimitIsRead) {
  test::TempHome home;
  const fs::path folder = home.Root() / "songs";
  const std::string melody = test::Melody(10);
  test::WriteFile(folder / "melody.mid", melody);
  test::WriteFile(folder / "text.mid", "this is no song");
  // At the limit and one byte past it: a text event fills the track. Files of 200 MB are made
  // sparse: nothing of them may be read.
  const auto fill = [&](const fs::path& file, std::uintmax_t size) {
    // The headers (22 bytes), the text event's start (three bytes and a length of four), the
    // end of the track (four).
    const auto text = static_cast<std::size_t>(size - 22 - 7 - 4);
    MidiTrack t;
    t.Delta(0).Bytes({0xFF, 0x01}).Delta(static_cast<std::uint32_t>(text));
    const std::string song =
        MidiFile({t.Text() + std::string(text, 'x') + MidiTrack().End().Text()});
    ASSERT_EQ(song.size(), size);
    test::WriteFile(file, song);
  };
  fill(folder / "at the limit.mid", kMaxSongBytes);
  fill(folder / "past the limit.mid", kMaxSongBytes + 1);
  test::WriteFile(folder / "huge.mid", melody);
  fs::resize_file(folder / "huge.mid", std::uintmax_t{200} << 20);

  const struct {
    const char* file;
    bool read;
  } cases[] = {{"melody.mid", true},
               {"text.mid", false},
               {"at the limit.mid", true},
               {"past the limit.mid", false},
               {"huge.mid", false},
               {"missing.mid", false},
               {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (folder / c.file).string();
    EXPECT_EQ(MayBeSongFile(path), c.read);
    const std::optional<std::string> song = ReadSongFile(path);
    ASSERT_EQ(song.has_value(), c.read);
    if (c.read) {
      EXPECT_EQ(*song, test::ReadFile(folder / c.file));
    }
  }
  EXPECT_TRUE(IsPlayableSong(*ReadSongFile((folder / "at the limit.mid").string())));
  EXPECT_FALSE(MayBeSongFile(folder.string())) << "a folder";
}

}  // namespace
}  // namespace qm::platform
