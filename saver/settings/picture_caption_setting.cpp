// Writing "ShowPictureCaptions" beside the eight values that LoadSettings keeps (which reads it
// with them, without writing it back).
#include "saver/settings/picture_caption_setting.h"

#include "platform/registry.h"
#include "saver/settings/settings.h"

namespace qm::saver {

void SavePictureCaptions(platform::Registry& registry, bool show) {
  if (!show) {
    if (!registry.OpenKey(kSettingsKey, false) || !registry.ValueExists(kShowPictureCaptionsValue))
      return;
  } else {
    registry.OpenKey(kSettingsKey, true);
  }
  registry.WriteBool(kShowPictureCaptionsValue, show);
}

}  // namespace qm::saver
