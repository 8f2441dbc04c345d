// PNG pictures through libpng's simplified reader, which turns every PNG (palette, grey, 16-bit,
// interlaced) into 8-bit blue-green-red-alpha and catches its own errors. PNG has no reduced
// decode, so the picture comes at full size; transparency is laid on black.
#include <png.h>

#include <memory>
#include <new>

#include "platform/linux/picture_formats.h"

namespace qm::platform::picture_detail {

namespace {

struct ImageFreer {
  void operator()(png_image* image) const { png_image_free(image); }
};

}  // namespace

Picture DecodePng(std::FILE* file, const std::string& path, const ShownSize& shown,
                  const std::stop_token& stop) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::unique_ptr<png_image, ImageFreer> guard(&image);
  if (!png_image_begin_read_from_stdio(&image, file)) throw Failure(path, image.message);

  if (image.width > 0xFFFFu || image.height > 0xFFFFu)
    throw Failure(path, "the picture is too large");
  Picture picture;
  picture.stored = {static_cast<int>(image.width), static_cast<int>(image.height)};
  NeededStoredSize(shown, picture.orientation, picture.stored);
  CheckBudget(picture.stored, path);
  ThrowIfStopped(stop, path);

  image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: a little-endian 0xAARRGGBB
  try {
    picture.pixels.Resize(picture.stored.width, picture.stored.height);
  } catch (const std::bad_alloc&) {
    throw Failure(path, "out of memory");
  }
  if (!png_image_finish_read(&image, nullptr, picture.pixels.Data(),
                             static_cast<png_int_32>(picture.stored.width) * 4, nullptr))
    throw Failure(path, image.message);
  ThrowIfStopped(stop, path);

  Pixel* p = picture.pixels.Data();
  for (std::size_t i = 0, n = static_cast<std::size_t>(picture.stored.width) *
                              static_cast<std::size_t>(picture.stored.height);
       i < n; ++i) {
    const Pixel v = p[i];
    const Pixel a = v >> 24;
    if (a == 0xFF) {
      p[i] = v & 0x00FFFFFFu;
      continue;
    }
    const auto over = [a](Pixel c) { return (c * a + 127) / 255; };
    p[i] = (over((v >> 16) & 0xFF) << 16) | (over((v >> 8) & 0xFF) << 8) | over(v & 0xFF);
  }
  return picture;
}

}  // namespace qm::platform::picture_detail
