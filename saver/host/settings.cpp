// LoadSettings: every value is read in a fixed order; a value that is missing or unreadable is
// replaced by its default and the default is written back, so that the next start reads it.
#include "saver/host/settings.h"

#include "platform/registry.h"
#include "platform/user_dirs.h"
#include "saver/host/paths.h"

namespace qm::saver {

namespace {

using platform::Registry;
using platform::RegistryError;

constexpr std::int32_t kMinWait = 0;
constexpr std::int32_t kMaxWait = 60;
constexpr std::int32_t kDefaultWait = 5;
// What MusicDir becomes when its value exists but is no text: the root of the file system.
std::string UnreadableMusicDir() {
  return platform::RootFolder();
}

const std::string& DefaultTransEffects() {
  static const std::string value(30, '1');
  return value;
}

const std::string& DefaultShowPictures() {
  static const std::string value(20, '1');
  return value;
}

// Opens the key to write a default. When the key cannot be created no key is open, and the write
// that follows raises "Failed to set data for '<name>'".
void OpenForWrite(Registry& registry) {
  registry.OpenKey(kSettingsKey, true);
}

bool LoadBool(Registry& registry, const char* name, bool fallback) {
  try {
    if (registry.OpenKey(kSettingsKey, false)) return registry.ReadBool(name);
  } catch (const RegistryError&) {
  }
  OpenForWrite(registry);
  registry.WriteBool(name, fallback);
  return fallback;
}

std::int32_t LoadInteger(Registry& registry, const char* name, std::int32_t fallback) {
  try {
    if (registry.OpenKey(kSettingsKey, false)) return registry.ReadInteger(name);
  } catch (const RegistryError&) {
  }
  OpenForWrite(registry);
  registry.WriteInteger(name, fallback);
  return fallback;
}

// A string that falls back to `fallback` when it cannot be read and when it is empty.
std::string LoadString(Registry& registry, const char* name, const std::string& fallback) {
  std::string value;
  try {
    registry.OpenKey(kSettingsKey, false);
    value = registry.ReadString(name);
  } catch (const RegistryError&) {
    value.clear();
  }
  if (value.empty()) {
    OpenForWrite(registry);
    registry.WriteString(name, fallback);
    value = fallback;
  }
  return value;
}

std::string LoadMusicDir(Registry& registry) {
  std::string value;
  bool readable = true;
  try {
    registry.OpenKey(kSettingsKey, false);
    value = registry.ReadString("MusicDir");
  } catch (const RegistryError&) {
    readable = false;
  }
  DebugTrace(value);
  if (!readable) {
    value = UnreadableMusicDir();
    OpenForWrite(registry);
    registry.WriteString("MusicDir", value);
  }
  if (value.empty()) {
    DebugTrace("MusicDir = blank??");
    value = DefaultMusicDir();
    OpenForWrite(registry);
    registry.WriteString("MusicDir", value);
  }
  return AddTrailingBackslash(value);
}

}  // namespace

std::string DefaultMusicDir() {
  return platform::DefaultMusicDir();
}

SaverSettings& Settings() {
  static SaverSettings settings;
  return settings;
}

void LoadSettings(Registry& registry, SaverSettings& s) {
  s.RandomImagePosition = LoadBool(registry, "RandomImagePosition", false);
  s.StretchImagesToFit = LoadBool(registry, "StretchImagesToFit", true);
  // Both cannot hold at once; the random position wins, in memory only.
  if (s.RandomImagePosition && s.StretchImagesToFit) s.StretchImagesToFit = false;

  std::int32_t wait = LoadInteger(registry, "WaitBetweenFrames", kDefaultWait);
  if (wait < kMinWait) wait = kMinWait;
  if (wait > kMaxWait) wait = kMaxWait;
  s.WaitBetweenFrames = wait;

  s.PlayMusic = LoadBool(registry, "PlayMusic", true);
  s.MusicDir = LoadMusicDir(registry);
  s.ShowFlag = LoadBool(registry, "ShowFlag", true);
  s.TransEffects = LoadString(registry, "TransEffects", DefaultTransEffects());
  s.ShowPictures = LoadString(registry, "ShowPictures", DefaultShowPictures());
  registry.CloseKey();
}

void LoadSettings() {
  Registry registry;
  LoadSettings(registry, Settings());
}

}  // namespace qm::saver
