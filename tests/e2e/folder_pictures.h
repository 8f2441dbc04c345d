// A folder of the user's own pictures for end-to-end tests, and the check of the screen that
// shows one: a photograph of four flat quadrants, stored turned as a camera stores it (EXIF
// orientation 6), that must arrive upright, in proportion and on black.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/test_pictures.h"

namespace qm::e2e {

// The upright picture is 576 x 768: fitted into 1024 x 768 it keeps its size, at (224, 0).
inline constexpr int kFolderPictureWidth = 576;
inline constexpr int kFolderPictureHeight = 768;
inline const QRect kFittedOn1024x768(224, 0, 576, 768);

// Writes the picture as `name` into `folder` (made when missing); a text file beside it, which
// the show must pass over.
inline void WriteFolderPicture(const std::filesystem::path& folder,
                               const std::string& name = "camera.jpg") {
  std::filesystem::create_directories(folder);
  const platform::Surface upright =
      test::QuadrantPicture(kFolderPictureWidth, kFolderPictureHeight);
  test::WriteJpegSurface((folder / name).string(),
                         test::StoredFor(upright, platform::Orientation::Rotate90),
                         test::ExifSegment(6));
  test::WriteFile(folder / "notes.txt", "not a picture");
}

// Pixels of `shot` that are not as the fitted picture shows them, `skip` left out: black outside
// `placed`; inside, the colour of the upright quadrant, near enough for JPEG, away from the
// picture's edges and from the lines between its quadrants, where JPEG blurs. -1 for a shot of
// another size than `screen`.
inline long MismatchesFromFitted(const QImage& shot, QSize screen, const QRect& placed,
                                 const QRegion& skip = {}) {
  if (shot.size() != screen) return -1;
  const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
  const int midX = placed.left() + placed.width() / 2, midY = placed.top() + placed.height() / 2;
  constexpr int kBlur = 8;
  long differing = 0;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      if (skip.contains(QPoint(x, y))) continue;
      const platform::Pixel p = line[x] & 0xFFFFFFu;
      if (!placed.contains(x, y)) {
        differing += p != platform::kBlack;
        continue;
      }
      const int edge = std::min({x - placed.left(), placed.right() - x, y - placed.top(),
                                 placed.bottom() - y, std::abs(x - midX), std::abs(y - midY)});
      if (edge < kBlur) continue;
      const platform::Pixel want = test::kQuadrants[(y >= midY ? 2 : 0) + (x >= midX ? 1 : 0)];
      differing += test::ChannelDistance(p, want) > 12;
    }
  }
  return differing;
}

}  // namespace qm::e2e
