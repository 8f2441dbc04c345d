// JPEG decoding into a Surface: libjpeg on Linux, the Windows Imaging Component on Windows.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/surface.h"

namespace qm::platform {

class JpegError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes the file at full size. A missing, unreadable or corrupt file throws JpegError and
// leaves `out` unchanged; nothing leaks either way.
void DecodeJpegFile(const std::string& path, Surface& out);

}  // namespace qm::platform
