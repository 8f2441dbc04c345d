// The show's music: the playlist of one folder's MIDI files, played one after the other through
// the form's media player, skipped with Right arrow, stopped when the show ends.
//
// Every failure of the music (no files, a missing folder, a file that is not MIDI, no device)
// leaves the show running, silent from then on; nothing is shown or logged.
#pragma once

#include <array>
#include <string>

#include "platform/media_player.h"

namespace qm::saver {

struct SaverSettings;

class Music {
 public:
  static constexpr int kSlots = 400;

  // Handles the player's end-of-play notification from now on (musicPlayerNotify), until
  // destroyed; the player must outlive this object.
  explicit Music(platform::MediaPlayer& musicPlayer);
  ~Music();
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  // Empties the playlist and fills it with the names (no folder) of the entries of Folder that
  // match "*.mid" ignoring case, entries of every kind, in listing order, at most 400. A folder
  // that cannot be listed gives the names collected so far (none when it cannot be opened).
  void FindMusicFiles(const std::string& Folder);

  // The music start of a show: when PlayMusic is set, collects the playlist from MusicDir (or,
  // when that holds no MIDI file, from the temporary folder) and plays slot 1. Failures leave
  // the show silent.
  void Start(const SaverSettings& settings);

  // The player's end-of-play notification: closes the device and plays the next slot, after the
  // last filled slot (or slot 400) slot 1 again; after a play that failed (the song turned out
  // unplayable) nothing more plays. Ignored once the show has ended.
  void musicPlayerNotify();

  // Right arrow: closes the song, so that its end-of-play notification brings the next one.
  // With no song playing nothing happens.
  void SkipSong();

  // The end of the show: stops and closes a playing device; no notification is acted upon
  // afterwards.
  void Stop();

  // Slot n (1 ... 400) of the playlist; "" for an empty slot.
  const std::string& Slot(int n) const { return Playlist[static_cast<std::size_t>(n - 1)]; }

  std::array<std::string, kSlots> Playlist;  // Playlist[n - 1] is slot n
  int CurrentSong = 1;                       // slot now playing, 1 ... 400
  std::string MusicFolder;                   // the folder the playlist came from

 private:
  // Sets FileName to the song of CurrentSong and opens and plays it; false on any failure.
  bool OpenAndPlayCurrent();

  platform::MediaPlayer& musicPlayer_;
  bool show_ended_ = false;
};

}  // namespace qm::saver
