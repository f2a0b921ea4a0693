// Calendar-time record: a time in seconds since 1970 with its calendar fields, the texts
// that stamp a run, and the field-wise difference that turns two stamps into a duration.
#pragma once

#include <cstddef>
#include <cstdint>

class BString;

class BTime {
public:
  // The current time, as UTC fields when utc is nonzero, else as local time.
  explicit BTime(int utc = 0);

  // Sets time to the current time and fills the fields.
  void now(int utc);
  // Fills the calendar fields from time (UTC or local as the utc field says). A time the
  // calendar cannot hold raises an RTException.
  void set_from();
  void copy(const BTime& other) { *this = other; }
  int64_t value() const { return time; }
  // Subtracts other field by field, borrowing as a clock does (a day counts 24 hours, a
  // borrowed month its length in this record's year, a borrowed year 365 days in yearday).
  // time becomes the difference of the two times. The record then holds a duration, not
  // a date; its hms_text is right for durations under a month.
  void difference(const BTime& other);

  // Texts, at most 79 characters. The BString forms replace the string's text (append_time
  // appends); the buffer forms write into buffer (size bytes with the terminator, cut to
  // fit) and return the length written.
  // "%02d:%02d:%02d %d/%d/%02d": hour, minute, second, month, day, year - 2000.
  void text(BString& string) const;
  int text(char* buffer, size_t size) const;
  // "%d/%d/%02d": month, day, year - 2000.
  void date_text(BString& string) const;
  int date_text(char* buffer, size_t size) const;
  // "%02d:%02d:%02d": hours (hour + 24 x day), minutes, seconds of a duration.
  void hms_text(BString& string) const;
  int hms_text(char* buffer, size_t size) const;
  // Appends "%02d:%02d:%02d": hour, minute, second.
  void append_time(BString& string) const;
  int time_text(char* buffer, size_t size) const;

  int64_t time = 0;   // seconds since 1970-01-01 00:00 UTC
  int32_t utc = 0;    // nonzero: the fields below are UTC; 0: local time
  int32_t second = 0; // 0..60
  int32_t minute = 0;
  int32_t hour = 0;
  int32_t day = 0;    // day of the month, 1..31
  int32_t month = 0;  // 1..12
  int32_t year = 0;   // full year
  int32_t weekday = 0;  // 0..6, Sunday = 0
  int32_t yearday = 0;  // 1..366
  int32_t daylight = 0; // the system's daylight-saving flag
};
