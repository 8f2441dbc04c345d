// PNG pictures through libpng, read one row at a time: a PNG that is not interlaced never exists
// whole in memory, only the row being drawn, whatever its size. An interlaced one spreads every
// row over seven passes, so it is decoded whole first and held to the budget of pixels held whole.
//
// libpng turns every kind (palette, grey, with or without alpha, 1 to 16 bits) into 8-bit blue,
// green, red and alpha; a file that says its gamma (gAMA, or sRGB) is brought to the screen's
// sRGB, one that says nothing is taken as sRGB already, as the format means it. Transparency is
// laid on black; the EXIF orientation comes from an eXIf chunk before the pixels.
//
// libpng reports errors by longjmp, as libjpeg does: the jumps land in the three small functions
// below, which hold no object with a destructor; the decoder belongs to a PngReader, outside.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>

#include "platform/linux/codecs/picture_formats.h"

namespace qm::platform::picture_detail {

namespace {

struct ErrorState {
  char message[200] = {};
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings (a damaged ancillary chunk, a known incorrect colour profile) leave a picture that
// looks right; they are not printed.
void OnWarning(png_structp, png_const_charp) {}

// The facts of the header, after the transformations to 8-bit BGRA are set.
struct Header {
  png_uint_32 width = 0, height = 0;
  bool interlaced = false;
  int passes = 1;
  Orientation orientation = Orientation::Upright;
  std::optional<CalendarDate> taken;
};

bool ReadHeader(png_structp png, png_infop info, std::FILE* file, Header* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &header->width, &header->height, &depth, &colour, &interlace, nullptr,
               nullptr);
  header->interlaced = interlace != PNG_INTERLACE_NONE;
  png_bytep exif = nullptr;
  png_uint_32 exifLength = 0;
  if (png_get_eXIf_1(png, info, &exifLength, &exif) != 0 && exif != nullptr) {
    const auto block =
        std::as_bytes(std::span<const png_byte>(exif, static_cast<std::size_t>(exifLength)));
    header->orientation = TiffOrientation(block);
    header->taken = TiffDateTaken(block);
  }

  png_set_expand(png);    // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(png);  // 16 bits to 8, rounded
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // opaque where the file has no alpha
  // Output in sRGB, alpha as stored (not premultiplied); a file without gamma taken as sRGB.
  png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  header->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadPngRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

// libpng's read and info structures; destroyed however far the set-up came.
struct Decoder {
  Decoder() = default;
  ~Decoder() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ErrorState error;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

// 0xAARRGGBB to 0x00RRGGBB on black.
void OnBlack(Pixel* row, int width) {
  for (int x = 0; x < width; ++x) {
    const Pixel v = row[x];
    const Pixel a = v >> 24;
    if (a == 0xFF) {
      row[x] = v & 0x00FFFFFFu;
      continue;
    }
    const auto over = [a](Pixel c) { return (c * a + 127) / 255; };
    row[x] = (over((v >> 16) & 0xFF) << 16) | (over((v >> 8) & 0xFF) << 8) | over(v & 0xFF);
  }
}

// The decoder of one file, open from its header to its last row. It stays where it was made:
// libpng keeps a pointer to its error state.
class PngReader final : public PictureReader {
 public:
  // Reads the header and, for an interlaced file, the whole picture; throws PictureError.
  PngReader(std::FILE* file, FilePtr owned, const std::string& path, const ShownSize& shown,
            const std::stop_token& stop)
      : owned_(std::move(owned)), path_(path), stop_(stop) {
    decoder_.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoder_.error, OnError, OnWarning);
    if (decoder_.png != nullptr) decoder_.info = png_create_info_struct(decoder_.png);
    if (decoder_.info == nullptr) throw Failure(path_, "out of memory");
    Header header;
    if (!ReadHeader(decoder_.png, decoder_.info, file, &header)) Fail();
    if (header.width > 0xFFFFu || header.height > 0xFFFFu)
      throw Failure(path_, "the picture is too large");
    shape_.orientation = header.orientation;
    shape_.taken = header.taken;
    shape_.stored = {static_cast<int>(header.width), static_cast<int>(header.height)};
    shape_.pixels = shape_.stored;  // PNG has no reduced decode
    NeededStoredSize(shown, shape_.orientation, shape_.stored);
    if (header.interlaced) {
      CheckBudget(shape_.pixels, path_);
    } else {
      CheckStreamedBudget(shape_.pixels, path_);
    }
    if (png_get_rowbytes(decoder_.png, decoder_.info) != std::size_t{header.width} * 4)
      throw Failure(path_, "unexpected pixel format");
    ThrowIfStopped(stop_, path_);
    if (header.interlaced) ReadPasses(header.passes);
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  const PictureShape& Shape() const override { return shape_; }

  void ReadRow(Pixel* row) override {
    ThrowIfStopped(stop_, path_);
    if (next_ >= shape_.pixels.height) throw Failure(path_, "no more rows");
    const int width = shape_.pixels.width;
    if (whole_.IsEmpty()) {
      if (!ReadPngRow(decoder_.png, reinterpret_cast<png_bytep>(row))) Fail();
      OnBlack(row, width);
    } else {
      const Pixel* from = whole_.Row(next_);
      std::copy(from, from + width, row);
    }
    ++next_;
  }

 private:
  [[noreturn]] void Fail() { throw Failure(path_, decoder_.error.message); }

  // Every pass of an interlaced file into whole_, each row laid on black once it is complete.
  void ReadPasses(int passes) {
    try {
      whole_.Resize(shape_.pixels.width, shape_.pixels.height);
    } catch (const std::bad_alloc&) {
      throw Failure(path_, "out of memory");
    }
    for (int pass = 0; pass < passes; ++pass)
      for (int y = 0; y < shape_.pixels.height; ++y) {
        ThrowIfStopped(stop_, path_);
        if (!ReadPngRow(decoder_.png, reinterpret_cast<png_bytep>(whole_.Row(y)))) Fail();
      }
    for (int y = 0; y < shape_.pixels.height; ++y) OnBlack(whole_.Row(y), shape_.pixels.width);
  }

  FilePtr owned_;  // the file, when the reader owns it; closed after the decoder is gone
  std::string path_;
  std::stop_token stop_;
  Decoder decoder_;
  PictureShape shape_;
  Surface whole_;  // an interlaced file's pixels; empty for one read row by row
  int next_ = 0;
};

}  // namespace

std::unique_ptr<PictureReader> OpenPng(FilePtr file, const std::string& path,
                                       const ShownSize& shown, const std::stop_token& stop) {
  std::FILE* f = file.get();
  return std::make_unique<PngReader>(f, std::move(file), path, shown, stop);
}

}  // namespace qm::platform::picture_detail
