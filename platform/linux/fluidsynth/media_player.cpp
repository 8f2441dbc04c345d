// The MIDI player on libfluidsynth.
//
// One synthesizer with the soundfont lives as long as the player (loading it costs tens of
// milliseconds); the audio device lives from open to close, as a device of the system's media
// interface does. Each play gets a worker thread that reads and checks the song, hands it to a
// fresh fluid_player, waits for its end (or, offline, renders it) and then posts the end-of-play
// notification exactly once.
//
// Locking: FluidSynth does not guard its list of sample timers, which every fluid_player joins
// and leaves, against the rendering thread. So all rendering (the device's callback, the offline
// worker) and every change of the fluid_player happen under synth_mutex.
//
// Nothing of a song is read on the owner's thread but its size and header: a song of hundreds of
// megabytes, or one whose millions of notes all fall on one instant, would keep that thread (and
// with it the show's keys) busy for seconds. The play's worker reads the song and checks it
// against the limits of platform/media_player.h before FluidSynth sees a byte of it; FluidSynth
// then loads it from memory on its first block, work that the limits keep to a few tens of
// milliseconds. FluidSynth takes any song whose chunks hold up and finds out only while it plays
// that it cannot load it: a play that ends by itself without having handed a single event to the
// synthesizer counts as failed, as does a song that the check refuses.
#include "platform/linux/fluidsynth/media_player.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace qm::platform {

namespace {

// alsa-lib's error handler type; variadic, so the quiet one takes the same shape.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// FluidSynth reports its errors on stderr, and alsa-lib, which it loads, prints its own lines
// ("cannot find card '0'") on a machine without a sound card; the show keeps quiet about music
// failures. alsa-lib is looked up rather than linked: it is FluidSynth's dependency, not ours.
void SilenceFluidSynthLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
      fluid_set_log_function(level, nullptr, nullptr);
    }
    if (void* set = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")) {
      using SetHandler = int (*)(AlsaErrorHandler);
      reinterpret_cast<SetHandler>(set)(&QuietAlsaError);
    }
  });
}

constexpr int kOfflineBlockFrames = 1024;
constexpr auto kDevicePollInterval = std::chrono::milliseconds(20);

}  // namespace

// The part of the player that queued notifications may still reach: they hold it weakly, so
// once the player is gone they find nothing to call.
struct NotifyTarget {
  std::function<void()> handler;
};

struct FluidSynthPlayer::Impl {
  explicit Impl(Options o) : options(std::move(o)) {}

  Options options;
  DeviceType device_type = DeviceType::AutoSelect;
  std::string file_name;
  std::shared_ptr<NotifyTarget> notify_target = std::make_shared<NotifyTarget>();

  // Synthesizer, kept from the first successful open to the player's end.
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;

  // The open device.
  bool open = false;
  std::string open_file;
  fluid_audio_driver_t* driver = nullptr;

  // Guards synth rendering and `player`.
  std::mutex synth_mutex;
  fluid_player_t* player = nullptr;

  // The running play.
  std::thread worker;
  std::atomic<bool> playing{false};
  int events_played = 0;  // events the running play handed to the synthesizer (synth_mutex)
  std::atomic<bool> last_play_failed{false};
  std::mutex stop_mutex;
  std::condition_variable stop_signal;
  bool stop_requested = false;

  ~Impl() {
    Close();
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
  }

  bool EnsureSynth() {
    if (synth != nullptr) return true;
    SilenceFluidSynthLog();
    const std::string soundfont = SoundfontPath(options);
    if (!fluid_is_soundfont(soundfont.c_str())) return false;
    settings = new_fluid_settings();
    if (settings == nullptr) return false;
    if (const std::string audioDriver = AudioDriver(options); !audioDriver.empty()) {
      fluid_settings_setstr(settings, "audio.driver", audioDriver.c_str());
    }
    synth = new_fluid_synth(settings);
    if (synth == nullptr || fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
      if (synth != nullptr) delete_fluid_synth(synth);
      delete_fluid_settings(settings);
      synth = nullptr;
      settings = nullptr;
      return false;
    }
    return true;
  }

