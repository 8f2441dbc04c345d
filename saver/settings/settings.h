// The saver's settings record and its store under HKEY_CURRENT_USER.
#pragma once

#include <cstdint>
#include <string>

namespace qm::platform {
class Registry;
}

namespace qm::saver {

// Key of the eight values, below HKEY_CURRENT_USER.
inline constexpr const char* kSettingsKey = "\\Software\\Talvence\\Quillmoor - KQ";

struct SaverSettings {
  bool StretchImagesToFit = false;
  bool RandomImagePosition = false;
  bool PlayMusic = false;
  std::string MusicDir;  // ends in the path separator once loaded
  bool ShowFlag = false;
  std::string TransEffects;            // one character per transition entry 1 ... 30; "0" disables
  std::int32_t WaitBetweenFrames = 0;  // seconds, 0 ... 60 once loaded
  std::string ShowPictures;            // one character per picture 1 ... 20; "1" shows
  std::string PictureFolder;  // the user's own pictures; "" = the embedded ones (never written)
  bool ShowPictureCaptions = false;  // each own picture's name and date on it (never written)
};

// The default music folder, without a trailing separator: "c:\kqmusic" on Windows, the absolute
// path of $HOME/kqmusic on Linux (platform/user_dirs.h).
std::string DefaultMusicDir();

// The process-wide record.
SaverSettings& Settings();

// Fills `s` from the store, writing back defaults for values that are missing or unreadable. The
// store is read once, and the defaults are written back together, after all eight are read. When
// they cannot be written, qm::platform::RegistryError ("Failed to set data for '<name>'", the
// first of them) is thrown; the key is closed either way.
void LoadSettings(platform::Registry& registry, SaverSettings& s);
void LoadSettings();  // the default store into Settings()

}  // namespace qm::saver
