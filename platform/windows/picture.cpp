// Pictures on Windows through the Windows Imaging Component: every format the system has a
// decoder for (JPEG, PNG, BMP, GIF and TIFF on every Windows; WebP, HEIF and others where their
// codecs are installed), found by the file's bytes, not its name. The component's scaler brings
// the picture to the size it is shown (on the stored pixels, so a JPEG decoder that scales while
// it decodes can), its converter to premultiplied 32-bit BGRA, which lays transparency on black.
// A JPEG's EXIF orientation comes from its APP1 segment (platform/exif.h), and a JPEG whose scan
// never ends is refused, as a file still being copied into the folder would show a grey band.
#include "platform/picture.h"

#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "platform/picture_detail.h"
#include "platform/text.h"
#include "platform/windows/com.h"

namespace qm::platform {

namespace {

using namespace picture_detail;

// The file is read whole and decoded from memory; nothing that size is a photograph.
constexpr long long kMaxFileBytes = 256ll << 20;
// A JPEG decoder may read the stored pixels at an eighth of each side, so more pixels can stand
// behind a picture within the budget; but one that reads them whole first (Wine's does) needs
// three bytes for each, which this bound keeps under a gigabyte.
constexpr long long kMaxJpegStoredPixels = kMaxPicturePixels * 8;
// Rows copied at a time, between which a stop is seen.
constexpr int kRowsPerCopy = 128;

// The extensions of the user's pictures, by the format each names.
struct Extension {
  const char* name;
  const GUID* format;
};
constexpr Extension kExtensions[] = {
    {"jpg", &GUID_ContainerFormatJpeg},  {"jpeg", &GUID_ContainerFormatJpeg},
    {"jpe", &GUID_ContainerFormatJpeg},  {"jfif", &GUID_ContainerFormatJpeg},
    {"png", &GUID_ContainerFormatPng},   {"bmp", &GUID_ContainerFormatBmp},
    {"dib", &GUID_ContainerFormatBmp},   {"gif", &GUID_ContainerFormatGif},
    {"tif", &GUID_ContainerFormatTiff},  {"tiff", &GUID_ContainerFormatTiff},
    {"webp", &GUID_ContainerFormatWebp}, {"heic", &GUID_ContainerFormatHeif},
    {"heif", &GUID_ContainerFormatHeif}, {"jxr", &GUID_ContainerFormatWmp},
    {"wdp", &GUID_ContainerFormatWmp},
};

bool CreateFactory(Com<IWICImagingFactory>& factory) {
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(factory.out())));
}

// Which of the extensions' formats this system decodes, asked once. Without the component every
// Windows has, the formats it always brings stand in (decoding will tell).
const std::vector<bool>& DecodableExtensions() {
  static const std::vector<bool> decodable = [] {
    std::vector<bool> known;
    ComScope com;
    Com<IWICImagingFactory> factory;
    const bool asked = com.Usable() && CreateFactory(factory);
    for (const Extension& e : kExtensions) {
      if (!asked) {
        known.push_back(
            *e.format == GUID_ContainerFormatJpeg || *e.format == GUID_ContainerFormatPng ||
            *e.format == GUID_ContainerFormatBmp || *e.format == GUID_ContainerFormatGif ||
            *e.format == GUID_ContainerFormatTiff);
        continue;
      }
      Com<IWICBitmapDecoder> decoder;
      known.push_back(SUCCEEDED(factory->CreateDecoder(*e.format, nullptr, decoder.out())));
    }
    return known;
  }();
  return decodable;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  const auto cannotOpen = [&] {
    return PictureError("cannot open the picture file \"" + path + "\"");
  };
  // Only a file on a disk is read: a device or a pipe in the place of a listed picture (a name
  // like "con.jpg") would otherwise hold the worker in the read for good.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw cannotOpen();
  struct Closer {
    HANDLE handle;
    ~Closer() { CloseHandle(handle); }
  } closer{handle};
  if (GetFileType(handle) != FILE_TYPE_DISK) throw Failure(path, "not a regular file");
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(handle, &length)) throw Failure(path, "the file cannot be read");
  if (length.QuadPart > kMaxFileBytes) throw Failure(path, "the file is too large");
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(length.QuadPart));
  } catch (const std::bad_alloc&) {
    throw Failure(path, "out of memory");
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const auto ask = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle, bytes.data() + done, ask, &got, nullptr) || got == 0)
      throw Failure(path, "the file cannot be read");
    done += got;
  }
  return bytes;
}

