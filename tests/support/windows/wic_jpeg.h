// Writes JPEG files for tests on Windows with the Windows Imaging Component's encoder (the system
// has no libjpeg); included by tests/support/test_jpeg.h.
#pragma once

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace qm::test {

namespace wic_detail {

// Releases a COM interface at the end of a scope.
template <typename T>
struct Owned {
  T* p = nullptr;
  ~Owned() {
    if (p != nullptr) p->Release();
  }
  T* operator->() const { return p; }
};

inline void Check(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) throw std::runtime_error("cannot write the JPEG file: " + what);
}

}  // namespace wic_detail

// Writes a width x height JPEG whose pixel (x, y) is colour(x, y) (0x00RRGGBB); quality 1 ... 100.
// grey: one channel, taken from the colour's green byte.
inline void WriteJpeg(const std::string& path, int width, int height,
                      const std::function<platform::Pixel(int, int)>& colour, int quality = 95,
                      bool grey = false) {
  using wic_detail::Check;
  using wic_detail::Owned;
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  struct ComEnd {
    HRESULT hr;
    ~ComEnd() {
      if (SUCCEEDED(hr)) CoUninitialize();
    }
  } com_end{com};

  Owned<IWICImagingFactory> factory;
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_PPV_ARGS(&factory.p)),
        "no imaging component");
  Owned<IWICStream> stream;
  Check(factory->CreateStream(&stream.p), "no stream");
  const int wide_length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), wide_length);
  Check(stream->InitializeFromFilename(wide.c_str(), GENERIC_WRITE), path);
  Owned<IWICBitmapEncoder> encoder;
  Check(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder.p), "no encoder");
  Check(encoder->Initialize(stream.p, WICBitmapEncoderNoCache), "encoder");
  Owned<IWICBitmapFrameEncode> frame;
  Owned<IPropertyBag2> options;
  Check(encoder->CreateNewFrame(&frame.p, &options.p), "frame");
  PROPBAG2 name{};
  name.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R4;
  value.fltVal = static_cast<float>(quality) / 100.0f;
  Check(options->Write(1, &name, &value), "quality");
  // Full-resolution colour where the encoder offers it (Wine's takes neither this nor the
  // quality: tests/support/test_jpeg.h allows for that).
  PROPBAG2 subsampling{};
  subsampling.pstrName = const_cast<LPOLESTR>(L"JpegYCrCbSubsampling");
  VARIANT full;
  VariantInit(&full);
  full.vt = VT_UI1;
  full.bVal = WICJpegYCrCbSubsampling444;
  options->Write(1, &subsampling, &full);
  Check(frame->Initialize(options.p), "frame options");
  Check(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), "size");
  WICPixelFormatGUID format = grey ? GUID_WICPixelFormat8bppGray : GUID_WICPixelFormat24bppBGR;
  Check(frame->SetPixelFormat(&format), "pixel format");
  // The encoder may answer with another format than asked: only these two are written here.
  const bool is_grey = format == GUID_WICPixelFormat8bppGray;
  if (!is_grey && format != GUID_WICPixelFormat24bppBGR) Check(E_FAIL, "pixel format");
  const UINT channels = is_grey ? 1 : 3;
  const UINT stride = ((static_cast<UINT>(width) * channels + 3) / 4) * 4;
  std::vector<BYTE> pixels(static_cast<std::size_t>(stride) * static_cast<UINT>(height));
  for (int y = 0; y < height; ++y) {
    BYTE* row = pixels.data() + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const platform::Pixel p = colour(x, y);
      if (is_grey) {
        row[x] = static_cast<BYTE>((p >> 8) & 0xFF);
      } else {
        BYTE* px = row + static_cast<std::size_t>(x) * 3;
        px[0] = static_cast<BYTE>(p & 0xFF);
        px[1] = static_cast<BYTE>((p >> 8) & 0xFF);
        px[2] = static_cast<BYTE>((p >> 16) & 0xFF);
      }
    }
  }
  Check(frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(pixels.size()),
                           pixels.data()),
        "pixels");
  Check(frame->Commit(), "frame commit");
  Check(encoder->Commit(), "commit");
}

}  // namespace qm::test
