// Pictures on Windows through the Windows Imaging Component: every format the system has a
// decoder for (JPEG, PNG, BMP, GIF and TIFF on every Windows; WebP, HEIF, AVIF and others where
// their codecs are installed), found by the file's bytes, not its name. The component's scaler
// brings the picture near the size it is shown (on the stored pixels, so a JPEG decoder that
// scales while it decodes can), its converter to premultiplied 32-bit BGRA, which lays
// transparency on black (and turns a CMYK JPEG's inks into RGB).
//
// Before any decoder is made the header is read here (platform/picture_header.h), and only the
// decoder of the format it shows is made: a decoder may read the whole stored picture as soon as
// it is made (Wine's do), so a file whose header claims more than the budget of picture.h is
// refused unread, and one of a format without a decoder here is refused saying which. The
// orientation comes from the file too: a JPEG's APP1 segment, a PNG's eXIf, a WebP's EXIF, a
// TIFF's first directory, a HEIF file's own turn and mirror, which the component is taken to
// leave to the caller as it leaves EXIF's (unless the size it gives shows the picture turned). A
// JPEG whose scan never ends is refused, as a file still being copied into the folder would show a
// grey band.
#include "platform/picture.h"

#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/picture_detail.h"
#include "platform/picture_header.h"
#include "platform/text.h"
#include "platform/windows/com.h"

namespace qm::platform {

namespace {

using namespace picture_detail;

// The file is read whole and decoded from memory; nothing that size is a photograph.
constexpr long long kMaxFileBytes = 256ll << 20;
// A JPEG decoder may read the stored pixels at an eighth of each side, so more pixels can stand
// behind a picture within the budget; but one that reads them whole first (Wine's does) needs
// a byte for each channel of each, which this bound keeps under a gigabyte.
constexpr long long kMaxJpegStoredBytes = kMaxPicturePixels * 8 * 3;
// Rows copied at a time, between which a stop is seen.
constexpr int kRowsPerCopy = 128;

// The extensions of the user's pictures. A file's format is told by its bytes, not by these.
constexpr std::string_view kExtensions[] = {"jpg",  "jpeg", "jpe",  "jfif", "png",  "bmp",
                                            "dib",  "gif",  "tif",  "tiff", "webp", "heic",
                                            "heif", "hif",  "avif", "jxr",  "wdp",  "jxl"};

bool CreateFactory(Com<IWICImagingFactory>& factory) {
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(factory.out())));
}

// The component's name for a format, nullptr for one it has none for.
const GUID* ContainerOf(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg:
      return &GUID_ContainerFormatJpeg;
    case PictureFormat::Png:
      return &GUID_ContainerFormatPng;
    case PictureFormat::Gif:
      return &GUID_ContainerFormatGif;
    case PictureFormat::Bmp:
      return &GUID_ContainerFormatBmp;
    case PictureFormat::Tiff:
      return &GUID_ContainerFormatTiff;
    case PictureFormat::Webp:
      return &GUID_ContainerFormatWebp;
    case PictureFormat::Heif:
    case PictureFormat::Avif:
      return &GUID_ContainerFormatHeif;
    case PictureFormat::JpegXr:
      return &GUID_ContainerFormatWmp;
    case PictureFormat::JpegXl:
    case PictureFormat::Unknown:
      break;
  }
  return nullptr;
}

// What to install for a format that Windows decodes only with an extension of its store.
const char* CodecToInstall(PictureFormat format) {
  switch (format) {
    case PictureFormat::Heif:
      return "the HEIF Image Extensions";
    case PictureFormat::Avif:
      return "the AV1 Video Extension";
    case PictureFormat::Webp:
      return "the WebP Image Extensions";
    default:
      return nullptr;
  }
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
  std::optional<CalendarDate> taken;
  bool complete = false;            // the last scan ends in an EOI marker inside the file
  long long width = 0, height = 0;  // of the first frame header, 0 without one
  int components = 0;               // of that frame: 1 grey, 3 colour, 4 CMYK or YCCK
};

