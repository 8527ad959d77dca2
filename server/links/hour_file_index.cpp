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
  const auto it = byHour_.constFind(demo_ ? hour : Key(year, month, day, hour));
  return it == byHour_.constEnd() ? QString() : folder_ + *it;
}

void HourFileIndex::ForEachNewestFirst(int from, int to, const Visit& visit) const {
  if (demo_ || from > to) return;
  auto it = byHour_.upperBound(to);
  while (it != byHour_.constBegin()) {
    --it;
    const int key = it.key();
    if (key < from) return;
    const int hour = key % 100, day = key / 100 % 100, month = key / 10000 % 100, year = key / 1000000;
    // Names that no calendar walk reaches (month 13, hour 24, day 0) are no hour files.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23) continue;
    if (!visit(year, month, day, hour, folder_ + it.value())) return;
  }
}
