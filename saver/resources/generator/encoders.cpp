#include "encoders.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <jpeglib.h>
#include <zlib.h>

namespace qm::media {

namespace {

struct JpegErrorTrap {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorTrap*>(cinfo->err)->jump, 1);
}

// The setjmp region holds no object with a destructor.
bool CompressRows(const std::uint8_t* rgb, int w, int h, int quality, unsigned char** out,
                  unsigned long* size) {
  jpeg_compress_struct cinfo;
  JpegErrorTrap trap;
  cinfo.err = jpeg_std_error(&trap.mgr);
  trap.mgr.error_exit = OnJpegError;
  if (setjmp(trap.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.optimize_coding = TRUE;  // still baseline: optimised Huffman tables, sequential scan
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(cinfo.next_scanline) *
                                                  static_cast<std::size_t>(w) * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

bool DecompressRows(const Bytes& data, std::vector<std::uint8_t>* rgb, int* w, int* h) {
  jpeg_decompress_struct cinfo;
  JpegErrorTrap trap;
  cinfo.err = jpeg_std_error(&trap.mgr);
  trap.mgr.error_exit = OnJpegError;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *w = static_cast<int>(cinfo.output_width);
  *h = static_cast<int>(cinfo.output_height);
  rgb->resize(static_cast<std::size_t>(*w) * static_cast<std::size_t>(*h) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb->data() + static_cast<std::size_t>(cinfo.output_scanline) *
                                     static_cast<std::size_t>(*w) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// BITMAPFILEHEADER + BITMAPINFOHEADER (bottom-up rows).
Bytes BmpHeader(int w, int h, int bpp, std::uint32_t compression, std::uint32_t extra,
                std::uint32_t paletteSize) {
  const std::uint32_t rowBytes =
      ((static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(bpp) + 31) / 32) * 4;
  const std::uint32_t imageSize = rowBytes * static_cast<std::uint32_t>(h);
  const std::uint32_t offset = 14 + 40 + extra;
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, offset + imageSize);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(w));
  Put32(b, static_cast<std::uint32_t>(h));
  Put16(b, 1);
  Put16(b, static_cast<unsigned>(bpp));
  Put32(b, compression);
  Put32(b, imageSize);
  Put32(b, 2835);  // 72 dpi
  Put32(b, 2835);
  Put32(b, paletteSize);
  Put32(b, 0);
  return b;
}

void PadRow(Bytes& b, std::size_t rowStart) {
  while ((b.size() - rowStart) % 4 != 0) b.push_back(0);
}

}  // namespace

Bytes EncodeJpeg(const Image& img, int quality) {
  const std::vector<Rgb8> px = ToRgb8(img);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool ok = CompressRows(reinterpret_cast<const std::uint8_t*>(px.data()), img.w, img.h,
                               quality, &out, &size);
  Bytes result;
  if (ok) result.assign(out, out + size);
  std::free(out);
  if (!ok) throw std::runtime_error("JPEG compression failed");
  return result;
}

Bytes EncodeJpegAtMost(const Image& img, std::size_t maxBytes, int* chosenQuality) {
  // The file grows with the quality: search for the highest even quality that fits.
  int lo = 25, hi = 46;  // qualities 2 * lo ... 2 * hi, that is 50 ... 92
  Bytes best = EncodeJpeg(img, 2 * hi);
  int bestQ = 2 * hi;
  if (best.size() > maxBytes) {
    best = EncodeJpeg(img, 2 * lo);
    bestQ = 2 * lo;
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      Bytes b = EncodeJpeg(img, 2 * mid);
      if (b.size() <= maxBytes) {
        lo = mid;
        best = std::move(b);
        bestQ = 2 * mid;
      } else {
        hi = mid;
      }
    }
  }
  if (chosenQuality) *chosenQuality = bestQ;
  return best;
}

Image DecodeJpeg(const Bytes& data) {
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  if (!DecompressRows(data, &rgb, &w, &h)) throw std::runtime_error("not a readable JPEG file");
  Image img(w, h);
  for (std::size_t i = 0; i < img.px.size(); ++i)
    img.px[i] = {rgb[i * 3] / 255.0, rgb[i * 3 + 1] / 255.0, rgb[i * 3 + 2] / 255.0};
  return img;
}

Bytes EncodeBmp24(const Image& img) {
  Bytes b = BmpHeader(img.w, img.h, 24, 0, 0, 0);
  for (int y = img.h - 1; y >= 0; --y) {
    const std::size_t start = b.size();
    for (int x = 0; x < img.w; ++x) {
      const Rgb8 c = ToRgb8(img.At(x, y));
      b.push_back(c.b);
      b.push_back(c.g);
      b.push_back(c.r);
    }
    PadRow(b, start);
  }
  return b;
}

namespace {

std::uint8_t ToByte(double v) {
  return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255));
}

void PutBig32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// One PNG chunk: length, type, data and the CRC of type and data.
void PutPngChunk(Bytes& b, const char* type, const Bytes& data) {
  PutBig32(b, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  const uLong crc = crc32(0, b.data() + typeAt, static_cast<uInt>(4 + data.size()));
  PutBig32(b, static_cast<std::uint32_t>(crc));
}

std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// A picture of an icon as Windows has read it since its first version: a BMP without its file
// header, 32 bits per pixel with alpha, whose height counts the pixel rows and the rows of the
// transparency mask after them together; the mask marks the clear pixels, for the systems that
// look at it alone.
Bytes IconBitmap(const AlphaImage& img) {
  const int w = img.colour.w, h = img.colour.h;
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(w));
  Put32(b, static_cast<std::uint32_t>(h) * 2);
  Put16(b, 1);   // planes
  Put16(b, 32);  // bits per pixel
  Put32(b, 0);   // BI_RGB
  Put32(b, static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h) * 4);
  for (int i = 0; i < 4; ++i) Put32(b, 0);  // resolution, palette
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const Rgb8 c = ToRgb8(img.colour.At(x, y));
      b.push_back(c.b);
      b.push_back(c.g);
      b.push_back(c.r);
      b.push_back(ToByte(img.alpha[static_cast<std::size_t>(y * w + x)]));
    }
  }
  const std::size_t maskRow = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(maskRow, 0);
    for (int x = 0; x < w; ++x)
      if (ToByte(img.alpha[static_cast<std::size_t>(y * w + x)]) == 0)
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

}  // namespace

