// The decoders behind DecodePictureFile on Linux, one per format; what they share with every
// platform's decoders is in platform/picture_detail.h.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/picture.h"
#include "platform/picture_detail.h"

namespace qm::platform::picture_detail {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Each of these decoders reads `file` from its start and fills a whole Picture, or throws
// PictureError.
Picture DecodeWebp(std::FILE* file, const std::string& path, const ShownSize& shown,
                   const std::stop_token& stop);
Picture DecodeBmpPicture(std::FILE* file, const std::string& path, const ShownSize& shown,
                         const std::stop_token& stop);

// Readers that own the file from here on. A JPEG, and a PNG that is not interlaced, are decoded
// as their rows are read; a HEIF or AVIF file is decoded whole at the opening (libheif has no
// other way), its rows converted as they are read.
std::unique_ptr<PictureReader> OpenJpeg(FilePtr file, const std::string& path,
                                        const ShownSize& shown, const std::stop_token& stop);
std::unique_ptr<PictureReader> OpenPng(FilePtr file, const std::string& path,
                                       const ShownSize& shown, const std::stop_token& stop);
std::unique_ptr<PictureReader> OpenHeif(FilePtr file, const std::string& path,
                                        const ShownSize& shown, const std::stop_token& stop);

}  // namespace qm::platform::picture_detail
