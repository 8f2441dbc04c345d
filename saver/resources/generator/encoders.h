// File formats the generator writes: baseline JPEG (libjpeg), Windows BMP in the three depths the
// program reads, a 256-colour palette for the 8-bit picture, PNG, and the programs' icon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

namespace qm::media {

using Bytes = std::vector<std::uint8_t>;

// Baseline (sequential, Huffman) JPEG, 4:2:0, of the given quality.
Bytes EncodeJpeg(const Image& img, int quality);
// The highest even quality from 50 to 92 whose file is at most maxBytes (50 when none fits).
Bytes EncodeJpegAtMost(const Image& img, std::size_t maxBytes, int* chosenQuality);

// Decodes a JPEG (for the user's own photographs, whose thumbnails the generator makes). Throws
// std::runtime_error on a broken file.
Image DecodeJpeg(const Bytes& data);

Bytes EncodeBmp24(const Image& img);
// 16 bits per pixel, BI_BITFIELDS with the masks 0xF800, 0x07E0, 0x001F.
Bytes EncodeBmp565(const Image& img);
// 8 bits per pixel with a 256-colour palette found by median cut; error-diffusion dithering when
// `dither` is set.
Bytes EncodeBmp8(const Image& img, bool dither);

// PNG, 8 bits per channel, RGBA.
Bytes EncodePng(const AlphaImage& img);

// A Windows icon file with one picture per size, 32 bits per pixel with transparency (square
// pictures of 1 to 256 pixels). The 256-pixel one is stored as PNG, as Windows has read it since
// Vista; the smaller ones as bitmaps, which every version reads.
Bytes EncodeIco(const std::vector<AlphaImage>& pictures);

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& data);

}  // namespace qm::media
