// Pictures of the settings dialog: the ones stored with the dialog (resources of type "BMP"), the
// bitmap files it writes to the temporary folder and loads back, and the conversion between Qt
// images and the platform's pixel surfaces on which the preview is composed.
#pragma once

#include <QImage>
#include <string>
#include <string_view>

#include "platform/surface.h"

namespace qm::saver {

// The picture stored with the dialog under `name` (type "BMP"). A missing or unreadable resource
// gives a null image: the dialog then shows an empty picture rather than failing.
QImage StoredPicture(std::string_view name);

// Loads a bitmap file. Throws std::runtime_error naming the file when it cannot be opened or is
// not a picture.
QImage LoadPictureFile(const std::string& path);

// 0x00RRGGBB pixels both ways; a null image gives an empty surface and back.
platform::Surface ToSurface(const QImage& image);
QImage ToImage(const platform::Surface& surface);

}  // namespace qm::saver
