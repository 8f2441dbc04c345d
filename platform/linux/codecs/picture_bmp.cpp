// BMP pictures through our own reader (platform/bmp.h), after a look at the header so that a
// file claiming more pixels than the budget is refused before it is read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/bmp.h"
#include "platform/linux/codecs/picture_formats.h"

namespace qm::platform::picture_detail {

namespace {

std::int64_t Le(const unsigned char* b, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[i];
  return bytes == 4 ? static_cast<std::int64_t>(static_cast<std::int32_t>(v)) : v;
}

// The largest file a picture within the budget can need: 4 bytes a pixel, header and palette.
constexpr long kMaxFileBytes = static_cast<long>(kMaxPicturePixels) * 4 + (1l << 16);

}  // namespace

Picture DecodeBmpPicture(std::FILE* file, const std::string& path, const ShownSize& shown,
                         const std::stop_token& stop) {
  unsigned char head[26] = {};
  if (std::fread(head, 1, sizeof head, file) != sizeof head)
    throw Failure(path, "the BMP header is truncated");
  const std::int64_t headerSize = Le(head + 14, 4);
  const bool core = headerSize == 12;  // the oldest header: 16-bit sizes
  const std::int64_t width = core ? Le(head + 18, 2) : Le(head + 18, 4);
  const std::int64_t height = std::llabs(core ? Le(head + 20, 2) : Le(head + 22, 4));
  if (width <= 0 || height <= 0) throw Failure(path, "the picture is empty");
  if (width > 0xFFFF || height > 0xFFFF || width * height > kMaxPicturePixels)
    throw Failure(path, "the picture is too large");

  Picture picture;
  picture.stored = {static_cast<int>(width), static_cast<int>(height)};
  NeededStoredSize(shown, picture.orientation, picture.stored);
  ThrowIfStopped(stop, path);

  if (std::fseek(file, 0, SEEK_END) != 0) throw Failure(path, "the file cannot be read");
  const long length = std::ftell(file);
  if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0)
    throw Failure(path, "the file cannot be read");
  if (length > kMaxFileBytes) throw Failure(path, "the file is too large");
  std::vector<std::byte> bytes(static_cast<std::size_t>(length));
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
    throw Failure(path, "the file cannot be read");
  try {
    DecodeBmp(bytes, picture.pixels);
  } catch (const BmpError& e) {
    throw Failure(path, e.what());
  }
  picture.stored = {picture.pixels.Width(), picture.pixels.Height()};
  return picture;
}

}  // namespace qm::platform::picture_detail
