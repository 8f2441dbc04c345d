// The show's media player: plays one MIDI song at a time and tells its owner when a play ended.
//
// MediaPlayer is what the show's music logic relies on; tests give it a fake. Each platform has
// its real one beside its implementation, made by CreateMediaPlayer: FluidSynthPlayer
// (platform/linux/fluidsynth/media_player.h) and MciPlayer over the system's media control
// interface (platform/windows/media_player.h).
//
// Every call comes from the owner's (GUI) thread. The end-of-play notification never runs
// inside a call of this interface nor on an audio thread: it runs later, on the owner's thread,
// from its event loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qm::platform {

// --- The songs a player takes, alike on every platform ------------------------------------------
//
// A song is a Standard MIDI File. The show's own songs are a few kilobytes and a long orchestral
// file is about a megabyte; a larger file, or one that crowds its notes together, costs the
// synthesizer seconds of work and gigabytes of memory before it sounds, so the players refuse:
//  - a file larger than kMaxSongBytes (its size alone decides: it is never read);
//  - more than kMaxSongEvents events in all;
//  - more than kMaxSongEventsPerSecond events within any one second of the song (with its
//    tempo changes), the first instant included: the synthesizer works through all the events
//    of an instant at once, and a thousand notes cost it about 4 ms.
inline constexpr std::uintmax_t kMaxSongBytes = std::uintmax_t{4} << 20;
inline constexpr std::size_t kMaxSongEvents = 500'000;
inline constexpr std::size_t kMaxSongEventsPerSecond = 10'000;

// True when `path` names a regular file of at most kMaxSongBytes that begins as a Standard MIDI
// File does ("MThd"): all that can be told without reading the song. Reads its 14 header bytes
// at most, and never reads anything but a regular file (a FIFO would wait for a writer).
bool MayBeSongFile(const std::string& path);

// The whole file when MayBeSongFile holds for it; nullopt when not, or when it cannot be read
// or grew past kMaxSongBytes meanwhile.
std::optional<std::string> ReadSongFile(const std::string& path);

// True when `song` is a Standard MIDI File within the limits above: its header, every track's
// events (running status, meta events, system exclusive messages) read whole within their
// chunks, and its events spread out in time. One pass over the bytes and a sort of at most
// kMaxSongEvents instants; `stop`, when given, is asked between tracks and ends the check false.
bool IsPlayableSong(std::string_view song, const std::function<bool()>& stop = {});

// Runs a task later on the owner's thread (a queued call into the GUI thread). It may be called
// from any thread and must never block or run the task before it returns.
using Poster = std::function<void(std::function<void()>)>;

class MediaPlayer;

// The platform's player on the system's MIDI output, made on the owner's (GUI) thread. `poster`
// brings its notification to that thread where the player needs it (Linux: its audio thread ends
// a play); the Windows player has its own window on the thread and ignores it. On Linux
// QUILLMOOR_SOUNDFONT names another soundfont and QUILLMOOR_AUDIO_DRIVER another of FluidSynth's
// audio drivers.
std::unique_ptr<MediaPlayer> CreateMediaPlayer(Poster poster);

class MediaPlayer {
 public:
  // How open chooses the device. AutoSelect goes by the file name's extension; this player
  // knows only the MIDI sequencer.
  enum class DeviceType { AutoSelect, Sequencer };

  // The device's mode. Open is the door-open mode of removable media; the sequencer never
  // reports it, but callers test for it as for Playing.
  enum class Mode { NotReady, Stopped, Playing, Paused, Open };

  virtual ~MediaPlayer() = default;

  virtual void SetDeviceType(DeviceType type) = 0;
  virtual DeviceType GetDeviceType() const = 0;
  virtual void SetFileName(const std::string& file_name) = 0;
  virtual const std::string& FileName() const = 0;

  // Opens FileName, closing an open device first. False when the file cannot be opened (missing,
  // not MIDI, beyond the limits above) or no device can play it; the device is then closed. What
  // open checks of the song itself depends on the player: a player may leave the reading of the
  // song to its play, away from the owner's thread, and a song that turns out unplayable there
  // ends its play by itself, failed (LastPlayFailed).
  virtual bool Open() = 0;

  // Starts the open song from its beginning and returns at once. When that play ends, for
  // whatever reason (finished, stopped, closed), the notification is raised exactly once.
  // False when no device is open (no notification follows). Playing again while a play runs
  // changes nothing and returns true.
  virtual bool Play() = 0;

  // Ends the running play (its notification follows) and waits until the device is quiet; the
  // device stays open. False when no device is open.
  virtual bool Stop() = 0;

  // Closes the device; a running play ends and raises its notification. Nothing when no device
  // is open.
  virtual void Close() = 0;

  virtual Mode GetMode() const = 0;

  // True when the play that ended last turned out unplayable: it ended by itself without having
  // played anything (the song could not be loaded after all, is beyond the limits above, or holds
  // nothing to play). A play
  // ended by Stop or Close never failed. The owner asks this in its end-of-play handler.
  virtual bool LastPlayFailed() const = 0;

  // The handler of the end-of-play notification (OnNotify); it runs on the owner's thread.
  virtual void SetOnNotify(std::function<void()> handler) = 0;
};

}  // namespace qm::platform
