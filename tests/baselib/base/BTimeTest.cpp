// BTime: calendar fields from known times, the texts, and the field-wise difference.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/BString.h"
#include "base/BTime.h"
#include "base/RTException.h"

namespace {

// A UTC record for a time given as seconds since 1970.
BTime utc_at(int64_t seconds) {
  BTime t(1);
  t.time = seconds;
  t.set_from();
  return t;
}

// Seconds since 1970 of a UTC date and time.
int64_t utc_seconds(int year, int month, int day, int hour, int minute, int second) {
  struct tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return static_cast<int64_t>(timegm(&fields));
}

std::string hms(const BTime& t) {
  char buffer[80];
  t.hms_text(buffer, sizeof buffer);
  return buffer;
}

}  // namespace

TEST(BTime, FieldsAndTextsOfAKnownTime) {
  // 2024-02-29 13:05:09 UTC, a Thursday, day 60 of a leap year.
  const BTime t = utc_at(1709211909);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 5);
  EXPECT_EQ(t.second, 9);
  EXPECT_EQ(t.weekday, 4);
  EXPECT_EQ(t.yearday, 60);
  EXPECT_EQ(t.daylight, 0);
  EXPECT_EQ(t.value(), 1709211909);

  char buffer[80];
  EXPECT_EQ(t.text(buffer, sizeof buffer), 16);
  EXPECT_STREQ(buffer, "13:05:09 2/29/24");
  EXPECT_EQ(t.date_text(buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "2/29/24");
  EXPECT_EQ(t.time_text(buffer, sizeof buffer), 8);
  EXPECT_STREQ(buffer, "13:05:09");
  // A small buffer gets a cut text, never an overrun.
  char small[6];
  EXPECT_EQ(t.text(small, sizeof small), 5);
  EXPECT_STREQ(small, "13:05");

  const BTime first = utc_at(0);
  first.text(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "00:00:00 1/1/-30");
  EXPECT_EQ(first.weekday, 4);
  EXPECT_EQ(first.yearday, 1);
}

TEST(BTime, TextsIntoBStrings) {
  const BTime t = utc_at(1709211909);  // 2024-02-29 13:05:09 UTC
  BString s("old text that is replaced");
  t.text(s);
  EXPECT_STREQ(s.c_str(), "13:05:09 2/29/24");
  EXPECT_EQ(s.length(), 16);
  t.date_text(s);
  EXPECT_STREQ(s.c_str(), "2/29/24");
  s.assign_text("Run at ");
  t.append_time(s);
  EXPECT_STREQ(s.c_str(), "Run at 13:05:09");
  EXPECT_EQ(s.length(), 15);
  BTime run = utc_at(1709211909 + 2 * 86400 + 3661);
  run.difference(t);
  BString empty;  // a string that owns nothing yet
  run.hms_text(empty);
  EXPECT_STREQ(empty.c_str(), "49:01:01");
}

