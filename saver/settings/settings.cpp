// LoadSettings: every value is read in a fixed order; a value that is missing or unreadable is
// replaced by its default and the default is written back, so that the next start reads it.
//
// The store is read once and the defaults it lacks are written back together at the end, in one
// write: a store of many other programs' keys can be tens of megabytes, and each read or write of
// it costs a pass over all of them.
#include "saver/settings/settings.h"

#include <optional>
#include <vector>

#include "platform/registry.h"
#include "platform/user_dirs.h"
#include "saver/settings/paths.h"
#include "saver/settings/picture_caption_setting.h"
#include "saver/settings/picture_folder_setting.h"

namespace qm::saver {

namespace {

using platform::Registry;
using platform::RegistryError;
using platform::RegistryValue;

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

// The settings key as read once, and the defaults to write back into it.
class SettingsReader {
 public:
  explicit SettingsReader(Registry& registry)
      : registry_(registry), opened_(registry.OpenKey(kSettingsKey, false)) {}

  // A boolean that is never written back: `fallback` when it cannot be read.
  bool OptionalBool(const char* name, bool fallback) {
    try {
      if (opened_) return registry_.ReadBool(name);
    } catch (const RegistryError&) {
    }
    return fallback;
  }

  bool Bool(const char* name, bool fallback) {
    try {
      if (opened_) return registry_.ReadBool(name);
    } catch (const RegistryError&) {
    }
    defaults_.push_back(RegistryValue{name, fallback ? 1 : 0});
    return fallback;
  }

  std::int32_t Integer(const char* name, std::int32_t fallback) {
    try {
      if (opened_) return registry_.ReadInteger(name);
    } catch (const RegistryError&) {
    }
    defaults_.push_back(RegistryValue{name, fallback});
    return fallback;
  }

  // A string; nullopt when it cannot be read. A missing value (or key) reads as "".
  std::optional<std::string> String(const char* name) {
    try {
      return opened_ ? registry_.ReadString(name) : std::string();
    } catch (const RegistryError&) {
      return std::nullopt;
    }
  }

  // A string that falls back to `fallback` when it cannot be read and when it is empty.
  std::string NonEmptyString(const char* name, const std::string& fallback) {
    std::string value = String(name).value_or(std::string());
    if (value.empty()) {
      defaults_.push_back(RegistryValue{name, fallback});
      value = fallback;
    }
    return value;
  }

  void WriteBack(const char* name, const std::string& value) {
    defaults_.push_back(RegistryValue{name, value});
  }

  // Writes the defaults, creating the key if needed; when that fails, the error names the
  // first of them.
  void WriteDefaults() { registry_.WriteValues(kSettingsKey, defaults_); }

 private:
  Registry& registry_;
  bool opened_;
  std::vector<RegistryValue> defaults_;
};

std::string LoadMusicDir(SettingsReader& reader) {
  std::optional<std::string> read = reader.String("MusicDir");
  std::string value = read.value_or(std::string());
  DebugTrace(value);
  if (!read) {
    value = UnreadableMusicDir();
    reader.WriteBack("MusicDir", value);
  }
  if (value.empty()) {
    DebugTrace("MusicDir = blank??");
    value = DefaultMusicDir();
    reader.WriteBack("MusicDir", value);
  }
  return AddTrailingBackslash(value);
}

// The key is closed however LoadSettings ends.
struct KeyCloser {
  Registry& registry;
  ~KeyCloser() { registry.CloseKey(); }
};

}  // namespace

std::string DefaultMusicDir() {
  return platform::DefaultMusicDir();
}

SaverSettings& Settings() {
  static SaverSettings settings;
  return settings;
}

void LoadSettings(Registry& registry, SaverSettings& s) {
  const KeyCloser closer{registry};
  SettingsReader reader(registry);
  s.RandomImagePosition = reader.Bool("RandomImagePosition", false);
  s.StretchImagesToFit = reader.Bool("StretchImagesToFit", true);
  // Both cannot hold at once; the random position wins, in memory only.
  if (s.RandomImagePosition && s.StretchImagesToFit) s.StretchImagesToFit = false;

  std::int32_t wait = reader.Integer("WaitBetweenFrames", kDefaultWait);
  if (wait < kMinWait) wait = kMinWait;
  if (wait > kMaxWait) wait = kMaxWait;
  s.WaitBetweenFrames = wait;

  s.PlayMusic = reader.Bool("PlayMusic", true);
  s.MusicDir = LoadMusicDir(reader);
  s.ShowFlag = reader.Bool("ShowFlag", true);
  s.TransEffects = reader.NonEmptyString("TransEffects", DefaultTransEffects());
  s.ShowPictures = reader.NonEmptyString("ShowPictures", DefaultShowPictures());
  // The values beside the eight are optional: read like the others, never written back.
  s.PictureFolder = reader.String(kPictureFolderValue).value_or(std::string());
  s.ShowPictureCaptions = reader.OptionalBool(kShowPictureCaptionsValue, false);
  reader.WriteDefaults();
}

void LoadSettings() {
  Registry registry;
  LoadSettings(registry, Settings());
}

}  // namespace qm::saver
