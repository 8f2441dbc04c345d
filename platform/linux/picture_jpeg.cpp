// JPEG pictures through libjpeg: the EXIF orientation from the APP1 segment, and DCT scaling to
// the smallest eighth of the full size that still covers the size the picture is shown at, so a
// 24-megapixel photograph never exists at full size in memory.
//
// libjpeg reports errors through error_exit, which must not return; ours longjmps back to the
// setjmp of one of the three small functions below. They hold no object with a destructor, so
// the jump skips no cleanup; the decoder and the pixels are owned by DecodeJpeg, outside the jump.
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <span>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/linux/picture_formats.h"

namespace qm::platform::picture_detail {

namespace {

// libjpeg's own working memory (the whole coefficient buffer of a progressive file): a header
// that claims more fails cleanly instead of taking the machine's memory.
constexpr long kMaxDecoderMemory = 192l << 20;
constexpr JDIMENSION kRowsPerRead = 16;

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

bool StartDecompress(jpeg_decompress_struct* cinfo, ErrorManager* err, unsigned eighths) {
  if (setjmp(err->jump)) return false;
  cinfo->scale_num = eighths;
  cinfo->scale_denom = 8;
  cinfo->out_color_space = JCS_EXT_BGRX;  // bytes B, G, R, X: a little-endian 0xXXRRGGBB
  jpeg_start_decompress(cinfo);
  return true;
}

enum class ReadResult { Done, Failed, Stopped };

ReadResult ReadScanlines(jpeg_decompress_struct* cinfo, ErrorManager* err, Pixel* pixels,
                         const std::stop_token* stop) {
  if (setjmp(err->jump)) return ReadResult::Failed;
  const std::size_t width = cinfo->output_width;
  while (cinfo->output_scanline < cinfo->output_height) {
    if (stop->stop_requested()) return ReadResult::Stopped;
    const JDIMENSION first = cinfo->output_scanline;
    const JDIMENSION left = cinfo->output_height - first;
    const JDIMENSION count = left < kRowsPerRead ? left : kRowsPerRead;
    JSAMPROW rows[kRowsPerRead];
    for (JDIMENSION i = 0; i < count; ++i)
      rows[i] = reinterpret_cast<JSAMPROW>(pixels + (std::size_t{first} + i) * width);
    const JDIMENSION got = jpeg_read_scanlines(cinfo, rows, count);
    // libjpeg fills the fourth byte; our pixels keep it zero.
    Pixel* p = pixels + std::size_t{first} * width;
    for (std::size_t i = 0, n = got * width; i < n; ++i) p[i] &= 0x00FFFFFFu;
  }
  jpeg_finish_decompress(cinfo);
  return ReadResult::Done;
}

struct DecoderDestroyer {
  void operator()(jpeg_decompress_struct* d) const { jpeg_destroy_decompress(d); }
};

Orientation OrientationOf(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker != JPEG_APP0 + 1) continue;
    const Orientation o = ExifOrientation(
        std::as_bytes(std::span<const JOCTET>(m->data, static_cast<std::size_t>(m->data_length))));
    if (o != Orientation::Upright) return o;
  }
  return Orientation::Upright;
}

// libjpeg's own rounding of a scaled dimension.
long long Scaled(long long full, unsigned eighths) {
  return (full * eighths + 7) / 8;
}

// The smallest eighth of the full size that covers `need` on both axes.
unsigned ChooseEighths(PictureSize full, PictureSize need) {
  for (unsigned m = 1; m < 8; ++m)
    if (Scaled(full.width, m) >= need.width && Scaled(full.height, m) >= need.height) return m;
  return 8;
}

}  // namespace

Picture DecodeJpeg(std::FILE* file, const std::string& path, const ShownSize& shown,
                   const std::stop_token& stop) {
  ErrorManager err{};
  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ExitWithError;
  err.pub.emit_message = OnMessage;
  // Destroying a decoder that was never created (all zero) does nothing.
  std::unique_ptr<jpeg_decompress_struct, DecoderDestroyer> decoder(&cinfo);

  if (!ReadHeader(&cinfo, &err, file)) throw Failure(path, err.message);
  Picture picture;
  picture.orientation = OrientationOf(cinfo);
  picture.stored = {static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)};
  const PictureSize need = NeededStoredSize(shown, picture.orientation, picture.stored);
  const unsigned eighths = ChooseEighths(picture.stored, need);
  CheckBudget({static_cast<int>(Scaled(picture.stored.width, eighths)),
               static_cast<int>(Scaled(picture.stored.height, eighths))},
              path);
  ThrowIfStopped(stop, path);

  if (!StartDecompress(&cinfo, &err, eighths)) throw Failure(path, err.message);
  const PictureSize out{static_cast<int>(cinfo.output_width),
                        static_cast<int>(cinfo.output_height)};
  CheckBudget(out, path);
  if (cinfo.output_components != 4) throw Failure(path, "unexpected pixel format");
  try {
    picture.pixels.Resize(out.width, out.height);
  } catch (const std::bad_alloc&) {
    throw Failure(path, "out of memory");
  }
  switch (ReadScanlines(&cinfo, &err, picture.pixels.Data(), &stop)) {
    case ReadResult::Done:
      return picture;
    case ReadResult::Stopped:
      throw Failure(path, "stopped");
    case ReadResult::Failed:
      break;
  }
  throw Failure(path, err.message);
}

}  // namespace qm::platform::picture_detail
