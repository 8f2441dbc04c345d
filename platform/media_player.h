// The show's media player: plays one MIDI song at a time and tells its owner when a play ended.
//
// MediaPlayer is what the show's music logic relies on; tests give it a fake. Each platform has
// its real one beside its implementation: FluidSynthPlayer (platform/linux/media_player.h) and
// MciPlayer over the system's media control interface (platform/windows/media_player.h).
//
// Every call comes from the owner's (GUI) thread. The end-of-play notification never runs
// inside a call of this interface nor on an audio thread: it runs later, on the owner's thread,
// from its event loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qm::platform {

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
  // not MIDI, not loadable as a song, no event to play) or no device can play it; the device is
  // then closed.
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
  // played anything (the song could not be loaded after all, or holds nothing to play). A play
  // ended by Stop or Close never failed. The owner asks this in its end-of-play handler.
  virtual bool LastPlayFailed() const = 0;

  // The handler of the end-of-play notification (OnNotify); it runs on the owner's thread.
  virtual void SetOnNotify(std::function<void()> handler) = 0;
};

}  // namespace qm::platform
