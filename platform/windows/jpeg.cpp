// JPEG decoding on Windows through the Windows Imaging Component: the system's own decoder, so
// the program carries no codec. The frame is converted to 32-bit BGR, whose bytes B, G, R, X are
// a little-endian 0xXXRRGGBB, and copied straight into the surface.
#include "platform/jpeg.h"

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <new>
#include <utility>

namespace qm::platform {

namespace {

// Far beyond any photograph of the show; a corrupt header that claims more must not make us
// allocate gigabytes.
constexpr unsigned long long kMaxPixels = 1ull << 27;

// COM for this thread while the decoder runs. A thread that already has another apartment keeps
// it; the imaging component works in either.
class ComScope {
 public:
  ComScope()
      : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

// An owned COM interface pointer.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_ != nullptr) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  T** out() { return &p_; }

 private:
  T* p_ = nullptr;
};

// The path as the system's wide functions take it: our narrow texts are the ANSI code page's.
std::wstring Wide(const std::string& text) {
  const int n =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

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

  Com<IWICBitmapDecoder> decoder;
  const GUID jpeg = GUID_ContainerFormatJpeg;
  if (FAILED(factory->CreateDecoderFromFilename(Wide(path).c_str(), &jpeg, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, decoder.out())))
    throw fail("not a JPEG picture");
  GUID format{};
  if (FAILED(decoder->GetContainerFormat(&format)) || format != GUID_ContainerFormatJpeg)
    throw fail("not a JPEG picture");
  Com<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.out()))) throw fail("no picture in the file");

  UINT width = 0, height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0)
    throw fail("no picture in the file");
  if (static_cast<unsigned long long>(width) * height > kMaxPixels)
    throw fail("the picture is too large");

  Com<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    throw fail("unexpected pixel format");

  Surface decoded;
  try {
    decoded.Resize(static_cast<int>(width), static_cast<int>(height));
  } catch (const std::bad_alloc&) {
    throw fail("out of memory");
  }
  const UINT stride = width * sizeof(Pixel);
  const UINT bytes = stride * height;
  if (FAILED(
          converter->CopyPixels(nullptr, stride, bytes, reinterpret_cast<BYTE*>(decoded.Data()))))
    throw fail("the picture data is damaged");

  // The fourth byte is undefined in this format; our pixels keep it zero.
  Pixel* p = decoded.Data();
  for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i)
    p[i] &= 0x00FFFFFFu;
  out = std::move(decoded);
}

}  // namespace qm::platform
