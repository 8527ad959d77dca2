#pragma once
// Times of the data server. Local times are wall-clock values: UTC minus the time-zone bias
// that start-up took once (minutes west of UTC), so a daylight change during a run does not
// shift them. Kept as seconds since 2000-01-01 00:00:00 of the wall clock.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

#include "dp_record.h"

struct WallTime {
  int64_t seconds = 0;  // since 2000-01-01 00:00:00

  static WallTime FromFields(int year, int month, int day, int hour, int minute, int second, bool* valid);
  // The instant's own wall-clock fields; an invalid date-time gives the epoch.
  static WallTime FromDateTime(const QDateTime& utc);
  int Year() const;                                    // full year
  int Month() const;
  int Day() const;
  int Hour() const { return static_cast<int>(((seconds % 86400) + 86400) % 86400 / 3600); }
  int Minute() const { return static_cast<int>(((seconds % 3600) + 3600) % 3600 / 60); }
  int Second() const { return static_cast<int>(((seconds % 60) + 60) % 60); }
  int64_t HourNumber() const;       // whole hours since the epoch (for counting hour boundaries)
  QDateTime ToUtcDateTime() const;  // the same fields as a QDateTime in UTC
};

namespace LocalTime {

// frmMain.UtcToLocal of a record's UTC fields: the instant minus totalBias minutes. A date
// that does not exist (30 February) beeps (through onInvalid) and gives 2000-01-01 00:00:00.
WallTime UtcToLocal(const PackedTime& utc, int totalBias, const std::function<void()>& onInvalid);
// The same for a UTC text "MM-DD-YY hh:mm:ss" (YY stands for 20YY); a text that is no valid
// date and time is treated like a date that does not exist.
WallTime UtcToLocal(const QString& utcText, int totalBias, const std::function<void()>& onInvalid);

// "mm/dd/yy Hh:Nn:Ssa/p": 12-hour clock, "a" or "p".
QString TimeText(const WallTime& local);

// The present local time.
WallTime LocalNow(int totalBias);

// "yymmddhh" of a local time: the local part of an hour file's name.
QString LocalHourText(const WallTime& local);

}  // namespace LocalTime
