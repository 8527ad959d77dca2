#include "hour_file_index.h"

#include <QDir>
#include <QStringList>

namespace {

// The decimal value of text[from, from + count) when all are digits, else -1.
int DigitsAt(const QString& text, int from, int count) {
  int value = 0;
  for (int i = from; i < from + count; ++i) {
    const QChar c = text.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
    value = value * 10 + (c.unicode() - '0');
  }
  return value;
}

}  // namespace

bool HourFileIndex::IsDemoUnit(const QString& unitId) { return unitId.startsWith(QLatin1String("00000000000")); }

HourFileIndex HourFileIndex::List(const QString& folder, bool demoUnit) {
  HourFileIndex index;
  index.folder_ = folder;
  index.demo_ = demoUnit;
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  index.byHour_.reserve(names.size());
  for (const QString& name : names) {
    if (name.size() < 9 || name.at(8) != QLatin1Char('-')) continue;
    // Demo pattern "??????hh-*": any six characters, then the hour.
    const int key = demoUnit ? DigitsAt(name, 6, 2) : DigitsAt(name, 0, 8);
    if (key < 0) continue;
    if (!index.byHour_.contains(key)) index.byHour_.insert(key, name);  // names come sorted: keep the first
  }
  return index;
}

QString HourFileIndex::Find(int year, int month, int day, int hour) const {
  const int key = demo_ ? hour : ((year * 100 + month) * 100 + day) * 100 + hour;
  const auto it = byHour_.constFind(key);
  return it == byHour_.constEnd() ? QString() : folder_ + *it;
}
