// JPEG decoding through libjpeg's own API.
//
// libjpeg reports errors by calling error_exit, which must not return; ours longjmps back to the
// setjmp in one of the two small functions below. Those functions hold no object with a
// destructor, so the jump skips no cleanup; the file, the decoder and the pixels are owned by
// DecodeJpegFile, outside the jump, and released on every path.
#include "platform/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace qm::platform {

namespace {

// Far beyond any photograph of the show; a corrupt header that claims more must not make us
// allocate gigabytes.
constexpr unsigned long long kMaxPixels = 1ull << 27;

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so that libjpeg's pointer to it is a pointer to us
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

ErrorManager& ManagerOf(j_common_ptr cinfo) {
  return *reinterpret_cast<ErrorManager*>(cinfo->err);
}

[[noreturn]] void ExitWithError(j_common_ptr cinfo) {
  ErrorManager& err = ManagerOf(cinfo);
  (*cinfo->err->format_message)(cinfo, err.message);
  std::longjmp(err.jump, 1);
}

// A warning about the data itself (a truncated file, a damaged segment) means the picture would
// come out partly wrong or grey: we refuse it like a file that does not decode at all. Warnings
// about metadata and trace messages are ignored.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  switch (cinfo->err->msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
      return;
    default:
      ExitWithError(cinfo);
  }
}

// Creates the decoder, reads the header and starts decompression into 32-bit pixels. False on
// any error, with the text in err.message.
bool StartDecoder(jpeg_decompress_struct* cinfo, ErrorManager* err, std::FILE* file) {
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_stdio_src(cinfo, file);
  jpeg_read_header(cinfo, TRUE);
  cinfo->out_color_space = JCS_EXT_BGRX;  // bytes B, G, R, X: a little-endian 0xXXRRGGBB
  jpeg_start_decompress(cinfo);
  return true;
}

// Reads every scanline into `pixels` (output_width pixels a row, rows back to back).
bool ReadScanlines(jpeg_decompress_struct* cinfo, ErrorManager* err, Pixel* pixels) {
  if (setjmp(err->jump)) return false;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        pixels + static_cast<std::size_t>(cinfo->output_scanline) * cinfo->output_width);
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct DecoderDestroyer {
  void operator()(jpeg_decompress_struct* d) const { jpeg_destroy_decompress(d); }
};

}  // namespace

void DecodeJpegFile(const std::string& path, Surface& out) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw JpegError("cannot open the picture file \"" + path + "\"");

  ErrorManager err{};
  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ExitWithError;
  err.pub.emit_message = OnMessage;
  // Destroying a decoder that was never created (all zero) does nothing.
  std::unique_ptr<jpeg_decompress_struct, DecoderDestroyer> decoder(&cinfo);

  const auto fail = [&](const char* what) {
    return JpegError("cannot decode the picture file \"" + path + "\": " + what);
  };
  if (!StartDecoder(&cinfo, &err, file.get())) throw fail(err.message);

  const unsigned long long pixels =
      static_cast<unsigned long long>(cinfo.output_width) * cinfo.output_height;
  if (cinfo.output_components != 4 || pixels == 0) throw fail("unexpected pixel format");
  if (pixels > kMaxPixels) throw fail("the picture is too large");

  Surface decoded;
  try {
    decoded.Resize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
  } catch (const std::bad_alloc&) {
    throw fail("out of memory");
  }
  if (!ReadScanlines(&cinfo, &err, decoded.Data())) throw fail(err.message);

  // libjpeg fills the fourth byte; our pixels keep it zero.
  Pixel* p = decoded.Data();
  for (std::size_t i = 0, n = static_cast<std::size_t>(pixels); i < n; ++i) p[i] &= 0x00FFFFFFu;
  out = std::move(decoded);
}

}  // namespace qm::platform
