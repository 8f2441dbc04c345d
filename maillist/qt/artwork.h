// The artwork of the form's left panel, kept as a bitmap resource ("SIGNUPART", type "BMP").
#pragma once

#include <QImage>
#include <cstddef>
#include <span>

namespace qm::maillist {

// Decodes a bitmap resource: a whole .bmp file, or a device-independent bitmap without the file
// header as the system's resource compiler stores it. A null image when the bytes are no bitmap.
QImage DecodeBitmapResource(std::span<const std::byte> bytes);

}  // namespace qm::maillist