// Walks a JPEG's markers: the size in its first frame header, the orientation and the day taken of
// the first EXIF APP1 segment, and whether its entropy-coded data comes to an end (there a byte FF
// is followed by 00 or a restart marker; anything else is the next marker, another scan's tables in
// a progressive file, or EOI).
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
      facts.taken = ExifDateTaken(std::as_bytes(payload));
    }
    const bool frameHeader =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader && facts.width == 0 && payload.size() >= 6) {
      facts.height = payload[1] << 8 | payload[2];
      facts.width = payload[3] << 8 | payload[4];
      facts.components = payload[5];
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

}  // namespace

std::span<const std::string_view> picture_detail::PictureExtensions() {
  return kExtensions;
}

namespace {

// Whether this system has a decoder for the component's format, asked once for each.
bool SystemDecodes(IWICImagingFactory& factory, const GUID& container) {
  static std::mutex mutex;
  static std::vector<std::pair<GUID, bool>> known;
  std::lock_guard lock(mutex);
  for (const auto& [format, decodes] : known)
    if (IsEqualGUID(format, container)) return decodes;
  Com<IWICBitmapDecoder> decoder;
  const bool decodes = SUCCEEDED(factory.CreateDecoder(container, nullptr, decoder.out()));
  known.emplace_back(container, decodes);
  return decodes;
}

// What the file says before any decoder reads it, held to the budget; throws PictureError.
struct Header {
  PictureFormat format = PictureFormat::Unknown;
  const GUID* container = nullptr;
  Orientation orientation = Orientation::Upright;
  std::optional<CalendarDate> taken;  // from the EXIF block, where the format carries one
  bool cmykJpeg = false;
};

Header ReadHeader(IWICImagingFactory& factory, std::span<const std::uint8_t> bytes,
                  const std::string& path) {
  const std::span<const std::byte> file = std::as_bytes(bytes);
  Header header;
  header.format = SniffPictureFormat(file.first(std::min(file.size(), kSniffBytes)));
  header.container = ContainerOf(header.format);
  const std::string name = PictureFormatName(header.format);
  if (header.format == PictureFormat::Unknown)
    throw Failure(path, "not a picture this system can decode");
  if (header.container == nullptr || !SystemDecodes(factory, *header.container)) {
    const char* codec = CodecToInstall(header.format);
    throw Failure(path, std::string(header.format == PictureFormat::Avif ? "an " : "a ") + name +
                            " picture, and this system has no decoder for " + name +
                            (codec != nullptr ? std::string(" (") + codec + " add one)" : ""));
  }

  if (header.format == PictureFormat::Jpeg) {
    // Wine's decoder reads the whole stored picture as it is made, and a forged frame size
    // would overrun its buffer.
    const JpegFacts facts = ScanJpeg(bytes);
    if (!facts.complete || facts.width == 0)
      throw Failure(path, "the file ends early or is damaged");
    if (facts.width * facts.height * std::max(facts.components, 1) > kMaxJpegStoredBytes)
      throw Failure(path, "the picture is too large");
    header.orientation = facts.orientation;
    header.taken = facts.taken;
    header.cmykJpeg = facts.components == 4;
    return header;
  }
  const std::optional<ClaimedSize> size = ClaimedPictureSize(header.format, file);
  if (!size) throw Failure(path, "the " + name + " header is damaged or cut short");
  if (size->width <= 0 || size->height <= 0) throw Failure(path, "the picture is empty");
  if (size->width > 0xFFFF || size->height > 0xFFFF || size->Pixels() > kMaxPicturePixels)
    throw Failure(path, "the picture is too large");
  switch (header.format) {
    case PictureFormat::Png: {
      const auto exif = PngExifBlock(file);
      header.orientation = TiffOrientation(exif);
      header.taken = TiffDateTaken(exif);
      break;
    }
    case PictureFormat::Webp: {
      const auto exif = WebpExifBlock(file);
      header.orientation = TiffOrientation(exif);
      header.taken = TiffDateTaken(exif);
      break;
    }
    case PictureFormat::Tiff:
      header.orientation = TiffOrientation(file);
      header.taken = TiffDateTaken(file);
      break;
    case PictureFormat::Heif:
    case PictureFormat::Avif:
      header.orientation = HeifOrientation(file);
      break;
    default:
      break;
  }
  return header;
}

}  // namespace

