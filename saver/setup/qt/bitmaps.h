// Pixel surfaces of the dialog's pictures as Qt images and back.
#pragma once

#include <QImage>

#include "platform/surface.h"

namespace qm::saver {

// 0x00RRGGBB pixels both ways; a null image gives an empty surface and back.
platform::Surface ToSurface(const QImage& image);
QImage ToImage(const platform::Surface& surface);

}  // namespace qm::saver
