#include "saver/setup/theme_colour.h"

#include "platform/registry.h"
#include "platform/text.h"

namespace qm::saver {

namespace {

// Closes the key on every way out, also when a read throws.
struct KeyCloser {
  platform::Registry& registry;
  ~KeyCloser() { registry.CloseKey(); }
};

}  // namespace

bool ThemesActive(const std::string& executablePath) {
  platform::Registry registry;
  KeyCloser closer{registry};
  bool stylesOn = false;
  if (registry.OpenKey(kThemeManagerKey, false)) {
    stylesOn = registry.ReadString("ThemeActive") == "1";
  }
  bool stylesOffHere = false;
  if (registry.OpenKey(kCompatLayersKey, false)) {
    stylesOffHere = registry.ReadString(executablePath).find("DISABLETHEMES") != std::string::npos;
  }
  return stylesOn && !stylesOffHere;
}

std::string ThemeFileName() {
  platform::Registry registry;
  KeyCloser closer{registry};
  if (!registry.OpenKey(kThemeManagerKey, false)) return {};
  std::string name = registry.ReadString("DllName");
  // Paths of the style file may come with either separator, and with a drive prefix.
  const std::size_t cut = name.find_last_of("\\/:");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  return platform::ToLowerAscii(name);
}

DialogColour ThemeColour(const std::string& executablePath) {
  return ThemesActive(executablePath) && ThemeFileName() == "luna.msstyles"
             ? DialogColour::kLuna
             : DialogColour::kButtonFace;
}

}  // namespace qm::saver
