// Reading and writing "PictureFolder" beside the eight values that LoadSettings keeps.
#include "saver/settings/picture_folder_setting.h"

#include "platform/registry.h"
#include "saver/settings/settings.h"

namespace qm::saver {

std::string ReadPictureFolder(platform::Registry& registry) {
  // Passing false keeps a read from creating the key.
  if (!registry.OpenKey(kSettingsKey, false)) return "";
  try {
    return registry.ReadString(kPictureFolderValue);
  } catch (const platform::RegistryError&) {
    // A value of another type counts as no folder chosen.
    return "";
  }
}

void SavePictureFolder(platform::Registry& registry, const std::string& folder) {
  if (folder.empty()) {
    // Clearing needs an existing value; otherwise this returns before anything is created.
    if (!registry.OpenKey(kSettingsKey, false) || !registry.ValueExists(kPictureFolderValue))
      return;
  } else {
    // Only a real folder may create the key.
    registry.OpenKey(kSettingsKey, true);
  }
  registry.WriteString(kPictureFolderValue, folder);
}

}  // namespace qm::saver
