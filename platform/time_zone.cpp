#include "time_zone.h"

#include <QTimeZone>
#include <algorithm>

TimeZoneBias ReadTimeZoneBias() { return ReadTimeZoneBias(QDateTime::currentDateTimeUtc()); }

// Taken from the offsets the zone really has, not from its declared standard time: some zones
// declare summer time standard and shift back in winter, others leave daylight time for a month.
// The lowest offset of the moment and the two halves of its year is standard time, so
// bias + daylight bias is always the offset in force.
TimeZoneBias ReadTimeZoneBias(const QDateTime& atUtc) {
  const QTimeZone zone = QTimeZone::systemTimeZone();
  const int year = atUtc.date().year();
  const int now = zone.offsetFromUtc(atUtc);
  const int january = zone.offsetFromUtc(QDateTime(QDate(year, 1, 15), QTime(12, 0), Qt::UTC));
  const int july = zone.offsetFromUtc(QDateTime(QDate(year, 7, 15), QTime(12, 0), Qt::UTC));
  const int standard = std::min({now, january, july});
  const int highest = std::max({now, january, july});

  TimeZoneBias out;
  out.bias = -standard / 60;
  out.daylightInForce = now != standard;
  out.daylightBias = -((out.daylightInForce ? now : highest) - standard) / 60;
  out.hasDaylightRule = highest != standard;
  return out;
}
