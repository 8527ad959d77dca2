/*
 * Converts between calendar fields and a 32-bit time by shifting and masking, and writes the
 * fields as text. Unpack and Pack use the same shifts, so a change to one must be made in the
 * other. The two validity tests work on the fields, not on the packed number.
 */
#include "packed_time_codec.h"

namespace {

bool IsLeapYear(int fullYear) { return fullYear % 4 == 0 && (fullYear % 100 != 0 || fullYear % 400 == 0); }

int DaysInMonth(int fullYear, int month) {
  static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table directly, so callers must have checked that it is 1 to 12.
  return month == 2 && IsLeapYear(fullYear) ? 29 : kDays[month];
}

QString Two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

PackedTime PackedTime::Unpack(uint32_t time) {
  PackedTime t;
  // Bit 31 is cleared first; left in, it would add 32 to the year.
  t.year = static_cast<int>((time & ~kFreshMark) >> 26);
  t.month = static_cast<int>((time >> 22) & 15);
  t.day = static_cast<int>((time >> 17) & 31);
  t.hour = static_cast<int>((time >> 12) & 31);
  t.minute = static_cast<int>((time >> 6) & 63);
  t.second = static_cast<int>(time & 63);
  return t;
}

PackedTime PackedTime::FromDateTime(const QDateTime& when) {
  const QDate d = when.date();
  const QTime t = when.time();
  return PackedTime{d.year() - kFirstYear, d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

uint32_t PackedTime::Pack() const {
  // Nothing is masked here: a month of 16 would set the lowest bit of the year.
  return (static_cast<uint32_t>(year) << 26) | (static_cast<uint32_t>(month) << 22) |
         (static_cast<uint32_t>(day) << 17) | (static_cast<uint32_t>(hour) << 12) |
         (static_cast<uint32_t>(minute) << 6) | static_cast<uint32_t>(second);
}

bool PackedTime::IsValid() const {
  return year != 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 59;
}

bool PackedTime::IsCalendarTime() const {
  // This return comes first because DaysInMonth needs a valid month and a full year.
  if (year < 0 || year > kLastYear - kFirstYear || month < 1 || month > 12) return false;
  return day >= 1 && day <= DaysInMonth(kFirstYear + year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
         minute <= 59 && second >= 0 && second <= 59;
}

QString PackedTime::UtcText() const {
  return Two(month) + '-' + Two(day) + '-' + Two(year) + ' ' + Two(hour) + ':' + Two(minute) + ':' + Two(second);
}

QString PackedTime::HourKeyText() const { return Two(year) + Two(month) + Two(day) + Two(hour); }
