// Pictures for tests, generated where they are used: JPEG with an EXIF orientation, PNG with
// transparency, WebP and BMP, and an upright reference turned into the pixels a camera would
// store for each orientation. The encoders are libjpeg, libpng and libwebp on Linux, the imaging
// component on Windows (tests/support/windows/wic_pictures.h, which has no WebP).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/exif.h"
#include "platform/surface.h"

#ifdef _WIN32
#include "tests/support/windows/wic_pictures.h"
#else
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

namespace qm::test {

// Writes `pixels` as a JPEG (baseline or progressive), with an APP1 segment when `app1` is not
// empty.
inline void WriteJpegSurface(const std::string& path, const platform::Surface& pixels,
                             const std::string& app1 = {}, int quality = 95,
                             bool progressive = false) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(pixels.Width());
  c.image_height = static_cast<JDIMENSION>(pixels.Height());
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  if (!app1.empty())
    jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.data()),
                      static_cast<unsigned>(app1.size()));
  std::vector<JSAMPLE> row(static_cast<std::size_t>(pixels.Width()) * 3u);
  for (int y = 0; y < pixels.Height(); ++y) {
    for (int x = 0; x < pixels.Width(); ++x) {
      const platform::Pixel p = pixels.At(x, y);
      const std::size_t i = static_cast<std::size_t>(x) * 3;
      row[i] = static_cast<JSAMPLE>((p >> 16) & 0xFF);
      row[i + 1] = static_cast<JSAMPLE>((p >> 8) & 0xFF);
      row[i + 2] = static_cast<JSAMPLE>(p & 0xFF);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

// Writes a PNG whose pixel (x, y) is argb(x, y) = 0xAARRGGBB.
inline void WritePng(const std::string& path, int width, int height,
                     const std::function<std::uint32_t(int, int)>& argb) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) *
                                  static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = argb(x, y);
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x)) *
                            4;
      bytes[i] = static_cast<std::uint8_t>(v >> 16);
      bytes[i + 1] = static_cast<std::uint8_t>(v >> 8);
      bytes[i + 2] = static_cast<std::uint8_t>(v);
      bytes[i + 3] = static_cast<std::uint8_t>(v >> 24);
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), width * 4, nullptr))
    throw std::runtime_error("cannot write " + path + ": " + image.message);
}

// Writes `pixels` as an opaque RGB PNG, stored without compression: quick to write and to read
// for a picture of many megapixels.
inline void WritePngSurface(const std::string& path, const platform::Surface& pixels) {
  // Made before the setjmp, so that libpng's jump out of an error skips no destructor.
  std::vector<png_byte> row(static_cast<std::size_t>(pixels.Width()) * 3);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("cannot encode " + path);
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.Width()),
               static_cast<png_uint_32>(pixels.Height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 0);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < pixels.Height(); ++y) {
    const platform::Pixel* from = pixels.Row(y);
    for (std::size_t x = 0; x < static_cast<std::size_t>(pixels.Width()); ++x) {
      row[x * 3] = static_cast<png_byte>(from[x] >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(from[x] >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(from[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Writes a lossless WebP whose pixel (x, y) is argb(x, y) = 0xAARRGGBB.
inline void WriteWebp(const std::string& path, int width, int height,
                      const std::function<std::uint32_t(int, int)>& argb) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) *
                                  static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = argb(x, y);
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x)) *
                            4;
      bytes[i] = static_cast<std::uint8_t>(v >> 16);
      bytes[i + 1] = static_cast<std::uint8_t>(v >> 8);
      bytes[i + 2] = static_cast<std::uint8_t>(v);
      bytes[i + 3] = static_cast<std::uint8_t>(v >> 24);
    }
  std::uint8_t* out = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(bytes.data(), width, height, width * 4, &out);
  if (size == 0) throw std::runtime_error("cannot encode " + path);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(size));
  WebPFree(out);
}

}  // namespace qm::test
#endif

