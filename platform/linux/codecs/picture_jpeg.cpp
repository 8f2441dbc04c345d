// JPEG pictures through libjpeg: the EXIF orientation from the APP1 segment, and DCT scaling to
// the smallest eighth of the full size that leaves the resampler room (ReductionEighths), so a
// 24-megapixel photograph shown on a common screen never exists at full size in memory; read
// through a PictureReader, it never exists whole at all, only the rows being drawn.
//
// CMYK and YCCK files (from print and stock work) come from libjpeg as CMYK, which is turned into
// RGB here, each channel the product of its ink's and black's complements:
// R = (255 - C)(255 - K) / 255. That is how ink on paper darkens, keeps every shade of the
// shadows (the subtractive R = 255 - min(255, C + K) flattens them to black) and is what
// ImageMagick and other viewers do without a colour profile. A file with Adobe's APP14 marker
// (Photoshop's, and every YCCK file) stores the inks inverted, 255 meaning none.
//
// libjpeg reports errors through error_exit, which must not return; ours longjmps back to the
// setjmp of one of the three small functions below. They hold no object with a destructor, so
// the jump skips no cleanup; the decoder belongs to a JpegReader, outside the jump.
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <span>
#include <utility>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/linux/codecs/picture_formats.h"

namespace qm::platform::picture_detail {

namespace {

// libjpeg's own working memory (the whole coefficient buffer of a progressive file): a header
// that claims more fails cleanly instead of taking the machine's memory.
constexpr long kMaxDecoderMemory = 192l << 20;

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so that libjpeg's pointer to it is a pointer to us
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ExitWithError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// A file that ends early would show a grey band where the rest should be (often one still being
// copied into the folder): refused. Other damage warnings leave a picture that looks right and
// are common in cameras' files; they, metadata warnings and trace messages are ignored.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) ExitWithError(cinfo);
}

bool ReadHeader(jpeg_decompress_struct* cinfo, ErrorManager* err, std::FILE* file) {
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_stdio_src(cinfo, file);
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(cinfo, TRUE);
  return true;
}

bool StartDecompress(jpeg_decompress_struct* cinfo, ErrorManager* err, unsigned eighths,
                     bool cmyk) {
  if (setjmp(err->jump)) return false;
  cinfo->scale_num = eighths;
  cinfo->scale_denom = 8;
  // Bytes B, G, R, X: a little-endian 0xXXRRGGBB; or C, M, Y, K (YCCK converted by libjpeg).
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_start_decompress(cinfo);
  return true;
}

// Reads the next scanline into `row`, and ends the decode after the last one. False on an error.
bool ReadScanline(jpeg_decompress_struct* cinfo, ErrorManager* err, Pixel* row) {
  if (setjmp(err->jump)) return false;
  JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
  if (jpeg_read_scanlines(cinfo, rows, 1) != 1) {
    // Only a suspending data source returns no line, and ours never suspends.
    std::snprintf(err->message, sizeof err->message, "no scanline could be read");
    return false;
  }
  if (cinfo->output_scanline == cinfo->output_height) jpeg_finish_decompress(cinfo);
  return true;
}

Orientation OrientationOf(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker != JPEG_APP0 + 1) continue;
    const Orientation o = ExifOrientation(
        std::as_bytes(std::span<const JOCTET>(m->data, static_cast<std::size_t>(m->data_length))));
    if (o != Orientation::Upright) return o;
  }
  return Orientation::Upright;
}

// A row of C, M, Y, K bytes, in place, to 0x00RRGGBB; `inverted` when 255 means no ink.
void CmykToRgb(Pixel* row, int width, bool inverted) {
  const Pixel flip = inverted ? 0u : 0xFFFFFFFFu;
  for (int x = 0; x < width; ++x) {
    const Pixel v = row[x] ^ flip;  // bytes (255 - C), (255 - M), (255 - Y), (255 - K)
    const Pixel k = v >> 24;
    const auto times = [k](Pixel c) { return (c * k + 127) / 255; };
    row[x] = times(v & 0xFF) << 16 | times((v >> 8) & 0xFF) << 8 | times((v >> 16) & 0xFF);
  }
}

