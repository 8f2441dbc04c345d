// The rules of the Pictures page, the picture chooser: which pair is shown, where the arrows
// lead, which marks the boxes show and how a mark is recorded in ShowPictures (character n for
// picture n, "1" = shown).
#pragma once

#include <string>

namespace qm::saver {

inline constexpr int kPictureCount = 20;

// The thumbnail files of the pair shown, in GetTempDirectory().
inline constexpr const char* kLeftThumbnailFile = "znvfq1.bmp";
inline constexpr const char* kRightThumbnailFile = "znvfq2.bmp";

// The thumbnail resource of picture `picture` (type "BMP"): "MINI1" ... "MINI20".
std::string ThumbnailName(int picture);

// "Picture " + the number.
std::string PictureCaption(int picture);

// The left picture after an arrow: two on or back, never past the last pair or before the first.
int NextPair(int firstPictureShown);
int PreviousPair(int firstPictureShown);

// The arrows are enabled unless the pair shown is the last (next) or the first (previous).
inline bool NextEnabled(int firstPictureShown) {
  return firstPictureShown != kPictureCount - 1;
}
inline bool PreviousEnabled(int firstPictureShown) {
  return firstPictureShown != 1;
}

// Whether picture `picture` (from 1) is marked: its character is "1"; a position past the end of
// the string is not.
bool IsPictureMarked(const std::string& showPictures, int picture);

// ShowPictures with the mark of picture `picture` (from 1) set to `shown`. Positions that the
// string does not reach yet count as not shown and are filled with "0" first; of the characters
// after the picture at most 999 are kept.
std::string WithPictureMark(const std::string& showPictures, int picture, bool shown);

}  // namespace qm::saver
