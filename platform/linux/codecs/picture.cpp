// Pictures on Linux: the format is told by the file's first bytes (not its name), then JPEG goes
// to libjpeg, PNG to libpng, WebP to libwebp, HEIF and AVIF to libheif and BMP to our own reader.
// A picture of another format that people keep (GIF, TIFF ...) is refused with its name.
#include "platform/picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "platform/linux/codecs/picture_formats.h"
#include "platform/picture_detail.h"
#include "platform/picture_header.h"
#include "platform/text.h"

namespace qm::platform {

namespace {

using namespace picture_detail;

// The file, open at its start, and its format; throws PictureError when it cannot be read.
FilePtr OpenAndSniff(const std::string& path, const std::stop_token& stop, PictureFormat& format) {
  ThrowIfStopped(stop, path);
  // Opened without waiting, and only a regular file read: a FIFO (or a device) put in the place
  // of a listed picture would otherwise hold the worker in the open or the first read for good.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw PictureError("cannot open the picture file \"" + path + "\"");
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Failure(path, "not a regular file");
  }
  FilePtr file(::fdopen(fd, "rb"));
  if (!file) {
    ::close(fd);
    throw PictureError("cannot open the picture file \"" + path + "\"");
  }
  std::array<std::byte, kSniffBytes> head{};
  const std::size_t n = std::fread(head.data(), 1, head.size(), file.get());
  if (std::ferror(file.get()) || std::fseek(file.get(), 0, SEEK_SET) != 0)
    throw Failure(path, "the file cannot be read");
  format = SniffPictureFormat(std::span<const std::byte>(head.data(), n));
  return file;
}

PictureError NotShown(const std::string& path, PictureFormat format) {
  if (format == PictureFormat::Unknown)
    return Failure(path, "not a JPEG, PNG, WebP, HEIF, AVIF or BMP picture");
  return Failure(path, std::string("a ") + PictureFormatName(format) +
                           " picture, which is not shown here (JPEG, PNG, WebP, HEIF, AVIF and "
                           "BMP are)");
}

// The readers of the formats read row by row (or converted row by row), else nullptr.
std::unique_ptr<PictureReader> OpenRows(PictureFormat format, FilePtr& file,
                                        const std::string& path, const ShownSize& shown,
                                        const std::stop_token& stop) {
  switch (format) {
    case PictureFormat::Jpeg:
      return OpenJpeg(std::move(file), path, shown, stop);
    case PictureFormat::Png:
      return OpenPng(std::move(file), path, shown, stop);
    case PictureFormat::Heif:
    case PictureFormat::Avif:
      return OpenHeif(std::move(file), path, shown, stop);
    default:
      return nullptr;
  }
}

}  // namespace

std::span<const std::string_view> picture_detail::PictureExtensions() {
  // What is decoded, then what is refused with a line that says why.
  static constexpr std::string_view kExtensions[] = {"jpg",  "jpeg", "jpe",  "jfif", "png",  "bmp",
                                                     "webp", "heic", "heif", "hif",  "avif", "gif",
                                                     "tif",  "tiff", "jxl",  "jxr",  "wdp"};
  return kExtensions;
}

Picture DecodePictureFile(const std::string& path, const ShownSize& shown, std::stop_token stop) {
  PictureFormat format = PictureFormat::Unknown;
  FilePtr file = OpenAndSniff(path, stop, format);
  if (format == PictureFormat::Webp) return DecodeWebp(file.get(), path, shown, stop);
  if (format == PictureFormat::Bmp) return DecodeBmpPicture(file.get(), path, shown, stop);
  if (const std::unique_ptr<PictureReader> rows = OpenRows(format, file, path, shown, stop))
    return ReadWhole(*rows, path);
  throw NotShown(path, format);
}

std::unique_ptr<PictureReader> OpenPictureFile(const std::string& path, const ShownSize& shown,
                                               std::stop_token stop) {
  PictureFormat format = PictureFormat::Unknown;
  FilePtr file = OpenAndSniff(path, stop, format);
  if (format == PictureFormat::Webp)
    return ReaderOfWholePicture(DecodeWebp(file.get(), path, shown, stop));
  if (format == PictureFormat::Bmp)
    return ReaderOfWholePicture(DecodeBmpPicture(file.get(), path, shown, stop));
  // The large photographs: decoded as their rows are drawn, never held whole.
  if (std::unique_ptr<PictureReader> rows = OpenRows(format, file, path, shown, stop)) return rows;
  throw NotShown(path, format);
}

}  // namespace qm::platform
