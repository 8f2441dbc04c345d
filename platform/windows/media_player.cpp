// The MCI player. Every play gets a message-only window of its own as the target of its
// notification: a play that is stopped or closed is reported by the player at once (posted to
// its main window), and its window is destroyed with it, so a late MM_MCINOTIFY of that play
// (MCI sends "aborted" after a close) can never pass for the end of a later song, even when the
// next device gets the same device id.
//
// Open checks the song against the limits of platform/media_player.h before the sequencer sees
// it (the sequencer reads a song of 200 MB for seconds, on the owner's thread).
//
// A play failed when MCI reports it so (MCI_NOTIFY_FAILURE: the device could not play the song
// after all), or when it ended as successful with nothing to play: a song of no length.
#include "platform/windows/media_player.h"

#include <windows.h>
// mmsystem.h needs the types of windows.h.
#include <mmsystem.h>

#include <optional>
#include <string>
#include <utility>

namespace qm::platform {

namespace {

constexpr const char* kWindowClass = "QuillmoorMciPlayer";
// Posted to the main window: a play ended by our own stop or close.
constexpr UINT kPlayEnded = WM_APP + 1;

}  // namespace

struct MciPlayer::Impl {
  DeviceType device_type = DeviceType::AutoSelect;
  std::string file_name;
  std::function<void()> handler;

  MCIDEVICEID device = 0;  // 0: no device open
  HWND main_window = nullptr;
  HWND play_window = nullptr;  // the running play's notification target; null when none runs
  bool last_play_failed = false;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr) {
      if (message == MM_MCINOTIFY && window == self->play_window) {
        self->last_play_failed = wparam == MCI_NOTIFY_FAILURE ||
                                 (wparam == MCI_NOTIFY_SUCCESSFUL && self->SongLength() == 0);
        self->EndPlay();
        self->Notify();
        return 0;
      }
      if (message == kPlayEnded && window == self->main_window) {
        self->Notify();
        return 0;
      }
    }
    return DefWindowProcA(window, message, wparam, lparam);
  }

  static void RegisterClassOnce() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Impl::WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);  // fails harmlessly when the class exists
  }

  HWND MakeWindow() {
    HWND w = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    if (w != nullptr) SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return w;
  }

  void Notify() {
    if (handler) {
      std::function<void()> h = handler;  // the handler may replace itself
      h();
    }
  }

  // The open song's length in the device's time format; 0 when it cannot be asked.
  DWORD_PTR SongLength() const {
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_LENGTH;
    if (device == 0 || mciSendCommandA(device, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM,
                                       reinterpret_cast<DWORD_PTR>(&status)) != 0)
      return 0;
    return status.dwReturn;
  }

  // Forgets the running play: its window goes, and with it any notification still on its way.
  void EndPlay() {
    if (play_window == nullptr) return;
    SetWindowLongPtrA(play_window, GWLP_USERDATA, 0);
    DestroyWindow(play_window);
    play_window = nullptr;
  }

  // Ends the running play by our own request and reports it from the message loop.
  void AbortPlay() {
    if (play_window == nullptr) return;
    EndPlay();
    last_play_failed = false;  // ended on request, whatever it had played
    if (main_window != nullptr) PostMessageA(main_window, kPlayEnded, 0, 0);
  }

  void CloseDevice() {
    if (device == 0) return;
    AbortPlay();
    MCI_GENERIC_PARMS close{};
    mciSendCommandA(device, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
    device = 0;
  }
};

MciPlayer::MciPlayer() : impl_(std::make_unique<Impl>()) {
  Impl::RegisterClassOnce();
  impl_->main_window = impl_->MakeWindow();
}

MciPlayer::~MciPlayer() {
  impl_->handler = nullptr;
  impl_->CloseDevice();
  if (impl_->main_window != nullptr) {
    SetWindowLongPtrA(impl_->main_window, GWLP_USERDATA, 0);
    DestroyWindow(impl_->main_window);  // drops the ends still posted to it
  }
}

void MciPlayer::SetDeviceType(DeviceType type) {
  impl_->device_type = type;
}

MediaPlayer::DeviceType MciPlayer::GetDeviceType() const {
  return impl_->device_type;
}

void MciPlayer::SetFileName(const std::string& file_name) {
  impl_->file_name = file_name;
}

const std::string& MciPlayer::FileName() const {
  return impl_->file_name;
}

bool MciPlayer::Open() {
  impl_->CloseDevice();
  if (impl_->file_name.empty() || impl_->file_name.find('\0') != std::string::npos) return false;
  // The sequencer reads the whole song as it opens, on this thread: the limits go first, and a
  // file beyond the size limit is never read at all.
  const std::optional<std::string> song = ReadSongFile(impl_->file_name);
  if (!song || !IsPlayableSong(*song)) return false;
  MCI_OPEN_PARMSA open{};
  open.lpstrElementName = impl_->file_name.c_str();
  DWORD flags = MCI_WAIT | MCI_OPEN_ELEMENT;
  if (impl_->device_type == DeviceType::Sequencer) {
    open.lpstrDeviceType = "sequencer";
    flags |= MCI_OPEN_TYPE;
  }
  // Without a type the system chooses the device from the file's extension.
  if (mciSendCommandA(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open)) != 0) return false;
  impl_->device = open.wDeviceID;
  return true;
}

bool MciPlayer::Play() {
  if (impl_->device == 0) return false;
  if (impl_->play_window != nullptr) return true;
  HWND target = impl_->MakeWindow();
  if (target == nullptr) return false;
  // From the beginning, also after a stop half-way.
  MCI_SEEK_PARMS seek{};
  mciSendCommandA(impl_->device, MCI_SEEK, MCI_WAIT | MCI_SEEK_TO_START,
                  reinterpret_cast<DWORD_PTR>(&seek));
  impl_->play_window = target;
  impl_->last_play_failed = false;
  MCI_PLAY_PARMS play{};
  play.dwCallback = reinterpret_cast<DWORD_PTR>(target);
  if (mciSendCommandA(impl_->device, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)) !=
      0) {
    impl_->EndPlay();  // no play, so no notification either
    return false;
  }
  return true;
}

bool MciPlayer::Stop() {
  if (impl_->device == 0) return false;
  MCI_GENERIC_PARMS stop{};
  const bool stopped =
      mciSendCommandA(impl_->device, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&stop)) == 0;
  impl_->AbortPlay();
  return stopped;
}

void MciPlayer::Close() {
  impl_->CloseDevice();
}

MediaPlayer::Mode MciPlayer::GetMode() const {
  if (impl_->device == 0) return Mode::NotReady;
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_STATUS_MODE;
  if (mciSendCommandA(impl_->device, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM,
                      reinterpret_cast<DWORD_PTR>(&status)) != 0)
    return Mode::NotReady;
  switch (status.dwReturn) {
    case MCI_MODE_STOP:
      return Mode::Stopped;
    case MCI_MODE_PLAY:
      return Mode::Playing;
    case MCI_MODE_PAUSE:
      return Mode::Paused;
    case MCI_MODE_OPEN:
      return Mode::Open;
    default:
      return Mode::NotReady;
  }
}

bool MciPlayer::LastPlayFailed() const {
  return impl_->last_play_failed;
}

void MciPlayer::SetOnNotify(std::function<void()> handler) {
  impl_->handler = std::move(handler);
}

std::unique_ptr<MediaPlayer> CreateMediaPlayer(Poster) {
  // The notification comes through the player's own window on this thread.
  return std::make_unique<MciPlayer>();
}

}  // namespace qm::platform