struct JpegFacts {
  Orientation orientation = Orientation::Upright;
  bool complete = false;            // the last scan ends in an EOI marker inside the file
  long long width = 0, height = 0;  // of the first frame header, 0 without one
};

// Walks a JPEG's markers: the size in its first frame header, the orientation of the first EXIF
// APP1 segment, and whether its entropy-coded data comes to an end (there a byte FF is followed by
// 00 or a restart marker; anything else is the next marker, another scan's tables in a progressive
// file, or EOI).
JpegFacts ScanJpeg(std::span<const std::uint8_t> b) {
  JpegFacts facts;
  bool exifSeen = false;
  std::size_t i = 2;  // after SOI
  while (i + 1 < b.size()) {
    if (b[i] != 0xFF) return facts;  // damaged: no marker where one must be
    const std::uint8_t marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD9) {
      facts.complete = true;
      return facts;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      i += 2;
      continue;
    }
    if (i + 3 >= b.size()) return facts;
    const std::size_t length = static_cast<std::size_t>(b[i + 2]) << 8 | b[i + 3];
    if (length < 2 || i + 2 + length > b.size()) return facts;
    const std::span<const std::uint8_t> payload = b.subspan(i + 4, length - 2);
    if (marker == 0xE1 && !exifSeen && payload.size() >= 6 &&
        std::memcmp(payload.data(), "Exif\0\0", 6) == 0) {
      exifSeen = true;
      facts.orientation = ExifOrientation(std::as_bytes(payload));
    }
    const bool frameHeader =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader && facts.width == 0 && payload.size() >= 5) {
      facts.height = payload[1] << 8 | payload[2];
      facts.width = payload[3] << 8 | payload[4];
    }
    i += 2 + length;
    if (marker != 0xDA) continue;
    // The scan's data, up to the next marker.
    while (i + 1 < b.size() &&
           !(b[i] == 0xFF && b[i + 1] != 0x00 && !(b[i + 1] >= 0xD0 && b[i + 1] <= 0xD7)))
      ++i;
  }
  return facts;
}

// The smallest size in the stored picture's proportion that covers `need` on both axes, at most
// the stored size.
PictureSize CoveringSize(PictureSize stored, PictureSize need) {
  if (need.width >= stored.width || need.height >= stored.height) return stored;
  const long long byWidth = static_cast<long long>(need.width) * stored.height;
  const long long byHeight = static_cast<long long>(need.height) * stored.width;
  const auto up = [](long long a, long long b) { return static_cast<int>((a + b - 1) / b); };
  PictureSize out = byWidth >= byHeight ? PictureSize{need.width, up(byWidth, stored.width)}
                                        : PictureSize{up(byHeight, stored.height), need.height};
  if (out.width > stored.width) out.width = stored.width;
  if (out.height > stored.height) out.height = stored.height;
  return out;
}

}  // namespace

bool IsPictureFileName(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot == 0 ||
      fileName.find_first_of("/\\", dot) != std::string_view::npos)
    return false;
  const std::string ext = ToLowerAscii(fileName.substr(dot + 1));
  const std::vector<bool>& decodable = DecodableExtensions();
  for (std::size_t i = 0; i < std::size(kExtensions); ++i)
    if (ext == kExtensions[i].name) return decodable[i];
  return false;
}

