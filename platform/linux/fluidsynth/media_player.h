// The MIDI player on libfluidsynth with a General MIDI soundfont: the Linux media player.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/media_player.h"

namespace qm::platform {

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
    std::string audio_driver;  // "" = $QUILLMOOR_AUDIO_DRIVER, or FluidSynth's default one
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
  // The audio driver these options resolve to; "" for FluidSynth's default one.
  static std::string AudioDriver(const Options& options);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm::platform
