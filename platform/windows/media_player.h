// The media player on Windows: MIDI through the system's media control interface (MCI), the way
// a form's media player drives it. Open picks the device from the file's extension (or the
// sequencer), play runs with notification, and the end of each play comes back as MM_MCINOTIFY
// to a window of the player's own, with whether the play failed.
#pragma once

#include <memory>

#include "platform/media_player.h"

namespace qm::platform {

class MciPlayer final : public MediaPlayer {
 public:
  // Makes the player's message-only windows on the calling thread, which must be the owner's
  // (GUI) thread: the notification runs from that thread's message loop.
  MciPlayer();
  // Closes the device. Notifications not yet handled are dropped.
  ~MciPlayer() override;
  MciPlayer(const MciPlayer&) = delete;
  MciPlayer& operator=(const MciPlayer&) = delete;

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

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm::platform