  // The device's render callback (audio thread).
  static int RenderToDevice(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
    auto* self = static_cast<Impl*>(data);
    std::lock_guard lock(self->synth_mutex);
    if (nfx == 0 && nout >= 2) {
      // Drivers without effect buffers: mix reverb and chorus into the dry pair.
      std::array<float*, 4> fx_into_dry{out[0], out[1], out[0], out[1]};
      return fluid_synth_process(self->synth, len, static_cast<int>(fx_into_dry.size()),
                                 fx_into_dry.data(), nout, out);
    }
    return fluid_synth_process(self->synth, len, nfx, fx, nout, out);
  }

  // The player's events reach the synthesizer through here (rendering thread, synth_mutex held).
  static int PlayEvent(void* data, fluid_midi_event_t* event) {
    auto* self = static_cast<Impl*>(data);
    ++self->events_played;
    return fluid_synth_handle_midi_event(self->synth, event);
  }

  bool Open() {
    Close();
    if (!MayBeSongFile(file_name) || !EnsureSynth()) return false;
    if (options.output == Output::Device) {
      driver = new_fluid_audio_driver2(settings, &Impl::RenderToDevice, this);
      if (driver == nullptr) return false;
    }
    open_file = file_name;
    open = true;
    return true;
  }

  bool Play() {
    if (!open) return false;
    if (playing.load()) return true;
    JoinWorker();
    {
      std::lock_guard lock(stop_mutex);
      stop_requested = false;
    }
    playing = true;
    try {
      worker = std::thread([this] { RunPlay(); });
    } catch (const std::system_error&) {
      playing = false;
      return false;
    }
    return true;
  }

  bool StopRequested() {
    std::lock_guard lock(stop_mutex);
    return stop_requested;
  }

  enum class Start { kPlaying, kRefused, kStopped };

  // Worker: reads and checks the song, and hands it to a new fluid_player.
  Start StartSong() {
    const std::optional<std::string> song = ReadSongFile(open_file);
    if (StopRequested()) return Start::kStopped;
    if (!song || !IsPlayableSong(*song, [this] { return StopRequested(); })) {
      return StopRequested() ? Start::kStopped : Start::kRefused;
    }
    std::lock_guard lock(synth_mutex);
    // A stop that came meanwhile found no fluid_player to stop: it is seen here, under the lock
    // that it took after its request.
    if (StopRequested()) return Start::kStopped;
    DeletePlayerLocked();
    fluid_synth_system_reset(synth);
    player = new_fluid_player(synth);
    events_played = 0;
    // FluidSynth copies the bytes: the song it plays is the one checked, whatever the file
    // became since.
    if (player == nullptr ||
        fluid_player_set_playback_callback(player, &Impl::PlayEvent, this) != FLUID_OK ||
        fluid_player_add_mem(player, song->data(), song->size()) != FLUID_OK ||
        fluid_player_play(player) != FLUID_OK) {
      DeletePlayerLocked();
      return Start::kRefused;
    }
    return Start::kPlaying;
  }

  // Worker: starts the song, waits for the end of its play (offline: renders it), then posts
  // the notification.
  void RunPlay() {
    std::array<std::int16_t, 2 * kOfflineBlockFrames> sink{};
    const Start start = StartSong();
    bool failed = start == Start::kRefused;
    while (start == Start::kPlaying) {
      {
        std::unique_lock lock(stop_mutex);
        if (options.output == Output::Device) {
          stop_signal.wait_for(lock, kDevicePollInterval, [this] { return stop_requested; });
        }
        if (stop_requested) break;
      }
      std::lock_guard lock(synth_mutex);
      if (fluid_player_get_status(player) == FLUID_PLAYER_DONE) {
        std::lock_guard stop_lock(stop_mutex);
        failed = events_played == 0 && !stop_requested;
        break;
      }
      if (options.output == Output::Offline) {
        fluid_synth_write_s16(synth, kOfflineBlockFrames, sink.data(), 0, 2, sink.data(), 1, 2);
      }
    }
    last_play_failed = failed;
    playing = false;
    if (options.poster) {
      std::weak_ptr<NotifyTarget> target = notify_target;
      options.poster([target] {
        if (auto alive = target.lock()) {
          if (alive->handler) {
            auto handler = alive->handler;  // the handler may replace itself or end the player
            handler();
          }
        }
      });
    }
  }

