#pragma once
// The machine's time-zone bias in minutes, counted as UTC = local time + bias (positive west of
// Greenwich). Read from the system time zone; TZ is honoured.
#include <QDateTime>

struct TimeZoneBias {
  int bias = 0;          // standard-time bias
  int standardBias = 0;  // added to bias outside daylight time
  int daylightBias = 0;  // added to bias in daylight time (-60 for a one-hour shift)
  bool daylightInForce = false;
  bool hasDaylightRule = false;

  // The bias in force now: UTC = local + TotalBias().
  int TotalBias() const { return bias + (daylightInForce ? daylightBias : standardBias); }
};

TimeZoneBias ReadTimeZoneBias();
// The same at a given instant (tests, and callers that need a fixed moment).
TimeZoneBias ReadTimeZoneBias(const QDateTime& atUtc);
