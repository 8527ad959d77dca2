#pragma once
// The hour files of one unit folder, listed once and looked up by UTC hour.
// An hour file is named by its UTC hour "YYMMDDhh", then "-" and informative text
// (hour_file_name.h); only the first name (in name order) with a given prefix counts. A demo unit (ID starting with
// eleven zeros) is served from the first file of the same hour of the day, whatever its date.
#include <QMap>
#include <QString>
#include <functional>

#include "hour_file_name.h"

class HourFileIndex {
 public:
  // Lists folder (with its final slash). A missing folder lists nothing.
  static HourFileIndex List(const QString& folder, bool demoUnit);

  // Full path of the hour file for that UTC hour (year - 2000, month, day, hour), or "".
  QString Find(int year, int month, int day, int hour) const;

  // For a unit that is no demo unit: the files whose hour lies between from and to (YYMMDDhh,
  // both included), newest first, with the hour's fields, as a walk over every hour from to
  // back to from (days 1 to 31 in every month) would find them. visit returns false to stop.
  using Visit = std::function<bool(int year, int month, int day, int hour, const QString& path)>;
  void ForEachNewestFirst(int from, int to, const Visit& visit) const;

  bool IsEmpty() const { return byHour_.isEmpty(); }
  static bool IsDemoUnit(const QString& unitId);
  static int Key(int year, int month, int day, int hour) { return HourFileName{year, month, day, hour}.Key(); }

 private:
  QString folder_;
  bool demo_ = false;
  QMap<int, QString> byHour_;  // YYMMDDhh (or hh for a demo unit) -> file name
};
