// The twenty photographs of the show, rendered procedurally at 1024 x 768.
#pragma once

#include "raster.h"

namespace qm::media {

inline constexpr int kPhotoCount = 20;
inline constexpr int kPhotoWidth = 1024;
inline constexpr int kPhotoHeight = 768;

// Photograph n, 1 ... 20.
Image RenderPhotograph(int n);
const char* PhotographTitle(int n);

}  // namespace qm::media