  // Ends the running play at once (its worker posts the notification) and waits for the worker.
  void EndPlay() {
    if (!worker.joinable()) return;
    // The request comes first: a worker that sees the play done afterwards knows who ended it.
    {
      std::lock_guard lock(stop_mutex);
      stop_requested = true;
    }
    {
      std::lock_guard lock(synth_mutex);
      if (player != nullptr) fluid_player_stop(player);
      fluid_synth_all_sounds_off(synth, -1);
    }
    stop_signal.notify_all();
    JoinWorker();
  }

  void JoinWorker() {
    if (worker.joinable()) worker.join();
  }

  void DeletePlayerLocked() {
    if (player != nullptr) {
      fluid_player_stop(player);
      delete_fluid_player(player);
      player = nullptr;
    }
  }

  bool Stop() {
    if (!open) return false;
    EndPlay();
    return true;
  }

  void Close() {
    if (!open) return;
    EndPlay();
    // The driver's thread takes synth_mutex in its callback: delete it without holding the lock.
    if (driver != nullptr) {
      delete_fluid_audio_driver(driver);
      driver = nullptr;
    }
    {
      std::lock_guard lock(synth_mutex);
      DeletePlayerLocked();
    }
    open = false;
  }

  Mode GetMode() const {
    if (!open) return Mode::NotReady;
    return playing.load() ? Mode::Playing : Mode::Stopped;
  }
};

FluidSynthPlayer::FluidSynthPlayer(Options options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

FluidSynthPlayer::~FluidSynthPlayer() = default;

void FluidSynthPlayer::SetDeviceType(DeviceType type) {
  impl_->device_type = type;
}
MediaPlayer::DeviceType FluidSynthPlayer::GetDeviceType() const {
  return impl_->device_type;
}
void FluidSynthPlayer::SetFileName(const std::string& file_name) {
  impl_->file_name = file_name;
}
const std::string& FluidSynthPlayer::FileName() const {
  return impl_->file_name;
}
bool FluidSynthPlayer::Open() {
  return impl_->Open();
}
bool FluidSynthPlayer::Play() {
  return impl_->Play();
}
bool FluidSynthPlayer::Stop() {
  return impl_->Stop();
}
void FluidSynthPlayer::Close() {
  impl_->Close();
}
MediaPlayer::Mode FluidSynthPlayer::GetMode() const {
  return impl_->GetMode();
}
bool FluidSynthPlayer::LastPlayFailed() const {
  return impl_->last_play_failed.load();
}
void FluidSynthPlayer::SetOnNotify(std::function<void()> handler) {
  impl_->notify_target->handler = std::move(handler);
}

std::string FluidSynthPlayer::SoundfontPath(const Options& options) {
  if (!options.soundfont.empty()) return options.soundfont;
  const char* from_environment = std::getenv("QUILLMOOR_SOUNDFONT");
  if (from_environment != nullptr && *from_environment != '\0') return from_environment;
  return kDefaultSoundfont;
}

std::string FluidSynthPlayer::AudioDriver(const Options& options) {
  if (!options.audio_driver.empty()) return options.audio_driver;
  const char* from_environment = std::getenv("QUILLMOOR_AUDIO_DRIVER");
  return from_environment != nullptr ? from_environment : "";
}

std::unique_ptr<MediaPlayer> CreateMediaPlayer(Poster poster) {
  FluidSynthPlayer::Options options;
  options.output = FluidSynthPlayer::Output::Device;
  options.poster = std::move(poster);
  return std::make_unique<FluidSynthPlayer>(std::move(options));
}

}  // namespace qm::platform
