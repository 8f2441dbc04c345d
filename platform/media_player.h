// The show's media player: plays one MIDI song at a time and tells its owner when a play ended.
//
// MediaPlayer is what the show's music logic relies on; tests give it a fake. FluidSynthPlayer
// is the real one, on libfluidsynth with a General MIDI soundfont.
//
// Every call comes from the owner's (GUI) thread. The end-of-play notification never runs
// inside a call of this interface nor on the audio thread: the player hands it to the owner's
// poster, which runs it later on the owner's thread.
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

// Runs a task later on the owner's thread (a queued call into the GUI thread). It may be called
// from any thread and must never block or run the task before it returns.
using Poster = std::function<void(std::function<void()>)>;

// The General MIDI soundfont used when QUILLMOOR_SOUNDFONT is unset or empty.
inline constexpr const char* kDefaultSoundfont = "/usr/share/sounds/sf2/default-GM.sf2";

class FluidSynthPlayer final : public MediaPlayer {
 public:
  enum class Output {
    Device,   // the system's audio device; open fails when there is none
    Offline,  // no device: each play is rendered as fast as possible into a discarded buffer
  };

  struct Options {
    Output output = Output::Device;
    Poster poster;             // required: delivers the notification to the owner's thread
    std::string soundfont;     // "" = $QUILLMOOR_SOUNDFONT, or kDefaultSoundfont
    std::string audio_driver;  // "" = FluidSynth's default driver
  };

  explicit FluidSynthPlayer(Options options);
  // Ends any play and closes the device. Notifications still queued with the poster are dropped.
  ~FluidSynthPlayer() override;
  FluidSynthPlayer(const FluidSynthPlayer&) = delete;
  FluidSynthPlayer& operator=(const FluidSynthPlayer&) = delete;

  void SetDeviceType(DeviceType type) override;
  DeviceType GetDeviceType() const override;
  void SetFileName(const std::string& file_name) override;
  const std::string& FileName() const override;
  bool Open() override;
  bool Play() override;
  bool Stop() override;
  void Close() override;
  Mode GetMode() const override;
  bool LastPlayFailed() const override;
  void SetOnNotify(std::function<void()> handler) override;

  // The soundfont path these options resolve to.
  static std::string SoundfontPath(const Options& options);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// True when the file is a Standard MIDI File whose chunk structure holds up: an "MThd" header of
// at least six bytes naming one or more tracks, and at least one "MTrk" chunk inside the file.
bool LooksLikeMidiFile(const std::string& path);

}  // namespace qm::platform
