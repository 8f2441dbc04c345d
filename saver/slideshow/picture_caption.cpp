#include "saver/slideshow/picture_caption.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/path_name.h"
#include "platform/text_drawing.h"
#include "saver/transition/engine.h"

namespace qm::saver {

namespace {

constexpr int kScreenLinesPerCaptionEm = 50;  // the glyphs are a fiftieth of the screen's height
constexpr int kMinimumEm = 10;
constexpr int kWidestEms = 40;
constexpr int kNarrowestEms = 8;

bool Meet(const Rect& a, const Rect& b) {
  return !a.Empty() && !b.Empty() && !platform::Intersection(a, b).Empty();
}

Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

}  // namespace

std::optional<platform::CalendarDate> CaptionDay(
    const std::string& path, const std::optional<platform::CalendarDate>& taken) {
  if (taken && platform::IsRealDate(*taken)) return taken;
  std::error_code ec;
  const std::filesystem::file_time_type changed =
      std::filesystem::last_write_time(platform::PathFromName(path), ec);
  if (ec) return std::nullopt;
  const auto moment = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(changed));
  const platform::CalendarDate day = platform::LocalDate(moment);
  if (!platform::IsRealDate(day)) return std::nullopt;
  return day;
}

CaptionText CaptionOf(const std::string& path, const std::optional<platform::CalendarDate>& taken) {
  CaptionText text;
  text.name = platform::NameOfPath(platform::PathFromName(path).stem());
  if (const std::optional<platform::CalendarDate> day = CaptionDay(path, taken))
    text.date = platform::FormatDate(*day);
  return text;
}

CaptionPlace PlaceCaption(PictureSize screen, const Rect& placed, const Rect& flagSlot) {
  const Rect picture = platform::Intersection(placed, {0, 0, screen.width, screen.height});
  const int em = std::max(
      kMinimumEm, (screen.height + kScreenLinesPerCaptionEm / 2) / kScreenLinesPerCaptionEm);
  const int line = (em * 3 + 1) / 2;
  const int margin = em;
  Rect box{picture.Left + margin, picture.Bottom - margin - 2 * line,
           std::min(picture.Right - margin, picture.Left + margin + kWidestEms * em),
           picture.Bottom - margin};
  if (Meet(box, flagSlot)) {
    if (flagSlot.Left - margin - box.Left >= kNarrowestEms * em) {
      box.Right = std::min(box.Right, flagSlot.Left - margin);
    } else {
      box.Bottom = flagSlot.Top - margin;
      box.Top = box.Bottom - 2 * line;
    }
  }
  // The whole caption on the picture, or none: a picture too small for it goes without.
  if (box.Width() < 4 * em || box.Top < picture.Top || box.Bottom > picture.Bottom) return {};
  return {{box.Left, box.Top, box.Right, box.Top + line},
          {box.Left, box.Top + line, box.Right, box.Bottom},
          em};
}

Rect DrawCaption(platform::Surface& frame, const CaptionPlace& place, const CaptionText& text) {
  if (place.Empty()) return {};
  // Without a day the name takes the lower line: the caption keeps to the corner.
  if (text.date.empty())
    return platform::DrawShadowedText(frame, place.dateLine, text.name, place.pixelHeight);
  const Rect name = platform::DrawShadowedText(frame, place.nameLine, text.name, place.pixelHeight);
  const Rect date = platform::DrawShadowedText(frame, place.dateLine, text.date, place.pixelHeight);
  return Union(name, date);
}

PictureWorker::Prepare CaptionedPrepare(bool showFlag) {
  return [showFlag](const std::string& path, const FrameRequest& request, platform::Random& random,
                    platform::Surface& frame, std::stop_token stop) {
    platform::PictureShape shape;
    const Rect placed = PrepareFrameWithShape(path, request, random, frame, std::move(stop), shape);
    const PictureSize screen = request.screen;
    const Rect flag = showFlag ? transition::FlagSlotOnFrame(screen.width, screen.height) : Rect{};
    DrawCaption(frame, PlaceCaption(screen, placed, flag), CaptionOf(path, shape.taken));
    return placed;
  };
}

}  // namespace qm::saver
