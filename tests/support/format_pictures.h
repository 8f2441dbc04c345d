// Test files of the formats beyond the plain ones of test_pictures.h, made where they are used.
// Portable: files built byte by byte (a chunk spliced into a PNG, a WebP turned into the extended
// layout, the headers of GIF, TIFF and HEIF files). Linux only, with the libraries' encoders:
// CMYK and YCCK JPEGs, PNGs of every kind written row by row, HEIF and AVIF files.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/surface.h"

#ifndef _WIN32
#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#endif

namespace qm::test {

// A file that the build made on the build machine (QM_FIXTURE_DIR), as the test program names
// it: under Wine the build machine's root is drive Z.
inline std::string FixturePath(const std::string& buildPath) {
#ifdef _WIN32
  return "Z:" + buildPath;
#else
  return buildPath;
#endif
}

// ---- bytes ----

inline std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char ch : bytes) {
    crc ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
inline std::string Be16(std::uint32_t v) {
  return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline std::string Le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}
inline std::string Le16(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

// A PNG chunk: length, type, data, CRC over type and data.
inline std::string PngChunk(const std::string& type, const std::string& data) {
  return Be32(static_cast<std::uint32_t>(data.size())) + type + data + Be32(Crc32(type + data));
}

// `png` with a chunk put in right after IHDR (or, with afterPixels, before IEND).
inline std::string PngWithChunk(const std::string& png, const std::string& type,
                                const std::string& data, bool afterPixels = false) {
  const std::size_t at = afterPixels ? png.size() - 12 : 8 + 25;
  return png.substr(0, at) + PngChunk(type, data) + png.substr(at);
}

// A simple WebP file (RIFF, WEBP, one VP8 or VP8L chunk) in the extended layout: a VP8X chunk
// first (canvas width x height, the EXIF flag set), the picture's chunk, then an EXIF chunk.
inline std::string WebpWithExif(const std::string& simple, int width, int height,
                                const std::string& exif) {
  std::string vp8x = "VP8X" + Le32(10);
  vp8x += static_cast<char>(0x08);  // EXIF present
  vp8x += std::string(3, '\0');
  vp8x += Le32(static_cast<std::uint32_t>(width - 1)).substr(0, 3);
  vp8x += Le32(static_cast<std::uint32_t>(height - 1)).substr(0, 3);
  std::string chunk = "EXIF" + Le32(static_cast<std::uint32_t>(exif.size())) + exif;
  if (exif.size() % 2 == 1) chunk += '\0';
  const std::string body = "WEBP" + vp8x + simple.substr(12) + chunk;
  return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

// An ISO base media box, and a full box (version and flags first).
inline std::string IsoBox(const std::string& type, const std::string& body) {
  return Be32(static_cast<std::uint32_t>(8 + body.size())) + type + body;
}
inline std::string IsoFullBox(const std::string& type, int version, const std::string& body) {
  return IsoBox(type, std::string(1, static_cast<char>(version)) + std::string(3, '\0') + body);
}

// The boxes of a HEIF file's header for its primary item 1 (no pixel data): an 'ispe' of
// width x height, then `properties` (whole boxes such as irot, imir), associated in the order
// given; `brand` is the major brand.
inline std::string HeifHeader(std::uint32_t width, std::uint32_t height,
                              const std::vector<std::string>& properties = {},
                              const std::string& brand = "heic") {
  std::string ipco = IsoFullBox("ispe", 0, Be32(width) + Be32(height));
  for (const std::string& p : properties) ipco += p;
  std::string entry = Be16(1);  // item 1
  entry += static_cast<char>(1 + properties.size());
  for (std::size_t i = 0; i <= properties.size(); ++i) entry += static_cast<char>(i + 1);
  const std::string ipma = IsoFullBox("ipma", 0, Be32(1) + entry);
  const std::string meta =
      IsoFullBox("meta", 0,
                 IsoFullBox("hdlr", 0, std::string(4, '\0') + "pict" + std::string(13, '\0')) +
                     IsoFullBox("pitm", 0, Be16(1)) + IsoBox("iprp", IsoBox("ipco", ipco) + ipma));
  return IsoBox("ftyp", brand + Be32(0) + "mif1" + brand) + meta;
}
inline std::string HeifRotation(int anticlockwiseQuarters) {
  return IsoBox("irot", std::string(1, static_cast<char>(anticlockwiseQuarters)));
}
inline std::string HeifMirror(int axis) {
  return IsoBox("imir", std::string(1, static_cast<char>(axis)));
}

// A GIF header: the screen, a global colour table of two, a graphic control extension, and the
// first frame's descriptor (the frame's data left out).
inline std::string GifHeader(int screenW, int screenH, int frameW, int frameH) {
  std::string s = "GIF89a" + Le16(static_cast<std::uint32_t>(screenW)) +
                  Le16(static_cast<std::uint32_t>(screenH));
  s += static_cast<char>(0x80);  // a global table of 2 entries
  s += std::string(2, '\0');
  s += std::string(6, '\x7F');
  s += std::string("\x21\xF9\x04\x00\x00\x00\x00\x00", 8);
  s += '\x2C';
  s += Le16(0) + Le16(0) + Le16(static_cast<std::uint32_t>(frameW)) +
       Le16(static_cast<std::uint32_t>(frameH));
  s += '\0';
  return s;
}

// A TIFF header whose first directory names the width and the height (SHORT or LONG).
inline std::string TiffHeader(std::uint32_t width, std::uint32_t height, bool bigEndian,
                              bool longs) {
  const auto u16 = [&](std::uint32_t v) { return bigEndian ? Be16(v) : Le16(v); };
  const auto u32 = [&](std::uint32_t v) { return bigEndian ? Be32(v) : Le32(v); };
  std::string s = bigEndian ? "MM" : "II";
  s += u16(42) + u32(8) + u16(3);
  s += u16(254) + u16(4) + u32(1) + u32(0);  // NewSubfileType first
  for (auto [tag, value] : {std::pair{256u, width}, std::pair{257u, height}}) {
    s += u16(tag) + u16(longs ? 4 : 3) + u32(1);
    s += longs ? u32(value) : u16(value) + u16(0);
  }
  return s + u32(0);
}

// A PNG of width x height grey pixels, all black, that is a few megabytes however large it
// claims to be: its IDAT holds one deflate block of fixed codes, a literal 0 and then matches of
// 258 bytes at distance 1 (13 bits each), up to the last row.
inline std::string BlackPng(std::uint32_t width, std::uint32_t height) {
  std::string data("\x78\x01", 2);  // zlib: deflate, 32 KB window
  std::uint64_t bits = 0;
  int count = 0;
  const auto put = [&](std::uint32_t value, int n) {  // the low n bits of value, first bit first
    bits |= static_cast<std::uint64_t>(value) << count;
    count += n;
    while (count >= 8) {
      data += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  const auto code = [&](std::uint32_t value, int n) {  // a Huffman code: its top bit first
    std::uint32_t reversed = 0;
    for (int i = 0; i < n; ++i) reversed |= ((value >> i) & 1u) << (n - 1 - i);
    put(reversed, n);
  };
  put(1, 1);  // the last block
  put(1, 2);  // of fixed codes
  const std::uint64_t total =
      static_cast<std::uint64_t>(width + 1) * height;  // a filter byte a row
  std::uint64_t left = total;
  code(0x30, 8);  // the literal 0
  --left;
  for (; left >= 258; left -= 258) {
    code(0xC5, 8);  // length 258 (code 285, no extra bits)
    code(0, 5);     // distance 1 (code 0)
  }
  for (; left > 0; --left) code(0x30, 8);
  code(0, 7);  // the end of the block
  if (count > 0) put(0, 8 - count);
  data += Be32(static_cast<std::uint32_t>(total % 65521) << 16 | 1);  // Adler-32 of zeros
  const std::string header = Be32(width) + Be32(height) + std::string("\x08\x00\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", data) +
         PngChunk("IEND", "");
}

// ---- encoders (Linux; on Windows they throw, as the system has none of these) ----

// How a four-channel JPEG stores its inks.
enum class CmykKind {
  AdobeCmyk,  // Adobe's APP14 marker, inks inverted (255: none), as Photoshop writes them
  AdobeYcck,  // the same turned into YCCK (the marker's transform 2)
  PlainCmyk,  // no marker, inks as they are (255: full)
};

// The colour types of PNG, as the format numbers them.
inline constexpr int kPngGrey = 0, kPngRgb = 2, kPngPalette = 3, kPngGreyAlpha = 4, kPngRgba = 6;

// The kinds of PNG that WritePngKind makes.
struct PngKind {
  int colourType = kPngRgba;
  int bitDepth = 8;
  bool interlaced = false;
  int compression = 6;  // zlib's level
};

#ifndef _WIN32

// Writes a JPEG of the inks ink(x, y) = C << 24 | M << 16 | Y << 8 | K (255: full ink).
inline void WriteCmykJpeg(const std::string& path, int width, int height,
                          const std::function<std::uint32_t(int, int)>& ink, CmykKind kind,
                          int quality = 95) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, kind == CmykKind::AdobeYcck ? JCS_YCCK : JCS_CMYK);
  c.write_Adobe_marker = kind != CmykKind::PlainCmyk;
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  const bool inverted = kind != CmykKind::PlainCmyk;
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 4u);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = ink(x, y);
      for (int i = 0; i < 4; ++i) {
        const auto amount = static_cast<JSAMPLE>((v >> (24 - 8 * i)) & 0xFF);
        row[static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(i)] =
            inverted ? static_cast<JSAMPLE>(255 - amount) : amount;
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

// Writes a PNG row by row (so that a large one needs no picture in memory) whose pixel (x, y) is
// argb(x, y) = 0xAARRGGBB, taken as the kind holds it: grey from the green byte, 16 bits by
// repeating each byte, a palette of the colours in `palette` (argb then gives the index in its
// low byte; the palette's alpha goes into a tRNS chunk).
inline void WritePngKind(const std::string& path, int width, int height,
                         const std::function<std::uint32_t(int, int)>& argb, PngKind kind,
                         const std::vector<std::uint32_t>& palette = {}) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("cannot write " + path);
  }
  png_init_io(png, f);
  png_set_compression_level(png, kind.compression);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               kind.bitDepth, kind.colourType,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  std::vector<png_byte> alphas;
  for (std::uint32_t c : palette) {
    colours.push_back(
        {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    alphas.push_back(static_cast<png_byte>(c >> 24));
  }
  if (!colours.empty()) {
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  }
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  const bool grey = (kind.colourType & 2) == 0;
  const bool alpha = (kind.colourType & 4) != 0;
  const bool indexed = kind.colourType == kPngPalette;
  const int channels = indexed || grey ? (alpha ? 2 : 1) : (alpha ? 4 : 3);
  const int bytesPerSample = kind.bitDepth == 16 ? 2 : 1;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) *
                            static_cast<std::size_t>(bytesPerSample));
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < width; ++x) {
        const std::uint32_t v = argb(x, y);
        std::uint32_t samples[4] = {};
        std::size_t count = 0;
        if (indexed) {
          samples[count++] = v & 0xFF;
        } else if (grey) {
          samples[count++] = (v >> 8) & 0xFF;
        } else {
          samples[count++] = (v >> 16) & 0xFF;
          samples[count++] = (v >> 8) & 0xFF;
          samples[count++] = v & 0xFF;
        }
        if (alpha) samples[count++] = v >> 24;
        for (std::size_t i = 0; i < count; ++i) {
          const std::size_t sample = static_cast<std::size_t>(x) * count + i;
          if (kind.bitDepth == 16) {
            row[sample * 2] = static_cast<png_byte>(samples[i]);
            row[sample * 2 + 1] = static_cast<png_byte>(samples[i]);
          } else if (kind.bitDepth == 8) {
            row[sample] = static_cast<png_byte>(samples[i]);
          } else {
            // Packed from the high bits of each byte, the value's top bits kept.
            const int per = 8 / kind.bitDepth;
            const auto value =
                static_cast<png_byte>(indexed ? samples[i] : samples[i] >> (8 - kind.bitDepth));
            const int shift = 8 - kind.bitDepth * (1 + static_cast<int>(sample) % per);
            row[sample / static_cast<std::size_t>(per)] |= static_cast<png_byte>(value << shift);
          }
        }
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Writes a HEIF (HEVC) or AVIF (AV1, chroma 4:2:2: Debian 12's libaom aborts on its default)
// file of `stored` pixels, carrying `orientation` as its own turn and mirror properties (so that
// it decodes as StoredFor's upright picture) and, when `exif` is not empty, that EXIF block.
// `alpha(x, y)` gives an alpha plane when set.
inline void WriteHeif(const std::string& path, const platform::Surface& stored, int orientation,
                      const std::string& exif, bool avif,
                      const std::function<std::uint8_t(int, int)>& alpha = {}, int quality = 90) {
  const auto check = [&](heif_error e) {
    if (e.code != heif_error_Ok)
      throw std::runtime_error("cannot write " + path + ": " + e.message);
  };
  const int w = stored.Width(), h = stored.Height();
  heif_image* image = nullptr;
  check(heif_image_create(w, h, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          &image));
  std::unique_ptr<heif_image, void (*)(const heif_image*)> imageGuard(image, heif_image_release);
  check(heif_image_add_plane(image, heif_channel_interleaved, w, h, 8));
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const int bytes = alpha ? 4 : 3;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = plane + static_cast<std::ptrdiff_t>(y) * stride + x * bytes;
      const platform::Pixel v = stored.At(x, y);
      p[0] = static_cast<std::uint8_t>(v >> 16);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      p[2] = static_cast<std::uint8_t>(v);
      if (alpha) p[3] = alpha(x, y);
    }
  std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                 heif_context_free);
  heif_encoder* encoder = nullptr;
  check(heif_context_get_encoder_for_format(
      context.get(), avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder));
  std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoderGuard(encoder,
                                                                      heif_encoder_release);
  check(heif_encoder_set_lossy_quality(encoder, quality));
  if (avif) check(heif_encoder_set_parameter(encoder, "chroma", "422"));
  std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
      heif_encoding_options_alloc(), heif_encoding_options_free);
  options->image_orientation = static_cast<heif_orientation>(orientation);
  heif_image_handle* handle = nullptr;
  check(heif_context_encode_image(context.get(), image, encoder, options.get(), &handle));
  std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handleGuard(
      handle, heif_image_handle_release);
  if (!exif.empty())
    check(heif_context_add_exif_metadata(context.get(), handle, exif.data(),
                                         static_cast<int>(exif.size())));
  check(heif_context_write_to_file(context.get(), path.c_str()));
}

#else

inline void WriteCmykJpeg(const std::string& path, int, int,
                          const std::function<std::uint32_t(int, int)>&, CmykKind, int = 95) {
  throw std::runtime_error("no CMYK JPEG encoder on Windows: " + path);
}
inline void WritePngKind(const std::string& path, int, int,
                         const std::function<std::uint32_t(int, int)>&, PngKind,
                         const std::vector<std::uint32_t>& = {}) {
  throw std::runtime_error("no PNG encoder of every kind on Windows: " + path);
}
inline void WriteHeif(const std::string& path, const platform::Surface&, int, const std::string&,
                      bool, const std::function<std::uint8_t(int, int)>& = {}, int = 90) {
  throw std::runtime_error("no HEIF encoder on Windows: " + path);
}

#endif

}  // namespace qm::test
