#include "saver/slideshow/music.h"

#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/path_name.h"
#include "saver/settings/paths.h"
#include "saver/settings/settings.h"

namespace qm::saver {

namespace {

// "*.mid" as the system's file search reads it: any name (an empty stem too) whose extension is
// "mid" in any mix of case.
bool MatchesMidPattern(std::string_view name) {
  constexpr std::string_view kExtension = ".mid";
  if (name.size() < kExtension.size()) return false;
  const std::string_view tail = name.substr(name.size() - kExtension.size());
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    const auto c = static_cast<unsigned char>(tail[i]);
    if (std::tolower(c) != kExtension[i]) return false;
  }
  return true;
}

}  // namespace

Music::Music(platform::MediaPlayer& musicPlayer) : musicPlayer_(musicPlayer) {
  musicPlayer_.SetOnNotify([this] { musicPlayerNotify(); });
}

Music::~Music() {
  musicPlayer_.SetOnNotify(nullptr);
}

void Music::FindMusicFiles(const std::string& Folder) {
  for (auto& slot : Playlist) slot.clear();
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(platform::PathFromName(AddTrailingBackslash(Folder)), ec);
  std::size_t filled = 0;
  for (; !ec && it != fs::directory_iterator() && filled < Playlist.size(); it.increment(ec)) {
    std::string name = platform::NameOfPath(it->path().filename());
    if (MatchesMidPattern(name)) Playlist[filled++] = std::move(name);
  }
}

bool Music::OpenAndPlayCurrent() {
  musicPlayer_.SetDeviceType(platform::MediaPlayer::DeviceType::AutoSelect);
  musicPlayer_.SetFileName(AddTrailingBackslash(MusicFolder) + Slot(CurrentSong));
  return musicPlayer_.Open() && musicPlayer_.Play();
}

void Music::Start(const SaverSettings& settings) {
  if (!settings.PlayMusic || show_ended_) return;
  try {
    MusicFolder = settings.MusicDir;
    FindMusicFiles(AddTrailingBackslash(MusicFolder));
    if (Slot(1).empty()) {
      MusicFolder = GetTempDirectory();
      FindMusicFiles(MusicFolder);
    }
    // With an empty playlist the file name is the folder alone: the open fails and the show
    // runs silent.
    OpenAndPlayCurrent();
  } catch (...) {
    // The show goes on without music.
  }
}

void Music::musicPlayerNotify() {
  if (show_ended_) return;
  try {
    // A song that turned out unplayable counts as one that could not be opened: the music stays
    // silent from here on, so that no list of bad files can spin from one to the next.
    const bool failed = musicPlayer_.LastPlayFailed();
    musicPlayer_.Close();
    if (failed) return;
    ++CurrentSong;
    if (CurrentSong > kSlots || Slot(CurrentSong).empty()) CurrentSong = 1;
    // A song that cannot be opened is not played, so no notification follows: the music stays
    // silent for the rest of the show.
    OpenAndPlayCurrent();
  } catch (...) {
  }
}

void Music::SkipSong() {
  if (show_ended_) return;
  try {
    musicPlayer_.Close();
  } catch (...) {
  }
}

void Music::Stop() {
  show_ended_ = true;
  try {
    const auto mode = musicPlayer_.GetMode();
    if (mode == platform::MediaPlayer::Mode::Playing || mode == platform::MediaPlayer::Mode::Open) {
      musicPlayer_.Stop();
      musicPlayer_.Close();
    }
  } catch (...) {
  }
}

}  // namespace qm::saver
