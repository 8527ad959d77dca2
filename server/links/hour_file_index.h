#pragma once
// The hour files of one unit folder, listed once and looked up by UTC hour.
// An hour file is named by its UTC hour "YYMMDDhh", then "-" and informative text; only the
// first name (in name order) with a given prefix counts. A demo unit (ID starting with eleven
// zeros) is served from the first file of the same hour of the day, whatever its date.
#include <QHash>
#include <QString>

class HourFileIndex {
 public:
  // Lists folder (with its final slash). A missing folder lists nothing.
  static HourFileIndex List(const QString& folder, bool demoUnit);

  // Full path of the hour file for that UTC hour (year - 2000, month, day, hour), or "".
  QString Find(int year, int month, int day, int hour) const;

  static bool IsDemoUnit(const QString& unitId);

 private:
  QString folder_;
  bool demo_ = false;
  QHash<int, QString> byHour_;  // YYMMDDhh (or hh for a demo unit) -> file name
};
