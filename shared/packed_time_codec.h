#pragma once
// PackedTime: the 32-bit time of a data point, as the units send it, the hour files keep it and
// the data frames carry it, always UTC:
//   bits 30-26 year - 2000 (0-31: 2000 to 2031), 25-22 month, 21-17 day, 16-12 hour,
//   11-6 minute, 5-0 second; bit 31 is FreshMark, no part of the time.
// Packed values of real times ascend with the time, so they compare as times.
//
// Two rules tell which values are times; they differ on purpose:
// - IsValid, the data server's intake rule: year field not 0, the day up to 31 in every month.
//   It decides which records the server stores, so it stays as the stored files have it.
// - IsCalendarTime, the display's: a real date (the month's length, 29 February only in leap
//   years) and time of day, any year field (0 is 2000). Everything shown or compared as a date
//   uses this one.
#include <QDateTime>
#include <QString>
#include <cstdint>

constexpr uint32_t kFreshMark = 0x80000000u;

struct PackedTime {
  static constexpr int kFirstYear = 2000;
  static constexpr int kLastYear = 2031;

  int year = 0;  // year - 2000
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;

  static PackedTime Unpack(uint32_t time);  // masks off bit 31
  // The calendar fields of a date-time as they are, with no time-zone shift, to the whole second.
  // Only years kFirstYear..kLastYear fit the packed form (HoldsYear).
  static PackedTime FromDateTime(const QDateTime& when);
  static bool HoldsYear(int fullYear) { return fullYear >= kFirstYear && fullYear <= kLastYear; }
  uint32_t Pack() const;

  bool IsValid() const;
  bool IsCalendarTime() const;

  // "MM-DD-YY hh:mm:ss", each field two digits with a leading zero, as received.
  QString UtcText() const;
  // "YYMMDDhh": names an hour file by its UTC hour.
  QString HourKeyText() const;
};
