#include "saver/setup/stored_pictures.h"

#include <stdexcept>

#include "platform/bmp.h"
#include "platform/resources.h"

namespace qm::saver {

platform::Surface StoredPicture(std::string_view name) {
  platform::Surface picture;
  const platform::Resource* res = platform::FindResource(name, "BMP");
  if (res == nullptr) return picture;
  try {
    platform::DecodeBmp(res->bytes, picture);
  } catch (const platform::BmpError&) {
    picture = {};
  }
  return picture;
}

platform::Surface LoadPictureFile(const std::string& path) {
  platform::Surface picture;
  try {
    platform::LoadBmpFile(path, picture);
  } catch (const platform::BmpError& e) {
    throw std::runtime_error("Cannot load \"" + path + "\": " + e.what());
  }
  return picture;
}

}  // namespace qm::saver
