#include "time_zone.h"

#include <QTimeZone>
#include <algorithm>

TimeZoneBias ReadTimeZoneBias() { return ReadTimeZoneBias(QDateTime::currentDateTimeUtc()); }

TimeZoneBias ReadTimeZoneBias(const QDateTime& atUtc) {
  const QTimeZone zone = QTimeZone::systemTimeZone();
  TimeZoneBias out;
  out.bias = -zone.standardTimeOffset(atUtc) / 60;
  out.daylightInForce = zone.isDaylightTime(atUtc);
  // A zone that once had daylight time is asked about this year's rule only: whichever half of
  // the year is daylight time, one of these two dates lies in it.
  if (zone.hasDaylightTime()) {
    const int year = atUtc.date().year();
    const QDateTime january(QDate(year, 1, 15), QTime(12, 0), Qt::UTC);
    const QDateTime july(QDate(year, 7, 15), QTime(12, 0), Qt::UTC);
    const int shift =
        std::max({zone.daylightTimeOffset(atUtc), zone.daylightTimeOffset(january), zone.daylightTimeOffset(july)});
    out.daylightBias = -shift / 60;
    out.hasDaylightRule = shift != 0;
  }
  return out;
}
