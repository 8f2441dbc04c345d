// The portable half of picture.h: which names are pictures. Each platform's decoders name the
// extensions they count (picture_detail.h).
#include "platform/picture.h"

#include <string>

#include "platform/picture_detail.h"
#include "platform/text.h"

namespace qm::platform {

bool IsPictureFileName(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot == 0 ||
      fileName.find_first_of("/\\", dot) != std::string_view::npos)
    return false;
  const std::string ext = ToLowerAscii(fileName.substr(dot + 1));
  for (std::string_view known : picture_detail::PictureExtensions())
    if (ext == known) return true;
  return false;
}

}  // namespace qm::platform
