// The saver key's optional value "ShowPictureCaptions", a REG_DWORD beside "PictureFolder": each
// of the user's own pictures carries its name and the date it was taken. Off when missing or not
// a DWORD; like the folder, only the settings dialog writes it, and only where it is on or was
// stored before, so a key that never had it keeps exactly its eight values.
#pragma once

namespace qm::platform {
class Registry;
}

namespace qm::saver {

inline constexpr const char* kShowPictureCaptionsValue = "ShowPictureCaptions";

// Stores the choice (for the settings dialog): on is written; off only over a value that
// exists. Throws platform::RegistryError when the write fails.
void SavePictureCaptions(platform::Registry& registry, bool show);

}  // namespace qm::saver
