// Writes JPEG files for tests and benchmarks: with libjpeg's compressor on Linux, with the imaging
// component's encoder on Windows (tests/support/windows/wic_jpeg.h).
#pragma once

#include <functional>
#include <string>

#include "platform/surface.h"

#ifdef _WIN32
#include "tests/support/windows/wic_jpeg.h"
#else
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace qm::test {

// Writes a width x height JPEG whose pixel (x, y) is colour(x, y) (0x00RRGGBB); quality 1 ... 100.
// grey: one channel, taken from the colour's green byte.
inline void WriteJpeg(const std::string& path, int width, int height,
                      const std::function<platform::Pixel(int, int)>& colour, int quality = 95,
                      bool grey = false) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * (grey ? 1u : 3u));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const platform::Pixel p = colour(x, y);
      if (grey) {
        row[static_cast<std::size_t>(x)] = static_cast<JSAMPLE>((p >> 8) & 0xFF);
      } else {
        const std::size_t i = static_cast<std::size_t>(x) * 3;
        row[i] = static_cast<JSAMPLE>((p >> 16) & 0xFF);
        row[i + 1] = static_cast<JSAMPLE>((p >> 8) & 0xFF);
        row[i + 2] = static_cast<JSAMPLE>(p & 0xFF);
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

}  // namespace qm::test
#endif

namespace qm::test {

// How far a channel of a smooth picture written at quality 100 may come back off after decoding.
// libjpeg honours the quality; Wine's imaging component writes quality 75 with quartered colour
// whatever it is asked (measured: 8 at most), so its pictures come back rougher.
#ifdef _WIN32
inline constexpr int kJpegRoundTripTolerance = 10;
#else
inline constexpr int kJpegRoundTripTolerance = 6;
#endif

// A detailed picture, hard on the decoder like a sharp photograph: smooth gradients under fine
// pseudo-random texture.
inline platform::Pixel DetailedPixel(int x, int y) {
  unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  const unsigned noise = h & 0x3F;
  const unsigned r = (static_cast<unsigned>(x) * 255u / 1024u + noise) & 0xFF;
  const unsigned g = (static_cast<unsigned>(y) * 255u / 768u + (noise >> 1)) & 0xFF;
  const unsigned b = ((static_cast<unsigned>(x + y) * 3u) ^ noise) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

}  // namespace qm::test