Picture DecodePictureFile(const std::string& path, const ShownSize& shown, std::stop_token stop) {
  ThrowIfStopped(stop, path);
  std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  ThrowIfStopped(stop, path);

  const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
  Picture picture;
  if (jpeg) {
    // Before the decoder is made: Wine's reads the whole stored picture as it is made, and a
    // forged frame size would overrun its buffer.
    const JpegFacts facts = ScanJpeg(bytes);
    if (!facts.complete || facts.width == 0)
      throw Failure(path, "the file ends early or is damaged");
    if (facts.width * facts.height > kMaxJpegStoredPixels)
      throw Failure(path, "the picture is too large");
    picture.orientation = facts.orientation;
  }

  ComScope com;
  if (!com.Usable()) throw Failure(path, "the imaging component cannot start");
  Com<IWICImagingFactory> factory;
  if (!CreateFactory(factory)) throw Failure(path, "the imaging component is missing");
  Com<IWICStream> stream;
  if (bytes.empty() || FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(bytes.data(), static_cast<DWORD>(bytes.size()))))
    throw Failure(path, "not a picture this system can decode");
  Com<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.out())))
    throw Failure(path, "not a picture this system can decode");
  Com<IWICBitmapFrameDecode> frame;
  UINT width = 0, height = 0;
  if (FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height)))
    throw Failure(path, "no picture in the file");
  if (width == 0 || height == 0) throw Failure(path, "the picture is empty");
  if (static_cast<long long>(width) * height > (jpeg ? kMaxJpegStoredPixels : kMaxPicturePixels))
    throw Failure(path, "the picture is too large");
  picture.stored = {static_cast<int>(width), static_cast<int>(height)};
  const PictureSize out =
      CoveringSize(picture.stored, NeededStoredSize(shown, picture.orientation, picture.stored));
  CheckBudget(out, path);
  ThrowIfStopped(stop, path);

  // The scaler first on a JPEG, whose decoder may then scale while it decodes; after the
  // converter on the others, so that what is scaled is already laid on black.
  const bool scaled = out.width != picture.stored.width || out.height != picture.stored.height;
  Com<IWICBitmapScaler> scaler;
  Com<IWICFormatConverter> converter;
  const auto scale = [&](IWICBitmapSource* source) -> IWICBitmapSource* {
    if (!scaled) return source;
    if (FAILED(factory->CreateBitmapScaler(scaler.out())) ||
        FAILED(scaler->Initialize(source, static_cast<UINT>(out.width),
                                  static_cast<UINT>(out.height), WICBitmapInterpolationModeFant)))
      throw Failure(path, "the picture cannot be scaled");
    return scaler.get();
  };
  const auto convert = [&](IWICBitmapSource* source) -> IWICBitmapSource* {
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)))
      throw Failure(path, "unexpected pixel format");
    return converter.get();
  };
  IWICBitmapSource* source = jpeg ? convert(scale(frame.get())) : scale(convert(frame.get()));

  try {
    picture.pixels.Resize(out.width, out.height);
  } catch (const std::bad_alloc&) {
    throw Failure(path, "out of memory");
  }
  const UINT stride = static_cast<UINT>(out.width) * sizeof(Pixel);
  for (int y = 0; y < out.height; y += kRowsPerCopy) {
    ThrowIfStopped(stop, path);
    const int rows = out.height - y < kRowsPerCopy ? out.height - y : kRowsPerCopy;
    const WICRect band{0, y, out.width, rows};
    if (FAILED(source->CopyPixels(&band, stride, stride * static_cast<UINT>(rows),
                                  reinterpret_cast<BYTE*>(picture.pixels.Row(y)))))
      throw Failure(path, "the picture data is damaged");
  }
  ThrowIfStopped(stop, path);
  // Bytes B, G, R, A premultiplied: a little-endian 0xAARRGGBB, the colour already on black.
  Pixel* p = picture.pixels.Data();
  for (std::size_t i = 0,
                   n = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
       i < n; ++i)
    p[i] &= 0x00FFFFFFu;
  return picture;
}

std::unique_ptr<PictureReader> OpenPictureFile(const std::string& path, const ShownSize& shown,
                                               std::stop_token stop) {
  // The scaler already gives the picture at the size it is shown; it is held whole and handed
  // out row by row.
  return ReaderOfWholePicture(DecodePictureFile(path, shown, std::move(stop)));
}

}  // namespace qm::platform
