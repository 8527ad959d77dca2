#pragma once
// The name of an hour file: "YYMMDDhh-" and then any text. The first eight characters are the
// UTC hour the file holds (two digits each, the year counted from 2000), the ninth a "-"; the
// rest (the local hour and bias as the server first wrote them) says nothing about the file.
// Every program that finds an hour file by its hour reads the name here: the data server when
// it files records and when it answers history requests, and the display's visit search.
#include <QString>
#include <optional>
#include <string_view>

struct HourFileName {
  int year = 0;  // year - 2000, 0..99
  int month = 0;
  int day = 0;
  int hour = 0;

  // The fields of a name of that form; nullopt when the first eight characters are not all
  // digits or the ninth is not "-". The fields are as written: "24133199-" gives month 13.
  static std::optional<HourFileName> Parse(std::string_view name);
  static std::optional<HourFileName> Parse(const QString& name);
  // The hour of day of a name "??????hh-…" (any six characters, then the hour's two digits and
  // "-"), or -1: a demo unit's files are found by the hour of day alone.
  static int HourOfDay(const QString& name);

  // YYMMDDhh as one number, ordered as the hours are.
  int Key() const { return ((year * 100 + month) * 100 + day) * 100 + hour; }
  // Month 1-12, day 1-31 and hour 0-23: an hour that a walk over the calendar's days 1 to 31
  // of every month can name (the day's existence in its month is not checked).
  bool InCalendarRange() const { return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23; }
};
