// The caption of each of the user's own pictures ("Show the name and date of each picture"): the
// file's name without its extension above the day the picture was taken, small, light with a
// dark shadow, in the lower left corner of the picture as it lies on the frame, and clear of the
// flag's slot. It is drawn into the frame that the worker prepares, so every effect brings it in
// with the picture, and the flag's stamp never covers it.
//
// Sizes follow the screen's height in device pixels (a line is about a fiftieth of it), so the
// caption reads alike at any resolution and display scale.
#pragma once

#include <optional>
#include <string>

#include "platform/calendar_date.h"
#include "platform/surface.h"
#include "saver/pictures/picture_fit.h"
#include "saver/pictures/picture_worker.h"

namespace qm::saver {

struct CaptionText {
  std::string name;  // the file's name without its extension
  std::string date;  // the day, as the desktop's locale writes it; "" when none is known
};

// The day that the caption of `path` gives: `taken` (from the picture's EXIF) when it is a real
// day, else the day the file was last changed, in the desktop's time zone; nothing when neither
// is known.
std::optional<platform::CalendarDate> CaptionDay(
    const std::string& path, const std::optional<platform::CalendarDate>& taken);

// The caption of `path` (the program's narrow name), with its day as CaptionDay gives it.
CaptionText CaptionOf(const std::string& path, const std::optional<platform::CalendarDate>& taken);

// Where a caption lies: its two lines, one above the other, and the glyphs' size. Empty lines
// when the picture leaves no room for one.
struct CaptionPlace {
  Rect nameLine;
  Rect dateLine;
  int pixelHeight = 0;
  bool Empty() const { return nameLine.Empty(); }
};

// The caption's place on a frame of `screen` whose picture covers `placed`: a margin of one line
// in from the picture's lower left corner, as wide as the picture leaves room for (at most forty
// ems). Where it would meet `flagSlot` (empty when no flag is shown) it ends short of the slot, or,
// when that leaves less than eight ems, stands above the slot.
CaptionPlace PlaceCaption(PictureSize screen, const Rect& placed, const Rect& flagSlot);

// Draws the caption at its place (a caption without a day has its name on the lower line);
// returns the rectangle of the pixels it changed.
Rect DrawCaption(platform::Surface& frame, const CaptionPlace& place, const CaptionText& text);

// PrepareFrame with each picture's caption drawn into the frame, clear of the flag when
// `showFlag`.
PictureWorker::Prepare CaptionedPrepare(bool showFlag);

}  // namespace qm::saver
