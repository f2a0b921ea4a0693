// Calendar fields, texts and the field-wise difference of BTime.
#include "base/BTime.h"

#include <cstdio>
#include <ctime>

#include "base/BString.h"
#include "base/RTException.h"

namespace {

// Texts are at most 79 characters.
constexpr size_t text_room = 80;

// Days of each month, indexed by month with 0 standing for the December before January;
// February gains its leap day in difference.
constexpr int month_days[13] = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// snprintf returns the length the whole text needs, even when it was cut. With size 6 and n 8 the
// buffer holds 5 characters, so 5 is returned; an error or a zero size gives 0.
int finish(int n, size_t size) {
  if (n < 0 || size == 0) return 0;
  return static_cast<size_t>(n) < size ? n : static_cast<int>(size) - 1;
}

int format_into(char* buffer, size_t size, const char* format, int a, int b, int c) {
  if (size > text_room) size = text_room;
  return finish(snprintf(buffer, size, format, a, b, c), size);
}

}  // namespace

BTime::BTime(int utc_fields) { now(utc_fields); }

void BTime::now(int utc_fields) {
  // Must be set before set_from, which reads it to pick the calendar.
  utc = utc_fields;
  time = static_cast<int64_t>(::time(nullptr));
  set_from();
}

void BTime::set_from() {
  const time_t t = static_cast<time_t>(time);
  struct tm fields;
  // The _r forms fill the local struct, so threads share no buffer. A failure throws before any
  // field changes, leaving the old fields beside the new time.
  if (!(utc ? gmtime_r(&t, &fields) : localtime_r(&t, &fields)))
    throw RTException("BTime: time outside the calendar", stop_exec);
  second = fields.tm_sec;
  minute = fields.tm_min;
  hour = fields.tm_hour;
  day = fields.tm_mday;
  // The system counts months and year days from 0 and years from 1900: tm_mon 0 is January,
  // tm_year 124 is 2024.
  month = fields.tm_mon + 1;
  year = fields.tm_year + 1900;
  weekday = fields.tm_wday;
  yearday = fields.tm_yday + 1;
  daylight = fields.tm_isdst;
}

void BTime::difference(const BTime& other) {
  // The borrowed month lies in this record's year (December before January has 31 days).
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The order from seconds up to hours matters, since each borrow lowers the next field before
  // that is subtracted. 10:00:05 less 9:59:50 gives 00:00:15.
  time -= other.time;
  second -= other.second;
  if (second < 0) {
    second += 60;
    --minute;
  }
  minute -= other.minute;
  if (minute < 0) {
    minute += 60;
    --hour;
  }
  hour -= other.hour;
  if (hour < 0) {
    hour += 24;
    // Both day counts lose the borrowed day.
    --yearday;
    --day;
  }
  yearday -= other.yearday;
  if (yearday < 0) {
    yearday += 365;
    --year;
  }
  year -= other.year;
  day -= other.day;
  if (day < 0) {
    --month;
    // A record that already holds a duration may bring a month outside 0..12.
    const int index = ((month % 12) + 12) % 12;
    // March 1 less February 28 in 2024: day is -27, month drops to 2, and 29 is added, giving 2
    // days.
    day += month_days[index] + (index == 2 && leap ? 1 : 0);
  }
  month -= other.month;
}

// Six values do not fit format_into, so the size limit is repeated here.
int BTime::text(char* buffer, size_t size) const {
  if (size > text_room) size = text_room;
  return finish(snprintf(buffer, size, "%02d:%02d:%02d %d/%d/%02d", hour, minute, second, month,
                         day, year - 2000),
                size);
}

int BTime::date_text(char* buffer, size_t size) const {
  return format_into(buffer, size, "%d/%d/%02d", month, day, year - 2000);
}

int BTime::hms_text(char* buffer, size_t size) const {
  // Days are folded into hours: 1 day 2 hours prints as 26. Months are not counted.
  return format_into(buffer, size, "%02d:%02d:%02d", hour + 24 * day, minute, second);
}

int BTime::time_text(char* buffer, size_t size) const {
  return format_into(buffer, size, "%02d:%02d:%02d", hour, minute, second);
}

void BTime::text(BString& string) const {
  char buffer[text_room];
  // The inner call fills the buffer and yields its length before assign_text runs.
  string.assign_text(buffer, text(buffer, sizeof buffer));
}

void BTime::date_text(BString& string) const {
  char buffer[text_room];
  string.assign_text(buffer, date_text(buffer, sizeof buffer));
}

void BTime::hms_text(BString& string) const {
  char buffer[text_room];
  string.assign_text(buffer, hms_text(buffer, sizeof buffer));
}

void BTime::append_time(BString& string) const {
  char buffer[text_room];
  string.append_text(buffer, time_text(buffer, sizeof buffer));
}
