#pragma once
#include <QString>
#include <ostream>

#include "dp_record.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A record at the given UTC time (year from 2000 on).
inline DPRecord MakeRecord(int year, int month, int day, int hour, int minute, int second, int32_t lat = 0,
                           int32_t lon = 0, uint16_t speedHeading = 0x0C00) {
  DPRecord r;
  r.time = PackedTime{year - 2000, month, day, hour, minute, second}.Pack();
  r.lat = lat;
  r.lon = lon;
  r.speedHeading = speedHeading;
  return r;
}

// A record of 2024-03-10 15:mm:ss, keyed by its second of the hour.
inline DPRecord RecordAt(int secondOfHour) {
  return MakeRecord(2024, 3, 10, 15, secondOfHour / 60, secondOfHour % 60, secondOfHour, -secondOfHour);
}