namespace qm::test {

using platform::Orientation;
using platform::Pixel;
using platform::Surface;

// An EXIF APP1 payload holding one orientation entry, in either byte order.
inline std::string ExifSegment(int orientation, bool bigEndian = false) {
  std::string s("Exif\0\0", 6);
  const auto u16 = [&](unsigned v) {
    if (bigEndian) {
      s += static_cast<char>((v >> 8) & 0xFF);
      s += static_cast<char>(v & 0xFF);
    } else {
      s += static_cast<char>(v & 0xFF);
      s += static_cast<char>((v >> 8) & 0xFF);
    }
  };
  const auto u32 = [&](unsigned v) {
    if (bigEndian) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  };
  s += bigEndian ? "MM" : "II";
  u16(42);
  u32(8);       // IFD0 right after the header
  u16(2);       // two entries: an unrelated one first
  u16(0x010F);  // Make, ASCII, 4 bytes inline
  u16(2);
  u32(4);
  s += std::string("Cam\0", 4);
  u16(0x0112);  // Orientation, SHORT, 1 value
  u16(3);
  u32(1);
  u16(static_cast<unsigned>(orientation));
  u16(0);
  u32(0);  // no next IFD
  return s;
}

// An EXIF APP1 payload as a camera writes it: IFD0 with the orientation and the offset of the
// Exif directory, which holds DateTimeOriginal as `taken` (ASCII, with its closing NUL) after
// the directories.
inline std::string ExifSegmentTaken(const std::string& taken, bool bigEndian = false,
                                    int orientation = 1) {
  std::string s("Exif\0\0", 6);
  const auto u16 = [&](unsigned v) {
    const char hi = static_cast<char>((v >> 8) & 0xFF), lo = static_cast<char>(v & 0xFF);
    s += bigEndian ? hi : lo;
    s += bigEndian ? lo : hi;
  };
  const auto u32 = [&](unsigned v) {
    u16(bigEndian ? v >> 16 : v & 0xFFFF);
    u16(bigEndian ? v & 0xFFFF : v >> 16);
  };
  s += bigEndian ? "MM" : "II";
  u16(42);
  u32(8);  // IFD0 right after the header, 38 bytes with its two entries
  u16(2);
  u16(0x0112);  // Orientation, SHORT, 1 value
  u16(3);
  u32(1);
  u16(static_cast<unsigned>(orientation));
  u16(0);
  u16(0x8769);  // the Exif directory's offset, LONG
  u16(4);
  u32(1);
  u32(38);
  u32(0);  // no next IFD
  u16(1);  // the Exif directory: one entry, 18 bytes; the text after it
  u16(0x9003);
  u16(2);
  u32(static_cast<unsigned>(taken.size() + 1));
  u32(56);
  u32(0);
  s += taken;
  s += '\0';
  return s;
}

// Writes a 24-bit bottom-up BMP of `pixels`.
inline void WriteBmp(const std::string& path, const Surface& pixels) {
  const int w = pixels.Width(), h = pixels.Height();
  const int rowBytes = (w * 3 + 3) / 4 * 4;
  std::string s;
  const auto u16 = [&](unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  const auto u32 = [&](unsigned v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  s += "BM";
  u32(static_cast<unsigned>(54 + rowBytes * h));
  u32(0);
  u32(54);
  u32(40);
  u32(static_cast<unsigned>(w));
  u32(static_cast<unsigned>(h));
  u16(1);
  u16(24);
  for (int i = 0; i < 6; ++i) u32(0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const Pixel p = pixels.At(x, y);
      s += static_cast<char>(p & 0xFF);
      s += static_cast<char>((p >> 8) & 0xFF);
      s += static_cast<char>((p >> 16) & 0xFF);
    }
    s.append(static_cast<std::size_t>(rowBytes - w * 3), '\0');
  }
  std::ofstream(path, std::ios::binary) << s;
}

// The pixels a camera stores for an upright picture under orientation `o`. EXIF defines each
// value by what the stored 0th row and 0th column are in the upright view:
//   1 top/left  2 top/right  3 bottom/right  4 bottom/left
//   5 left/top  6 right/top  7 right/bottom  8 left/bottom
inline Surface StoredFor(const Surface& upright, Orientation o) {
  const int uw = upright.Width(), uh = upright.Height();
  const bool swap = platform::SwapsAxes(o);
  Surface stored(swap ? uh : uw, swap ? uw : uh);
  for (int y = 0; y < stored.Height(); ++y) {
    for (int x = 0; x < stored.Width(); ++x) {
      int u = 0, v = 0;  // the upright pixel that stored (x, y) shows
      switch (o) {
        case Orientation::Upright:
          u = x;
          v = y;
          break;
        case Orientation::MirrorHorizontal:
          u = uw - 1 - x;
          v = y;
          break;
        case Orientation::Rotate180:
          u = uw - 1 - x;
          v = uh - 1 - y;
          break;
        case Orientation::MirrorVertical:
          u = x;
          v = uh - 1 - y;
          break;
        case Orientation::Transpose:
          u = y;
          v = x;
          break;
        case Orientation::Rotate90:
          u = uw - 1 - y;
          v = x;
          break;
        case Orientation::Transverse:
          u = uw - 1 - y;
          v = uh - 1 - x;
          break;
        case Orientation::Rotate270:
          u = y;
          v = uh - 1 - x;
          break;
      }
      stored.Set(x, y, upright.At(u, v));
    }
  }
  return stored;
}

// An upright picture in four flat quadrants, whose arrangement tells each of the eight
// orientations from the others: red top left, green top right, blue bottom left, yellow bottom
// right.
inline constexpr Pixel kQuadrants[4] = {0xE01010, 0x10D010, 0x1010E0, 0xE0E010};
inline Surface QuadrantPicture(int width, int height) {
  Surface s(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      s.Set(x, y, kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)]);
  return s;
}

inline int ChannelDistance(Pixel a, Pixel b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    worst = std::max(worst, d < 0 ? -d : d);
  }
  return worst;
}

}  // namespace qm::test