Bytes EncodePng(const AlphaImage& img) {
  const int w = img.colour.w, h = img.colour.h;
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  // Every row Paeth-filtered: the icon's gradients shrink best that way.
  Bytes raw;
  Bytes previous(stride, 0), row(stride);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb8 c = ToRgb8(img.colour.At(x, y));
      const std::size_t at = static_cast<std::size_t>(x) * 4;
      row[at] = c.r;
      row[at + 1] = c.g;
      row[at + 2] = c.b;
      row[at + 3] = ToByte(img.alpha[static_cast<std::size_t>(y * w + x)]);
    }
    raw.push_back(4);
    for (std::size_t i = 0; i < stride; ++i) {
      const int left = i >= 4 ? row[i - 4] : 0;
      const int upLeft = i >= 4 ? previous[i - 4] : 0;
      raw.push_back(static_cast<std::uint8_t>(row[i] - Paeth(left, previous[i], upLeft)));
    }
    previous.swap(row);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("zlib cannot compress the picture");
  packed.resize(packedSize);

  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBig32(header, static_cast<std::uint32_t>(w));
  PutBig32(header, static_cast<std::uint32_t>(h));
  header.insert(header.end(),
                {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
  PutPngChunk(b, "IHDR", header);
  PutPngChunk(b, "IDAT", packed);
  PutPngChunk(b, "IEND", {});
  return b;
}

Bytes EncodeIco(const std::vector<AlphaImage>& pictures) {
  Bytes data;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;  // offset, size
  const std::uint32_t headerSize = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
  for (const AlphaImage& img : pictures) {
    if (img.colour.w != img.colour.h || img.colour.w < 1 || img.colour.w > 256 ||
        img.alpha.size() != img.colour.px.size())
      throw std::runtime_error("an icon's picture is square, 1 to 256 pixels, with its alpha");
    const Bytes one = img.colour.w == 256 ? EncodePng(img) : IconBitmap(img);
    placed.emplace_back(headerSize + static_cast<std::uint32_t>(data.size()),
                        static_cast<std::uint32_t>(one.size()));
    data.insert(data.end(), one.begin(), one.end());
  }
  Bytes b;
  Put16(b, 0);  // reserved
  Put16(b, 1);  // an icon
  Put16(b, static_cast<unsigned>(pictures.size()));
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const int size = pictures[i].colour.w;
    b.push_back(static_cast<std::uint8_t>(size & 0xFF));  // 256 is written as 0
    b.push_back(static_cast<std::uint8_t>(size & 0xFF));
    b.push_back(0);  // no palette
    b.push_back(0);
    Put16(b, 1);   // planes
    Put16(b, 32);  // bits per pixel
    Put32(b, placed[i].second);
    Put32(b, placed[i].first);
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes EncodeBmp565(const Image& img) {
  Bytes b = BmpHeader(img.w, img.h, 16, 3 /* BI_BITFIELDS */, 12, 0);
  Put32(b, 0xF800);
  Put32(b, 0x07E0);
  Put32(b, 0x001F);
  for (int y = img.h - 1; y >= 0; --y) {
    const std::size_t start = b.size();
    for (int x = 0; x < img.w; ++x) {
      const Col c = img.At(x, y);
      const auto r = static_cast<unsigned>(std::lround(Clamp01(c.r) * 31));
      const auto g = static_cast<unsigned>(std::lround(Clamp01(c.g) * 63));
      const auto bl = static_cast<unsigned>(std::lround(Clamp01(c.b) * 31));
      Put16(b, (r << 11) | (g << 5) | bl);
    }
    PadRow(b, start);
  }
  return b;
}

namespace {

struct Box {
  std::vector<std::size_t> idx;
};

// Median cut on the pixels' colours: split the box with the widest channel range at its median
// until there are `count` boxes; each box's mean is one palette entry.
std::vector<Rgb8> MedianCut(const std::vector<Rgb8>& px, std::size_t count) {
  std::vector<Box> boxes(1);
  boxes[0].idx.resize(px.size());
  for (std::size_t i = 0; i < px.size(); ++i) boxes[0].idx[i] = i;
  auto channel = [&](std::size_t i, int c) {
    return c == 0 ? px[i].r : c == 1 ? px[i].g : px[i].b;
  };
  while (boxes.size() < count) {
    std::size_t bestBox = 0;
    int bestChannel = 0, bestScore = -1;
    for (std::size_t bi = 0; bi < boxes.size(); ++bi) {
      if (boxes[bi].idx.size() < 2) continue;
      for (int c = 0; c < 3; ++c) {
        int lo = 255, hi = 0;
        for (std::size_t i : boxes[bi].idx) {
          lo = std::min<int>(lo, channel(i, c));
          hi = std::max<int>(hi, channel(i, c));
        }
        // Weigh by population so that large smooth areas get their share of entries.
        const int score =
            (hi - lo) * static_cast<int>(std::sqrt(static_cast<double>(boxes[bi].idx.size())));
        if (score > bestScore) {
          bestScore = score;
          bestBox = bi;
          bestChannel = c;
        }
      }
    }
    if (bestScore <= 0) break;
    auto& v = boxes[bestBox].idx;
    std::stable_sort(v.begin(), v.end(), [&](std::size_t a, std::size_t b) {
      return channel(a, bestChannel) < channel(b, bestChannel);
    });
    Box upper;
    upper.idx.assign(v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    v.resize(v.size() / 2);
    boxes.push_back(std::move(upper));
  }
  std::vector<Rgb8> palette;
  for (const Box& box : boxes) {
    double r = 0, g = 0, bl = 0;
    for (std::size_t i : box.idx) {
      r += px[i].r;
      g += px[i].g;
      bl += px[i].b;
    }
    const double n = std::max<double>(1, static_cast<double>(box.idx.size()));
    palette.push_back({static_cast<std::uint8_t>(std::lround(r / n)),
                       static_cast<std::uint8_t>(std::lround(g / n)),
                       static_cast<std::uint8_t>(std::lround(bl / n))});
  }
  while (palette.size() < count) palette.push_back({0, 0, 0});
  return palette;
}

}  // namespace

Bytes EncodeBmp8(const Image& img, bool dither) {
  const std::vector<Rgb8> px = ToRgb8(img);
  const std::vector<Rgb8> palette = MedianCut(px, 256);
  Bytes b = BmpHeader(img.w, img.h, 8, 0, 256 * 4, 256);
  for (const Rgb8& c : palette) {
    b.push_back(c.b);
    b.push_back(c.g);
    b.push_back(c.r);
    b.push_back(0);
  }
  // Map top-down with Floyd-Steinberg diffusion, then store bottom-up.
  std::vector<std::uint8_t> index(px.size());
  std::vector<Col> work(img.px);
  for (auto& c : work) c = c * 255.0;
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      const Col c = work[static_cast<std::size_t>(y * img.w + x)];
      int best = 0;
      double bestD = 1e30;
      for (int i = 0; i < 256; ++i) {
        const double dr = c.r - palette[static_cast<std::size_t>(i)].r,
                     dg = c.g - palette[static_cast<std::size_t>(i)].g,
                     db = c.b - palette[static_cast<std::size_t>(i)].b;
        const double d = dr * dr * 0.3 + dg * dg * 0.59 + db * db * 0.11;
        if (d < bestD) {
          bestD = d;
          best = i;
        }
      }
      index[static_cast<std::size_t>(y * img.w + x)] = static_cast<std::uint8_t>(best);
      if (!dither) continue;
      const Rgb8 p = palette[static_cast<std::size_t>(best)];
      const Col err{c.r - p.r, c.g - p.g, c.b - p.b};
      auto spread = [&](int dx, int dy, double f) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || nx >= img.w || ny >= img.h) return;
        Col& t = work[static_cast<std::size_t>(ny * img.w + nx)];
        t = t + err * f;
      };
      spread(1, 0, 7 / 16.0);
      spread(-1, 1, 3 / 16.0);
      spread(0, 1, 5 / 16.0);
      spread(1, 1, 1 / 16.0);
    }
  }
  for (int y = img.h - 1; y >= 0; --y) {
    const std::size_t start = b.size();
    for (int x = 0; x < img.w; ++x) b.push_back(index[static_cast<std::size_t>(y * img.w + x)]);
    PadRow(b, start);
  }
  return b;
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace qm::media
