#include "history_reader.h"

#include <QFile>
#include <QHash>
#include <cctype>
#include <cstring>
#include <functional>

#include "dp_record.h"
#include "hour_file_index.h"

namespace {

// Unit IDs name folders: anything but 12 hex digits (a path, say) has no files.
bool IsUnitId(const QString& id) {
  if (id.size() != 12) return false;
  for (QChar c : id)
    if (!isxdigit(c.toLatin1())) return false;
  return true;
}

// Walks the hours from End's down to Start's, both included, level by level as the
// calendar fields go: days a month does not have are walked too (a demo unit has
// records on them). Stops as soon as a level falls below Start's with the levels above
// it equal to Start's. visit returns false to stop the walk.
void WalkHours(const QDate& s, int sh, const QDate& e, int eh, const std::function<bool(int, int, int, int)>& visit) {
  for (int y = e.year(); y >= s.year(); --y) {
    for (int m = (y == e.year()) ? e.month() : 12; m >= 1; --m) {
      if (y == s.year() && m < s.month()) return;
      const bool endMonth = y == e.year() && m == e.month();
      for (int d = endMonth ? e.day() : 31; d >= 1; --d) {
        if (y == s.year() && m == s.month() && d < s.day()) return;
        const bool endDay = endMonth && d == e.day();
        const bool startDay = y == s.year() && m == s.month() && d == s.day();
        for (int h = endDay ? eh : 23; h >= 0; --h) {
          if (startDay && h < sh) return;
          if (!visit(y - 2000, m, d, h)) return;
        }
      }
    }
  }
}

}  // namespace

uint32_t HistoryReader::HourKey(int year, int month, int day, int hour) {
  return static_cast<uint32_t>((((year * 16 + month) * 32 + day) * 32 + hour) * 4096);
}

uint32_t HistoryReader::PackedKey(const QDateTime& utc) {
  const QDate d = utc.date();
  const QTime t = utc.time();
  return HourKey(d.year() - 2000, d.month(), d.day(), t.hour()) + static_cast<uint32_t>(t.minute() * 64 + t.second());
}

HistoryReader::Result HistoryReader::CollectDataPoints(const QStringList& unitIds, const QDateTime& start,
                                                       const QDateTime& end) const {
  Result result;
  result.tables.resize(unitIds.size());
  const QDateTime s = start.toUTC();
  const QDateTime e = end.toUTC();
  const uint32_t startKey = PackedKey(s);
  const uint32_t endKey = PackedKey(e);

  QList<HourFileIndex> indexes;  // per requested unit; each folder listed once
  QHash<QString, qsizetype> listed;
  QList<bool> valid;
  for (const QString& id : unitIds) {
    valid.append(IsUnitId(id));
    if (!valid.last()) {
      indexes.append(HourFileIndex());
      continue;
    }
    const auto it = listed.constFind(id);
    if (it != listed.constEnd()) {
      indexes.append(indexes.at(*it));
      continue;
    }
    listed.insert(id, indexes.size());
    indexes.append(HourFileIndex::List(dataFolder_ + id + QLatin1Char('/'), HourFileIndex::IsDemoUnit(id)));
  }

  QFile file;
  WalkHours(s.date(), s.time().hour(), e.date(), e.time().hour(), [&](int y, int m, int d, int h) {
    const uint32_t hourKey = HourKey(y, m, d, h);
    bool pastStart = false;
    for (qsizetype u = 0; u < unitIds.size(); ++u) {
      if (!valid.at(u)) continue;
      const QString path = indexes.at(u).Find(y, m, d, h);
      if (path.isEmpty()) continue;
      file.setFileName(path);
      if (!file.open(QIODevice::ReadOnly)) {
        result.problems.append(QStringLiteral("History: cannot read \"%1\": %2").arg(path, file.errorString()));
        continue;
      }
      const QByteArray image = file.readAll();
      file.close();
      // Newest first; a trailing part of a record is not data.
      QByteArray& table = result.tables[u];
      const char* bytes = image.constData();
      for (qsizetype n = image.size() / kRecordSize - 1; n >= 0; --n) {
        const char* record = bytes + n * kRecordSize;
        const uint32_t stored = ReadU32(record);
        const uint32_t time = (stored & (kFreshMark | 0xFFFu)) | hourKey;
        const uint32_t key = time & ~kFreshMark;
        if (key < startKey) {
          pastStart = true;  // only in Start's own hour: nothing older is in range
          break;
        }
        if (key > endKey) continue;
        const qsizetype at = table.size();
        if (table.capacity() < at + kRecordSize) table.reserve(qMax<qsizetype>(2 * at, 1000 * kRecordSize));
        table.resize(at + kRecordSize);
        WriteU32(table.data() + at, time);
        std::memcpy(table.data() + at + 4, record + 4, kRecordSize - 4);
      }
    }
    return !pastStart;
  });
  return result;
}
