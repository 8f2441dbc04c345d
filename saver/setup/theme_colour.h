// The dialog's background colour under visual styles: the near-white of the Luna style when that
// style is active for this program, otherwise the system's button-face colour. The decision reads
// three values of the current user's key store and nothing else.
#pragma once

#include <string>

#include "platform/surface.h"

namespace qm::saver {

inline constexpr const char* kThemeManagerKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager";
inline constexpr const char* kCompatLayersKey =
    "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";

enum class DialogColour {
  kLuna,        // kLunaColour
  kButtonFace,  // the system's colour of button faces, which the frontend knows
};
inline constexpr platform::Pixel kLunaColour = 0xFCFCFC;  // $00FCFCFC

// True when visual styles are on for the current user ("ThemeActive" = "1") and the compatibility
// entry of `executablePath` (the running program's full path) does not contain "DISABLETHEMES".
// A value of another type than string throws qm::platform::RegistryError.
bool ThemesActive(const std::string& executablePath);

// The lower-case file name of the current visual-style file ("DllName"), or "".
std::string ThemeFileName();

// The colour ApplyThemeColour gives the dialog.
DialogColour ThemeColour(const std::string& executablePath);

}  // namespace qm::saver
