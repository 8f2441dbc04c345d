// A day of the calendar, as a camera's clock or the desktop's time zone gives it: no time of day,
// no zone.
#pragma once

namespace qm::platform {

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 ... 12
  int day = 0;    // 1 ... 31
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// True for a day that exists in the Gregorian calendar of the years 1 to 9999.
constexpr bool IsRealDate(const CalendarDate& d) {
  if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  return d.day <= kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
}

}  // namespace qm::platform
