// The dialog's background colour under visual styles: the near-white of the Luna style when that
// style is active for this program, otherwise the palette's button colour. The decision reads
// three values of the current user's key store and nothing else.
#pragma once

#include <QColor>
#include <QWidget>
#include <string>

namespace qm::saver {

inline constexpr const char* kThemeManagerKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager";
inline constexpr const char* kCompatLayersKey =
    "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
inline const QColor kLunaColour{252, 252, 252};  // $00FCFCFC

// True when visual styles are on for the current user ("ThemeActive" = "1") and the running
// executable's compatibility entry does not contain "DISABLETHEMES". A value of another type than
// string throws qm::platform::RegistryError.
bool ThemesActive();

// The lower-case file name of the current visual-style file ("DllName"), or "".
std::string ThemeFileName();

// Sets the background colour of `dialog`.
void ApplyThemeColour(QWidget& dialog);

}  // namespace qm::saver
