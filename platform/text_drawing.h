// A line of text drawn into a picture surface by the system's own text renderer, and dates as
// the desktop's locale writes them: Qt on Linux (linux/qt_text_drawing.cpp), GDI on Windows
// (windows/text_drawing.cpp). Sizes are device pixels.
//
// Every function may be called from any thread (the show draws its captions on the thread that
// prepares its pictures). On Linux the fonts are Qt's, which exist only while the program's
// QGuiApplication does: without it no text is drawn.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/calendar_date.h"
#include "platform/surface.h"

namespace qm::platform {

// The colours of shadowed text: light, with a dark outline and a dark shadow below right, so
// that it reads on any picture.
inline constexpr Pixel kLightText = 0xF4F4F4;
inline constexpr Pixel kTextShadow = 0x000000;

// Draws `text` (the program's narrow text: UTF-8 on Linux, the active code page on Windows) on
// one line within `box` of `surface`, left-aligned and centred on the box's height, in the
// desktop's font at `pixelHeight` device pixels to the em, cut short with an ellipsis where it is
// wider than the box. Only pixels within `box` (and the surface) change; returns the smallest
// rectangle that holds every pixel changed, empty when none was (no text, no room, no fonts).
Rect DrawShadowedText(Surface& surface, const Rect& box, std::string_view text, int pixelHeight);

// The day in the desktop's time zone at `moment`.
CalendarDate LocalDate(std::chrono::system_clock::time_point moment);

// `date` in the long form that the desktop's locale writes dates in ("Friday, July 14, 2023",
// "Freitag, 14. Juli 2023"), as the program's narrow text; "" for a date that is no real day.
std::string FormatDate(const CalendarDate& date);

}  // namespace qm::platform