Picture DecodePictureFile(const std::string& path, const ShownSize& shown, std::stop_token stop) {
  ThrowIfStopped(stop, path);
  std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  ThrowIfStopped(stop, path);

  ComScope com;
  if (!com.Usable()) throw Failure(path, "the imaging component cannot start");
  Com<IWICImagingFactory> factory;
  if (!CreateFactory(factory)) throw Failure(path, "the imaging component is missing");
  const Header header = ReadHeader(*factory.get(), bytes, path);
  const bool jpeg = header.format == PictureFormat::Jpeg;
  Picture picture;
  picture.orientation = header.orientation;
  picture.taken = header.taken;

  Com<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(bytes.data(), static_cast<DWORD>(bytes.size()))))
    throw Failure(path, "not a picture this system can decode");
  // A HEIF decoder without the video codec behind it (Windows' HEIF extension needs the HEVC
  // one, an AVIF file the AV1 one) fails on the way, in ways that look like damage.
  const bool needsVideoCodec =
      header.format == PictureFormat::Heif || header.format == PictureFormat::Avif;
  const auto damaged = [&](const char* what) {
    return Failure(path, needsVideoCodec
                             ? std::string(what) + " (or the system lacks its " +
                                   (header.format == PictureFormat::Avif ? "AV1" : "HEVC") +
                                   " video codec)"
                             : std::string(what));
  };
  // The decoder of the format the header was read for, none that might claim the bytes.
  Com<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoder(*header.container, nullptr, decoder.out())) ||
      FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand)))
    throw damaged("the picture cannot be decoded");
  Com<IWICBitmapFrameDecode> frame;
  UINT width = 0, height = 0;
  if (FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height)))
    throw damaged("no picture in the file");
  if (width == 0 || height == 0) throw Failure(path, "the picture is empty");
  if (static_cast<long long>(width) * height > (jpeg ? kMaxJpegStoredBytes / 3 : kMaxPicturePixels))
    throw Failure(path, "the picture is too large");
  picture.stored = {static_cast<int>(width), static_cast<int>(height)};
  if (needsVideoCodec && SwapsAxes(picture.orientation)) {
    // The component is taken to give a HEIF picture as stored, as it gives a JPEG, and to leave
    // the turn to the caller. Should a decoder give it turned already, its size tells (the
    // stored size is the 'ispe' one), and it is not turned again.
    const std::optional<ClaimedSize> ispe =
        ClaimedPictureSize(header.format, std::as_bytes(std::span<const std::uint8_t>(bytes)));
    if (ispe && ispe->width != ispe->height && width == ispe->height && height == ispe->width)
      picture.orientation = Orientation::Upright;
  }
  // The eighth that a JPEG's DCT scaling would choose, whatever the format: about twice the
  // shown size, so that the resampler after the scaler has room to take out what the frame
  // cannot show.
  const PictureSize out = ReducedSize(
      picture.stored, ReductionEighths(picture.stored, NeededStoredSize(shown, picture.orientation,
                                                                        picture.stored)));
  CheckBudget(out, path);
  ThrowIfStopped(stop, path);

  // The scaler first on a JPEG, whose decoder may then scale while it decodes; after the
  // converter on the others, so that what is scaled is already laid on black, and on a CMYK
  // JPEG, so that what is scaled is already RGB.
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
  IWICBitmapSource* source =
      jpeg && !header.cmykJpeg ? convert(scale(frame.get())) : scale(convert(frame.get()));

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
      throw damaged("the picture data is damaged");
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
