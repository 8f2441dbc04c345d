// The 25 media files of a show and the embedded resources they hold, written out here as the
// tests expect them rather than read from the show's own table.
#pragma once

#include <string>
#include <vector>

#include "platform/resources.h"
#include "saver/settings/paths.h"

namespace qm::test {

// The bytes of the embedded resource `name` of `type`, or "" where there is none.
inline std::string ResourceBytes(const char* name, const char* type) {
  const platform::Resource* r = platform::FindResource(name, type);
  if (r == nullptr) return {};
  return {reinterpret_cast<const char*>(r->bytes.data()), r->bytes.size()};
}

struct MediaFile {
  std::string file, name, type;
};

inline std::vector<MediaFile> ShowFiles() {
  std::vector<MediaFile> files;
  for (int n = 1; n <= 20; ++n)
    files.push_back({saver::PictureFileName(n), "IMAGE" + std::to_string(n), "JPG"});
  files.push_back({saver::FlagsFileName(), "FLAGS", "BMP"});
  for (int n = 1; n <= 4; ++n)
    files.push_back({saver::SongFileName(n), "SONG" + std::to_string(n), "MID"});
  return files;
}

}  // namespace qm::test
