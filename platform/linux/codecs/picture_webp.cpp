// WebP pictures through libwebp, whose decoder scales while it decodes: the picture comes at the
// size it is shown (when that is smaller), premultiplied, which lays transparency on black.
// Animated files are refused by the still-picture decoder. The orientation comes from the EXIF
// chunk of an extended file.
#include <webp/decode.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "platform/linux/codecs/picture_formats.h"

namespace qm::platform::picture_detail {

namespace {

// A WebP file is compressed far below 4 bytes a pixel; larger files are refused unread.
constexpr long kMaxFileBytes = 64l << 20;

const char* StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "a WebP feature this program does not show (animation?)";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "the file ends early";
    default:
      return "the WebP data is damaged";
  }
}

struct OutputFreer {
  void operator()(WebPDecBuffer* b) const { WebPFreeDecBuffer(b); }
};

}  // namespace

Picture DecodeWebp(std::FILE* file, const std::string& path, const ShownSize& shown,
                   const std::stop_token& stop) {
  if (std::fseek(file, 0, SEEK_END) != 0) throw Failure(path, "the file cannot be read");
  const long length = std::ftell(file);
  if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0)
    throw Failure(path, "the file cannot be read");
  if (length > kMaxFileBytes) throw Failure(path, "the file is too large");
  std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
  if (std::fread(data.data(), 1, data.size(), file) != data.size())
    throw Failure(path, "the file cannot be read");
  ThrowIfStopped(stop, path);

  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) throw Failure(path, "the WebP decoder does not start");
  const VP8StatusCode header = WebPGetFeatures(data.data(), data.size(), &config.input);
  if (header != VP8_STATUS_OK) throw Failure(path, StatusText(header));
  if (config.input.has_animation) throw Failure(path, StatusText(VP8_STATUS_UNSUPPORTED_FEATURE));

  Picture picture;
  const std::span<const std::byte> exif =
      WebpExifBlock(std::as_bytes(std::span<const std::uint8_t>(data)));
  picture.orientation = TiffOrientation(exif);
  picture.taken = TiffDateTaken(exif);
  picture.stored = {config.input.width, config.input.height};
  const PictureSize need = NeededStoredSize(shown, picture.orientation, picture.stored);
  // Scaled to the covering size, kept in proportion (the larger of the two axes' ratios).
  PictureSize out = picture.stored;
  if (need.width < out.width && need.height < out.height) {
    const double sx = static_cast<double>(need.width) / out.width;
    const double sy = static_cast<double>(need.height) / out.height;
    const double s = sx > sy ? sx : sy;
    out = {std::max(need.width, static_cast<int>(out.width * s + 0.999)),
           std::max(need.height, static_cast<int>(out.height * s + 0.999))};
    if (out.width > picture.stored.width) out.width = picture.stored.width;
    if (out.height > picture.stored.height) out.height = picture.stored.height;
    config.options.use_scaling = 1;
    config.options.scaled_width = out.width;
    config.options.scaled_height = out.height;
  }
  CheckBudget(out, path);
  try {
    picture.pixels.Resize(out.width, out.height);
  } catch (const std::bad_alloc&) {
    throw Failure(path, "out of memory");
  }
  config.output.colorspace = MODE_bgrA;  // bytes B, G, R, A premultiplied: 0xAARRGGBB
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(picture.pixels.Data());
  config.output.u.RGBA.stride = out.width * 4;
  config.output.u.RGBA.size =
      static_cast<std::size_t>(out.width) * 4u * static_cast<std::size_t>(out.height);
  std::unique_ptr<WebPDecBuffer, OutputFreer> output(&config.output);
  const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
  if (status != VP8_STATUS_OK) throw Failure(path, StatusText(status));
  ThrowIfStopped(stop, path);

  Pixel* p = picture.pixels.Data();
  for (std::size_t i = 0,
                   n = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
       i < n; ++i)
    p[i] &= 0x00FFFFFFu;
  return picture;
}

}  // namespace qm::platform::picture_detail
