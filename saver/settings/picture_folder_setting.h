// The saver key's optional ninth value, "PictureFolder": a folder of the user's own pictures to
// show instead of the embedded photographs. Absent or empty means the embedded photographs, and
// nothing writes it unless the user chose a folder, so a key that never had one keeps exactly
// its eight values.
#pragma once

#include <string>

namespace qm::platform {
class Registry;
}

namespace qm::saver {

inline constexpr const char* kPictureFolderValue = "PictureFolder";

// The folder as stored; "" when the key or the value is missing or the value is not text. Never
// writes anything.
std::string ReadPictureFolder(platform::Registry& registry);

// Stores the folder (for the settings dialog): a non-empty folder is written; an empty one only
// over a value that exists, to clear it. Throws platform::RegistryError when the write fails.
void SavePictureFolder(platform::Registry& registry, const std::string& folder);

}  // namespace qm::saver
