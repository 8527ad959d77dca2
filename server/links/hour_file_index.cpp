/*
 * Lists a folder once into a map sorted by an integer hour key, then answers from that map without
 * reading the folder again. List picks the key form, and Find and ForEachNewestFirst rely on the
 * same demo_ flag, since demo keys carry no date.
 */
#include "hour_file_index.h"

#include <QDir>
#include <QStringList>

#include "hour_file_name.h"

bool HourFileIndex::IsDemoUnit(const QString& unitId) { return unitId.startsWith(QLatin1String("00000000000")); }

HourFileIndex HourFileIndex::List(const QString& folder, bool demoUnit) {
  HourFileIndex index;
  index.folder_ = folder;
  index.demo_ = demoUnit;
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& name : names) {
    // Demo pattern "??????hh-*": any six characters, then the hour.
    const std::optional<HourFileName> parsed = demoUnit ? std::nullopt : HourFileName::Parse(name);
    const int key = demoUnit ? HourFileName::HourOfDay(name) : parsed ? parsed->Key() : -1;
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
  // upperBound gives the first key above to, so the step back before reading lands on the newest
  // hour not later than to.
  auto it = byHour_.upperBound(to);
  while (it != byHour_.constBegin()) {
    --it;
    const int key = it.key();
    if (key < from) return;
    // Splits the key by decimal pairs: 26121409 gives year 26, month 12, day 14, hour 9.
    const HourFileName name{key / 1000000, key / 10000 % 100, key / 100 % 100, key % 100};
    // Names that no calendar walk reaches (month 13, hour 24, day 0) are no hour files.
    if (!name.InCalendarRange()) continue;
    if (!visit(name.year, name.month, name.day, name.hour, folder_ + it.value())) return;
  }
}