std::optional<CalendarDate> DateTakenOf(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker != JPEG_APP0 + 1) continue;
    const std::optional<CalendarDate> taken = ExifDateTaken(
        std::as_bytes(std::span<const JOCTET>(m->data, static_cast<std::size_t>(m->data_length))));
    if (taken) return taken;
  }
  return std::nullopt;
}

// libjpeg's decoder and its error manager. Destroying a decoder that was never created (all
// zero) does nothing, so it is destroyed however far the set-up came.
struct Decoder {
  Decoder() = default;
  ~Decoder() { jpeg_destroy_decompress(&cinfo); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ErrorManager err{};
  jpeg_decompress_struct cinfo{};
};

// The decoder of one file, open from its header to its end. It stays where it was made: libjpeg
// keeps pointers into it.
class JpegReader final : public PictureReader {
 public:
  // Reads the header, chooses the reduction and starts the decode; throws PictureError.
  JpegReader(std::FILE* file, FilePtr owned, const std::string& path, const ShownSize& shown,
             const std::stop_token& stop)
      : owned_(std::move(owned)), path_(path), stop_(stop) {
    cinfo_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = ExitWithError;
    err_.pub.emit_message = OnMessage;
    if (!ReadHeader(&cinfo_, &err_, file)) Fail();
    shape_.orientation = OrientationOf(cinfo_);
    shape_.taken = DateTakenOf(cinfo_);
    shape_.stored = {static_cast<int>(cinfo_.image_width), static_cast<int>(cinfo_.image_height)};
    const PictureSize need = NeededStoredSize(shown, shape_.orientation, shape_.stored);
    const unsigned eighths = ReductionEighths(shape_.stored, need);
    CheckStreamedBudget(ReducedSize(shape_.stored, eighths), path_);
    ThrowIfStopped(stop_, path_);
    cmyk_ = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
    inverted_ = cmyk_ && cinfo_.saw_Adobe_marker;
    if (!StartDecompress(&cinfo_, &err_, eighths, cmyk_)) Fail();
    shape_.pixels = {static_cast<int>(cinfo_.output_width), static_cast<int>(cinfo_.output_height)};
    CheckStreamedBudget(shape_.pixels, path_);
    if (cinfo_.output_components != 4) throw Failure(path_, "unexpected pixel format");
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  const PictureShape& Shape() const override { return shape_; }

  void ReadRow(Pixel* row) override {
    ThrowIfStopped(stop_, path_);
    if (cinfo_.output_scanline >= cinfo_.output_height) throw Failure(path_, "no more rows");
    if (!ReadScanline(&cinfo_, &err_, row)) Fail();
    if (cmyk_) {
      CmykToRgb(row, shape_.pixels.width, inverted_);
      return;
    }
    // libjpeg fills the fourth byte; our pixels keep it zero. (The width read once: the row
    // might alias the shape as far as the compiler knows, which would keep the loop scalar.)
    const int width = shape_.pixels.width;
    for (int x = 0; x < width; ++x) row[x] &= 0x00FFFFFFu;
  }

 private:
  [[noreturn]] void Fail() { throw Failure(path_, err_.message); }

  FilePtr owned_;  // the file, when the reader owns it; closed after the decoder is gone
  std::string path_;
  std::stop_token stop_;
  Decoder decoder_;
  ErrorManager& err_ = decoder_.err;
  jpeg_decompress_struct& cinfo_ = decoder_.cinfo;
  PictureShape shape_;
  bool cmyk_ = false;      // the rows come as C, M, Y, K
  bool inverted_ = false;  // and 255 means no ink
};

}  // namespace

std::unique_ptr<PictureReader> OpenJpeg(FilePtr file, const std::string& path,
                                        const ShownSize& shown, const std::stop_token& stop) {
  std::FILE* f = file.get();
  return std::make_unique<JpegReader>(f, std::move(file), path, shown, stop);
}

}  // namespace qm::platform::picture_detail
