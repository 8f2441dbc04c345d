#include "maillist/qt/artwork.h"

#include <QByteArray>
#include <cstdint>

namespace qm::maillist {

namespace {

std::uint32_t Le(std::span<const std::byte> b, std::size_t at, std::size_t size) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < size; ++i)
    v |= static_cast<std::uint32_t>(std::to_integer<std::uint8_t>(b[at + i])) << (8 * i);
  return v;
}

void PutLe(QByteArray& out, std::uint32_t v, int size) {
  for (int i = 0; i < size; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

QImage DecodeBitmapResource(std::span<const std::byte> bytes) {
  if (bytes.size() >= 2 && bytes[0] == std::byte{'B'} && bytes[1] == std::byte{'M'}) {
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size()), "BMP");
  }
  // A bare DIB: put the file header in front. Its only real field is where the pixels start,
  // after the info header, the colour masks and the palette.
  if (bytes.size() < 12) return {};
  std::uint32_t headerSize = Le(bytes, 0, 4);
  std::uint32_t bitCount = 0, colours = 0, entrySize = 4, masks = 0;
  if (headerSize == 12) {
    bitCount = Le(bytes, 10, 2);
    entrySize = 3;
  } else if (headerSize >= 40 && bytes.size() >= 40) {
    bitCount = Le(bytes, 14, 2);
    colours = Le(bytes, 32, 4);
    std::uint32_t compression = Le(bytes, 16, 4);
    if (headerSize == 40 && compression == 3) masks = 12;  // BI_BITFIELDS
    if (headerSize == 40 && compression == 6) masks = 16;  // BI_ALPHABITFIELDS
  } else {
    return {};
  }
  if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
  if (colours > 256) return {};
  std::uint64_t offset = 14ull + headerSize + masks + std::uint64_t{colours} * entrySize;
  if (offset > 14ull + bytes.size() || bytes.size() > 0x7fffffffu - 14u) return {};
  QByteArray file;
  file.reserve(static_cast<qsizetype>(bytes.size()) + 14);
  file.append("BM");
  PutLe(file, static_cast<std::uint32_t>(14 + bytes.size()), 4);
  PutLe(file, 0, 4);
  PutLe(file, static_cast<std::uint32_t>(offset), 4);
  file.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return QImage::fromData(file, "BMP");
}

}  // namespace qm::maillist
