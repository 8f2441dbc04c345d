// Pictures on Linux: the format is told by the file's first bytes (not its name), then JPEG goes
// to libjpeg, PNG to libpng, WebP to libwebp and BMP to our own reader.
#include "platform/picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/linux/picture_formats.h"
#include "platform/text.h"

namespace qm::platform {

namespace {

using namespace picture_detail;

enum class Format { Unknown, Jpeg, Png, Webp, Bmp };

Format Sniff(const std::array<unsigned char, 12>& b, std::size_t n) {
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::Jpeg;
  if (n >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return Format::Png;
  if (n >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WEBP", 4) == 0)
    return Format::Webp;
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return Format::Bmp;
  return Format::Unknown;
}

// The file, open at its start, and its format; throws PictureError when it cannot be read.
FilePtr OpenAndSniff(const std::string& path, const std::stop_token& stop, Format& format) {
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
  std::array<unsigned char, 12> magic{};
  const std::size_t n = std::fread(magic.data(), 1, magic.size(), file.get());
  if (std::ferror(file.get()) || std::fseek(file.get(), 0, SEEK_SET) != 0)
    throw Failure(path, "the file cannot be read");
  format = Sniff(magic, n);
  return file;
}

PictureError UnknownFormat(const std::string& path) {
  return Failure(path, "not a JPEG, PNG, WebP or BMP picture");
}

}  // namespace

bool IsPictureFileName(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot == 0 ||
      fileName.find('/', dot) != std::string_view::npos)
    return false;
  const std::string ext = ToLowerAscii(fileName.substr(dot + 1));
  for (const char* known : {"jpg", "jpeg", "jpe", "png", "bmp", "webp"})
    if (ext == known) return true;
  return false;
}

Picture DecodePictureFile(const std::string& path, const ShownSize& shown, std::stop_token stop) {
  Format format = Format::Unknown;
  const FilePtr file = OpenAndSniff(path, stop, format);
  switch (format) {
    case Format::Jpeg:
      return DecodeJpeg(file.get(), path, shown, stop);
    case Format::Png:
      return DecodePng(file.get(), path, shown, stop);
    case Format::Webp:
      return DecodeWebp(file.get(), path, shown, stop);
    case Format::Bmp:
      return DecodeBmpPicture(file.get(), path, shown, stop);
    case Format::Unknown:
      break;
  }
  throw UnknownFormat(path);
}

std::unique_ptr<PictureReader> OpenPictureFile(const std::string& path, const ShownSize& shown,
                                               std::stop_token stop) {
  Format format = Format::Unknown;
  FilePtr file = OpenAndSniff(path, stop, format);
  switch (format) {
    case Format::Jpeg:
      // The large photographs: decoded as their rows are drawn, never held whole.
      return OpenJpeg(std::move(file), path, shown, stop);
    case Format::Png:
      return ReaderOfWholePicture(DecodePng(file.get(), path, shown, stop));
    case Format::Webp:
      return ReaderOfWholePicture(DecodeWebp(file.get(), path, shown, stop));
    case Format::Bmp:
      return ReaderOfWholePicture(DecodeBmpPicture(file.get(), path, shown, stop));
    case Format::Unknown:
      break;
  }
  throw UnknownFormat(path);
}

}  // namespace qm::platform
