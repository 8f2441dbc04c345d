// HEIF (a phone's HEIC) and AVIF pictures through libheif, which has the HEVC and AV1 decoders
// behind it. libheif decodes only whole pictures, so the picture is held to the budget of pixels
// held whole before its decoder starts, and its decoded pixels stay libheif's: each row is
// converted as it is read, with transparency laid on black.
//
// The file's own turn and mirror properties are applied by libheif, so the rows come upright; an
// EXIF orientation in the file says the same again (phones write both) and is not applied.
#include <libheif/heif.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/codecs/picture_formats.h"

namespace qm::platform::picture_detail {

namespace {

// libheif reads the file through these, on the reader's open file.
struct Source {
  std::FILE* file = nullptr;
  std::int64_t length = 0;
};

std::int64_t Position(void* source) {
  return std::ftell(static_cast<Source*>(source)->file);
}

int Read(void* data, std::size_t size, void* source) {
  return std::fread(data, 1, size, static_cast<Source*>(source)->file) == size ? 0 : -1;
}

int Seek(std::int64_t position, void* source) {
  return std::fseek(static_cast<Source*>(source)->file, static_cast<long>(position), SEEK_SET);
}

heif_reader_grow_status WaitForSize(std::int64_t size, void* source) {
  return size <= static_cast<Source*>(source)->length ? heif_reader_grow_status_size_reached
                                                      : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader kReader = {1, Position, Read, Seek, WaitForSize};

struct ContextFreer {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFreer {
  void operator()(const heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFreer {
  void operator()(const heif_image* i) const { heif_image_release(i); }
};
struct OptionsFreer {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// The day taken from the picture's first EXIF block, which HEIF stores after a 4-byte offset to
// its TIFF header. A block larger than any real one is passed over.
std::optional<CalendarDate> DateTakenOf(const heif_image_handle* handle) {
  constexpr std::size_t kMaxExifBytes = 1 << 20;
  heif_item_id id = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1)
    return std::nullopt;
  const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
  if (size < 4 || size > kMaxExifBytes) return std::nullopt;
  std::vector<std::byte> block(size);
  if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
    return std::nullopt;
  const std::size_t offset =
      std::to_integer<std::size_t>(block[0]) << 24 | std::to_integer<std::size_t>(block[1]) << 16 |
      std::to_integer<std::size_t>(block[2]) << 8 | std::to_integer<std::size_t>(block[3]);
  if (offset > size - 4) return std::nullopt;
  return TiffDateTaken(std::span<const std::byte>(block).subspan(4 + offset));
}

// The codecs are registered once per process; the registration lives as long as it.
void StartLibrary() {
  static const bool started = [] {
    heif_init(nullptr);
    return true;
  }();
  (void)started;
}

class HeifReader final : public PictureReader {
 public:
  HeifReader(FilePtr file, const std::string& path, const ShownSize& shown,
             const std::stop_token& stop)
      : file_(std::move(file)), path_(path), stop_(stop) {
    StartLibrary();
    if (std::fseek(file_.get(), 0, SEEK_END) != 0) throw Failure(path_, "the file cannot be read");
    source_ = {file_.get(), std::ftell(file_.get())};
    if (source_.length < 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0)
      throw Failure(path_, "the file cannot be read");

    context_.reset(heif_context_alloc());
    if (!context_) throw Failure(path_, "out of memory");
    Check(heif_context_read_from_reader(context_.get(), &kReader, &source_, nullptr));
    heif_image_handle* handle = nullptr;
    Check(heif_context_get_primary_image_handle(context_.get(), &handle));
    handle_.reset(handle);
    shape_.taken = DateTakenOf(handle);

    // The size after the file's own transformations, which the decoder applies.
    shape_.stored = {heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
    shape_.pixels = shape_.stored;
    NeededStoredSize(shown, shape_.orientation, shape_.stored);
    CheckBudget(shape_.pixels, path_);
    ThrowIfStopped(stop_, path_);

    alpha_ = heif_image_handle_has_alpha_channel(handle) != 0;
    premultiplied_ = alpha_ && heif_image_handle_is_premultiplied_alpha(handle) != 0;
    const std::unique_ptr<heif_decoding_options, OptionsFreer> options(
        heif_decoding_options_alloc());
    if (!options) throw Failure(path_, "out of memory");
    options->convert_hdr_to_8bit = 1;
    heif_image* image = nullptr;
    Check(heif_decode_image(handle, &image, heif_colorspace_RGB,
                            alpha_ ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            options.get()));
    image_.reset(image);
    ThrowIfStopped(stop_, path_);
    plane_ = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride_);
    if (plane_ == nullptr ||
        heif_image_get_width(image, heif_channel_interleaved) != shape_.pixels.width ||
        heif_image_get_height(image, heif_channel_interleaved) != shape_.pixels.height ||
        heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved) != 8)
      throw Failure(path_, "unexpected pixel format");
  }
  HeifReader(const HeifReader&) = delete;
  HeifReader& operator=(const HeifReader&) = delete;

  const PictureShape& Shape() const override { return shape_; }

  void ReadRow(Pixel* row) override {
    ThrowIfStopped(stop_, path_);
    if (next_ >= shape_.pixels.height) throw Failure(path_, "no more rows");
    const std::uint8_t* p = plane_ + static_cast<std::ptrdiff_t>(next_++) * stride_;
    const int width = shape_.pixels.width;
    if (!alpha_) {
      for (int x = 0; x < width; ++x, p += 3)
        row[x] = static_cast<Pixel>(p[0]) << 16 | static_cast<Pixel>(p[1]) << 8 | p[2];
      return;
    }
    for (int x = 0; x < width; ++x, p += 4) {
      const Pixel a = premultiplied_ ? 255 : p[3];
      const auto over = [a](Pixel c) { return (c * a + 127) / 255; };
      row[x] = over(p[0]) << 16 | over(p[1]) << 8 | over(p[2]);
    }
  }

 private:
  void Check(const heif_error& error) const {
    if (error.code == heif_error_Ok) return;
    if (error.code == heif_error_Memory_allocation_error) throw Failure(path_, "out of memory");
    throw Failure(path_, error.message != nullptr ? error.message : "the HEIF data is damaged");
  }

  FilePtr file_;
  std::string path_;
  std::stop_token stop_;
  Source source_;
  std::unique_ptr<heif_context, ContextFreer> context_;
  std::unique_ptr<const heif_image_handle, HandleFreer> handle_;
  std::unique_ptr<const heif_image, ImageFreer> image_;
  const std::uint8_t* plane_ = nullptr;
  int stride_ = 0;
  bool alpha_ = false, premultiplied_ = false;
  PictureShape shape_;
  int next_ = 0;
};

}  // namespace

std::unique_ptr<PictureReader> OpenHeif(FilePtr file, const std::string& path,
                                        const ShownSize& shown, const std::stop_token& stop) {
  return std::make_unique<HeifReader>(std::move(file), path, shown, stop);
}

}  // namespace qm::platform::picture_detail