TEST(BTime, LocalFieldsFollowTheTimeZone) {
  const char* saved = getenv("TZ");
  std::string old = saved ? saved : "";
  setenv("TZ", "UTC+5", 1);  // five hours behind UTC
  tzset();
  BTime t(0);
  t.time = utc_seconds(2024, 1, 1, 3, 0, 0);
  t.set_from();
  EXPECT_EQ(t.year, 2023);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 31);
  EXPECT_EQ(t.hour, 22);
  EXPECT_EQ(t.yearday, 365);
  if (saved)
    setenv("TZ", old.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(BTime, NowIsTheCurrentTime) {
  const int64_t before = static_cast<int64_t>(::time(nullptr));
  BTime t(1);
  const int64_t after = static_cast<int64_t>(::time(nullptr));
  EXPECT_GE(t.value(), before);
  EXPECT_LE(t.value(), after);
  BTime copy(1);
  copy.copy(t);
  EXPECT_EQ(copy.value(), t.value());
  EXPECT_EQ(copy.second, t.second);
  EXPECT_EQ(copy.yearday, t.yearday);
}

TEST(BTime, DifferenceAsDuration) {
  struct Case {
    int64_t later, earlier;
    const char* duration;
  };
  const Case cases[] = {
      // Same day, seconds and minutes borrow.
      {utc_seconds(2024, 5, 7, 12, 0, 10), utc_seconds(2024, 5, 7, 11, 59, 50), "00:00:20"},
      {utc_seconds(2024, 5, 7, 14, 30, 0), utc_seconds(2024, 5, 7, 9, 45, 30), "04:44:30"},
      // Over midnight: the extra day counts as 24 hours.
      {utc_seconds(2024, 5, 8, 0, 0, 10), utc_seconds(2024, 5, 7, 23, 59, 50), "00:00:20"},
      {utc_seconds(2024, 5, 8, 10, 0, 0), utc_seconds(2024, 5, 7, 9, 0, 0), "25:00:00"},
      {utc_seconds(2024, 5, 10, 1, 2, 3), utc_seconds(2024, 5, 7, 1, 2, 3), "72:00:00"},
      // Over the end of a month and of a year.
      {utc_seconds(2023, 2, 1, 0, 0, 10), utc_seconds(2023, 1, 31, 23, 59, 50), "00:00:20"},
      {utc_seconds(2023, 3, 1, 1, 0, 0), utc_seconds(2023, 2, 28, 0, 0, 0), "25:00:00"},
      {utc_seconds(2024, 1, 1, 0, 0, 5), utc_seconds(2023, 12, 31, 23, 0, 0), "01:00:05"},
      // Over the leap day: February 2024 has 29 days.
      {utc_seconds(2024, 3, 1, 0, 0, 10), utc_seconds(2024, 2, 29, 23, 59, 50), "00:00:20"},
      {utc_seconds(2024, 3, 1, 1, 0, 0), utc_seconds(2024, 2, 28, 0, 0, 0), "49:00:00"},
      {utc_seconds(2100, 3, 1, 1, 0, 0), utc_seconds(2100, 2, 28, 0, 0, 0), "25:00:00"},
      {utc_seconds(2000, 3, 1, 1, 0, 0), utc_seconds(2000, 2, 28, 0, 0, 0), "49:00:00"},
  };
  for (const Case& c : cases) {
    // The field-wise duration agrees with the plain difference of the times.
    const int64_t seconds = c.later - c.earlier;
    char plain[16];
    snprintf(plain, sizeof plain, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
             static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    EXPECT_EQ(std::string(plain), c.duration);
    BTime later = utc_at(c.later);
    const BTime earlier = utc_at(c.earlier);
    later.difference(earlier);
    EXPECT_EQ(hms(later), c.duration) << c.later;
    EXPECT_EQ(later.value(), c.later - c.earlier);
    EXPECT_EQ(later.year, 0) << c.later;
  }
}

TEST(BTime, DifferenceFieldsWithoutCalendar) {
  // Fields set by hand: 1 day 02:03:04 minus 03:04:05 borrows through every field.
  BTime a(1), b(1);
  a.time = b.time = 0;
  a.second = 4, a.minute = 3, a.hour = 2, a.day = 2, a.month = 3, a.year = 2024, a.yearday = 62;
  b.second = 5, b.minute = 4, b.hour = 3, b.day = 1, b.month = 3, b.year = 2024, b.yearday = 61;
  a.difference(b);
  EXPECT_EQ(a.second, 59);
  EXPECT_EQ(a.minute, 58);
  EXPECT_EQ(a.hour, 22);
  EXPECT_EQ(a.day, 0);
  EXPECT_EQ(a.yearday, 0);
  EXPECT_EQ(hms(a), "22:58:59");
  // A second difference on a duration keeps month indices in range.
  BTime zero(1);
  zero = a;
  zero.day = 0;
  zero.month = 0;
  BTime one = zero;
  one.day = 1;
  zero.difference(one);
  EXPECT_EQ(zero.day, 29);  // -1 + the 30 days of the November before
  EXPECT_EQ(zero.month, -1);
}

TEST(BTime, TimeOutsideTheCalendarRaises) {
  BTime t(1);
  t.time = INT64_MAX;
  EXPECT_THROW(t.set_from(), RTException);
}
