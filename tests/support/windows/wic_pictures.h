// Writes the test pictures on Windows with the Windows Imaging Component's encoders (the system
// has no libjpeg, libpng or libwebp); included by tests/support/test_pictures.h. A JPEG gets its
// APP1 segment spliced in after the JFIF header, where libjpeg's writer puts it; Wine's encoder
// writes baseline JPEG at its own quality (tests/support/test_jpeg.h), and neither it nor
// Windows has a WebP encoder.
#pragma once

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "tests/support/files.h"
#include "tests/support/windows/wic_jpeg.h"

namespace qm::test {

namespace wic_detail {

// Encodes one frame of width x height pixels in `format` (rows of `stride` bytes) into `path`.
inline void Encode(const std::string& path, const GUID& container, int width, int height,
                   WICPixelFormatGUID format, UINT stride, std::vector<BYTE>& pixels) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  struct ComEnd {
    HRESULT hr;
    ~ComEnd() {
      if (SUCCEEDED(hr)) CoUninitialize();
    }
  } com_end{com};
  const auto check = [&](HRESULT hr, const char* what) {
    if (FAILED(hr)) throw std::runtime_error("cannot write " + path + ": " + what);
  };
  Owned<IWICImagingFactory> factory;
  check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_PPV_ARGS(&factory.p)),
        "no imaging component");
  Owned<IWICStream> stream;
  check(factory->CreateStream(&stream.p), "no stream");
  const int wide_length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), wide_length);
  check(stream->InitializeFromFilename(wide.c_str(), GENERIC_WRITE), "the file");
  Owned<IWICBitmapEncoder> encoder;
  check(factory->CreateEncoder(container, nullptr, &encoder.p), "no encoder");
  check(encoder->Initialize(stream.p, WICBitmapEncoderNoCache), "encoder");
  Owned<IWICBitmapFrameEncode> frame;
  Owned<IPropertyBag2> options;
  check(encoder->CreateNewFrame(&frame.p, &options.p), "frame");
  check(frame->Initialize(options.p), "frame options");
  check(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), "size");
  const WICPixelFormatGUID asked = format;
  check(frame->SetPixelFormat(&format), "pixel format");
  if (format != asked) check(E_FAIL, "the encoder takes another pixel format");
  check(frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(pixels.size()),
                           pixels.data()),
        "pixels");
  check(frame->Commit(), "frame commit");
  check(encoder->Commit(), "commit");
}

}  // namespace wic_detail

// Writes `pixels` as a baseline JPEG, with an APP1 segment when `app1` is not empty. A
// progressive file cannot be written here: asking for one throws.
inline void WriteJpegSurface(const std::string& path, const platform::Surface& pixels,
                             const std::string& app1 = {}, int quality = 95,
                             bool progressive = false) {
  if (progressive) throw std::runtime_error("no progressive JPEG encoder on Windows: " + path);
  WriteJpeg(
      path, pixels.Width(), pixels.Height(), [&](int x, int y) { return pixels.At(x, y); },
      quality);
  if (app1.empty()) return;
  std::string bytes = ReadFile(path);
  std::size_t at = 2;  // after SOI, or after a JFIF APP0 segment that follows it
  if (bytes.size() > 6 && static_cast<unsigned char>(bytes[2]) == 0xFF &&
      static_cast<unsigned char>(bytes[3]) == 0xE0)
    at = 4 + (static_cast<std::size_t>(static_cast<unsigned char>(bytes[4])) << 8 |
              static_cast<unsigned char>(bytes[5]));
  const std::size_t length = app1.size() + 2;
  std::string segment = "\xFF\xE1";
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xFF);
  bytes.insert(at, segment + app1);
  WriteFile(path, bytes);
}

// Writes a PNG whose pixel (x, y) is argb(x, y) = 0xAARRGGBB.
inline void WritePng(const std::string& path, int width, int height,
                     const std::function<std::uint32_t(int, int)>& argb) {
  const UINT stride = static_cast<UINT>(width) * 4;
  std::vector<BYTE> bytes(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = argb(x, y);
      BYTE* p =
          bytes.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      p[2] = static_cast<BYTE>(v >> 16);
      p[3] = static_cast<BYTE>(v >> 24);
    }
  wic_detail::Encode(path, GUID_ContainerFormatPng, width, height, GUID_WICPixelFormat32bppBGRA,
                     stride, bytes);
}

// Writes `pixels` as an opaque PNG.
inline void WritePngSurface(const std::string& path, const platform::Surface& pixels) {
  const UINT stride = static_cast<UINT>(pixels.Width()) * 4;
  std::vector<BYTE> bytes(static_cast<std::size_t>(stride) *
                          static_cast<std::size_t>(pixels.Height()));
  for (int y = 0; y < pixels.Height(); ++y)
    for (int x = 0; x < pixels.Width(); ++x) {
      const platform::Pixel v = pixels.At(x, y);
      BYTE* p =
          bytes.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      p[2] = static_cast<BYTE>(v >> 16);
      p[3] = 0xFF;
    }
  wic_detail::Encode(path, GUID_ContainerFormatPng, pixels.Width(), pixels.Height(),
                     GUID_WICPixelFormat32bppBGRA, stride, bytes);
}

// No WebP encoder on Windows: throws.
inline void WriteWebp(const std::string& path, int, int,
                      const std::function<std::uint32_t(int, int)>&) {
  throw std::runtime_error("no WebP encoder on Windows: " + path);
}

}  // namespace qm::test
