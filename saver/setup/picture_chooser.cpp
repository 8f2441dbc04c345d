#include "saver/setup/picture_chooser.h"

#include <algorithm>

namespace qm::saver {

namespace {
constexpr std::size_t kMaxTail = 999;
}

std::string ThumbnailName(int picture) {
  return "MINI" + std::to_string(picture);
}

std::string PictureCaption(int picture) {
  return "Picture " + std::to_string(picture);
}

int NextPair(int firstPictureShown) {
  // The last pair starts at 19: a step from there stays there rather than showing pictures 21
  // and 22, which do not exist.
  return std::min(firstPictureShown + 2, kPictureCount - 1);
}

int PreviousPair(int firstPictureShown) {
  return std::max(firstPictureShown - 2, 1);
}

bool IsPictureMarked(const std::string& showPictures, int picture) {
  const auto i = static_cast<std::size_t>(picture - 1);
  return picture >= 1 && i < showPictures.size() && showPictures[i] == '1';
}

std::string WithPictureMark(const std::string& showPictures, int picture, bool shown) {
  const auto before = static_cast<std::size_t>(picture - 1);
  std::string result = showPictures.substr(0, std::min(before, showPictures.size()));
  result.resize(before, '0');
  result += shown ? '1' : '0';
  if (showPictures.size() > before + 1) result += showPictures.substr(before + 1, kMaxTail);
  return result;
}

}  // namespace qm::saver
