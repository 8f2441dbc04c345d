// The four internal songs, arranged from melodies in the public domain.
#pragma once

#include "music.h"

namespace qm::media {

inline constexpr int kSongCount = 4;

// Song n, 1 ... 4.
Score ComposeSong(int n);

}  // namespace qm::media
