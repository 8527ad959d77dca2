#include "history_reader.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <cstring>
#include <functional>

#include "dp_record.h"
#include "hex_text.h"
#include "hour_file_index.h"

namespace {

// Unit IDs name folders: anything but 12 hex digits (a path, say) has no files.
bool IsUnitId(const QString& id) { return id.size() == 12 && IsHexText(id); }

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
  // Each unit is read once, however often the request names it (its tables share the bytes).
  QHash<QString, qsizetype> done;
  for (qsizetype u = 0; u < unitIds.size(); ++u) {
    const QString& id = unitIds.at(u);
    if (!IsUnitId(id)) continue;
    const auto it = done.constFind(id);
    if (it != done.constEnd()) {
      result.tables[u] = result.tables.at(*it);
      continue;
    }
    done.insert(id, u);
    result.tables[u] = UnitRecords(id, s, e, result.problems);
  }
  return result;
}

QByteArray HistoryReader::UnitRecords(const QString& unitId, const QDateTime& s, const QDateTime& e,
                                      QStringList& problems) const {
  const bool demo = HourFileIndex::IsDemoUnit(unitId);
  const HourFileIndex index = HourFileIndex::List(dataFolder_ + unitId + QLatin1Char('/'), demo);
  QByteArray table;
  if (index.IsEmpty()) return table;
  const uint32_t startKey = PackedKey(s);
  const uint32_t endKey = PackedKey(e);

  QFile file;
  // Each file's problem once per request: a demo unit's file is read once a day of the range.
  QSet<QString> reported;
  const auto report = [&](const QString& path, const QString& line) {
    if (!reported.contains(path)) {
      reported.insert(path);
      problems.append(line);
    }
  };
  // Appends the records of one hour file in range, newest first; false once a record lies
  // before Start (only in Start's own hour: nothing older is in range).
  const auto readHour = [&](int y, int m, int d, int h, const QString& path) {
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
      report(path, QStringLiteral("History: cannot read \"%1\": %2").arg(path, file.errorString()));
      return true;
    }
    const QByteArray image = file.readAll();
    file.close();
    const uint32_t hourKey = HourKey(y, m, d, h);
    const char* bytes = image.constData();
    // A trailing part of a record is not data; the whole records before it still are.
    if (image.size() % kRecordSize != 0)
      report(path, QStringLiteral("Error: Incorrect file length for file \"%1\" (length = %2")
                       .arg(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1))
                       .arg(image.size()));
    for (qsizetype n = image.size() / kRecordSize - 1; n >= 0; --n) {
      const char* record = bytes + n * kRecordSize;
      const uint32_t time = (ReadU32(record) & (kFreshMark | 0xFFFu)) | hourKey;
      const uint32_t key = time & ~kFreshMark;
      if (key < startKey) return false;
      if (key > endKey) continue;
      const qsizetype at = table.size();
      if (table.capacity() < at + kRecordSize) table.reserve(qMax<qsizetype>(2 * at, 1000 * kRecordSize));
      table.resize(at + kRecordSize);
      WriteU32(table.data() + at, time);
      std::memcpy(table.data() + at + 4, record + 4, kRecordSize - 4);
    }
    return true;
  };

  if (demo) {
    // The same hour-of-day file serves every walked day, so every hour of the range is walked.
    WalkHours(s.date(), s.time().hour(), e.date(), e.time().hour(), [&](int y, int m, int d, int h) {
      const QString path = index.Find(y, m, d, h);
      return path.isEmpty() || readHour(y, m, d, h, path);
    });
  } else {
    // Only the hours that have a file: a range of decades costs what the folder holds.
    const auto key = [](const QDateTime& t) {
      return HourFileIndex::Key(t.date().year() - 2000, t.date().month(), t.date().day(), t.time().hour());
    };
    index.ForEachNewestFirst(key(s), key(e), readHour);
  }
  return table;
}
