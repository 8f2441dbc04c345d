// The decoders behind DecodePictureFile on Linux, one per format; what they share with every
// platform's decoders is in platform/picture_detail.h.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/picture.h"
#include "platform/picture_detail.h"

namespace qm::platform::picture_detail {

// Each decoder reads `file` from its start and fills a whole Picture, or throws PictureError.
Picture DecodeJpeg(std::FILE* file, const std::string& path, const ShownSize& shown,
                   const std::stop_token& stop);
Picture DecodePng(std::FILE* file, const std::string& path, const ShownSize& shown,
                  const std::stop_token& stop);
Picture DecodeWebp(std::FILE* file, const std::string& path, const ShownSize& shown,
                   const std::stop_token& stop);
Picture DecodeBmpPicture(std::FILE* file, const std::string& path, const ShownSize& shown,
                         const std::stop_token& stop);

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A JPEG decoded as its rows are read; the reader owns the file from here on.
std::unique_ptr<PictureReader> OpenJpeg(FilePtr file, const std::string& path,
                                        const ShownSize& shown, const std::stop_token& stop);

}  // namespace qm::platform::picture_detail
