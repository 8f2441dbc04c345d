// JPEG decoding on Windows through the Windows Imaging Component: the system's own decoder, so
// the program carries no codec. The JPEG decoder is asked for by name (no look-up among all the
// decoders the system has). Its usual 24-bit BGR rows are widened here into the surface's
// 0x00RRGGBB pixels, which costs less than the component's own converter; other formats (grey,
// CMYK) go through that converter to 32-bit BGR, whose bytes B, G, R, X are a little-endian
// 0xXXRRGGBB.
#include "platform/jpeg.h"

#include <wincodec.h>
#include <windows.h>

#include <new>
#include <utility>
#include <vector>

#include "platform/windows/com.h"
#include "platform/windows/wide_text.h"

namespace qm::platform {

namespace {

// Far beyond any photograph of the show; a corrupt header that claims more must not make us
// allocate gigabytes.
constexpr unsigned long long kMaxPixels = 1ull << 27;

}  // namespace

void DecodeJpegFile(const std::string& path, Surface& out) {
  const auto fail = [&](const char* what) {
    return JpegError("cannot decode the picture file \"" + path + "\": " + what);
  };
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    throw JpegError("cannot open the picture file \"" + path + "\"");

  ComScope com;
  if (!com.Usable()) throw fail("the imaging component cannot start");
  Com<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.out()))))
    throw fail("the imaging component is missing");

  Com<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromFilename(Widen(path).c_str(), GENERIC_READ)))
    throw JpegError("cannot open the picture file \"" + path + "\"");
  Com<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, decoder.out())))
    throw fail("the imaging component has no JPEG decoder");
  if (FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand)))
    throw fail("not a JPEG picture");
  Com<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.out()))) throw fail("no picture in the file");

  UINT width = 0, height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0)
    throw fail("no picture in the file");
  if (static_cast<unsigned long long>(width) * height > kMaxPixels)
    throw fail("the picture is too large");

  Surface decoded;
  try {
    decoded.Resize(static_cast<int>(width), static_cast<int>(height));
  } catch (const std::bad_alloc&) {
    throw fail("out of memory");
  }

  WICPixelFormatGUID format{};
  if (FAILED(frame->GetPixelFormat(&format))) throw fail("unexpected pixel format");
  if (format == GUID_WICPixelFormat24bppBGR) {
    const UINT stride = (width * 3 + 3) / 4 * 4;
    std::vector<BYTE> rows;
    try {
      rows.resize(static_cast<std::size_t>(stride) * height);
    } catch (const std::bad_alloc&) {
      throw fail("out of memory");
    }
    if (FAILED(frame->CopyPixels(nullptr, stride, static_cast<UINT>(rows.size()), rows.data())))
      throw fail("the picture data is damaged");
    for (UINT y = 0; y < height; ++y) {
      const BYTE* in = rows.data() + static_cast<std::size_t>(y) * stride;
      Pixel* out_row = decoded.Row(static_cast<int>(y));
      for (UINT x = 0; x < width; ++x, in += 3)
        out_row[x] = Pixel{in[0]} | Pixel{in[1]} << 8 | Pixel{in[2]} << 16;
    }
  } else {
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
      throw fail("unexpected pixel format");
    const UINT stride = width * sizeof(Pixel);
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height,
                                     reinterpret_cast<BYTE*>(decoded.Data()))))
      throw fail("the picture data is damaged");
    // The fourth byte is undefined in this format; our pixels keep it zero.
    Pixel* p = decoded.Data();
    for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i)
      p[i] &= 0x00FFFFFFu;
  }
  out = std::move(decoded);
}

}  // namespace qm::platform
