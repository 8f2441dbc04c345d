// The dialog's pictures as pixel surfaces: those stored with the dialog (resources of type
// "BMP") and the bitmap files it writes to the temporary folder and loads back.
#pragma once

#include <string>
#include <string_view>

#include "platform/surface.h"

namespace qm::saver {

// The picture stored with the dialog under `name`. A missing or unreadable resource gives an
// empty surface: the dialog then shows an empty picture rather than failing.
platform::Surface StoredPicture(std::string_view name);

// Loads a bitmap file. Throws std::runtime_error naming the file when it cannot be read or is no
// bitmap.
platform::Surface LoadPictureFile(const std::string& path);

}  // namespace qm::saver
