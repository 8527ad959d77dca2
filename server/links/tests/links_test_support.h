#pragma once
// Shared by the links tests: a recording log and hour files (waits: test_wait.h).
#include <QDir>
#include <QFile>
#include <QStringList>

#include "dp_record.h"
#include "record_sinks.h"
#include "test_wait.h"

namespace LinksTest {

class RecordingLog : public LogWriter {
 public:
  void WriteToLog(QString& text) override {
    lines.append(text);
    text.clear();
  }
  QStringList lines;
};

inline uint32_t Packed(int year, int month, int day, int hour, int minute, int second) {
  PackedTime t;
  t.year = year - 2000;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t.Pack();
}

inline QByteArray Record(uint32_t time, int32_t lat = 0, int32_t lon = 0, uint16_t speedHeading = 0) {
  return DPRecord{time, lat, lon, speedHeading}.Bytes();
}

// Writes an hour file "<YYMMDDhh>-<suffix>" into folder/unitId.
inline void WriteHourFile(const QString& folder, const QString& unitId, const QString& name, const QByteArray& bytes) {
  QDir().mkpath(folder + unitId);
  QFile file(folder + unitId + "/" + name);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
}

// The records of a table (14 bytes each) as (time, lat) pairs, for comparisons.
inline QList<QPair<uint32_t, int32_t>> Points(const QByteArray& table) {
  QList<QPair<uint32_t, int32_t>> out;
  for (qsizetype i = 0; i + kRecordSize <= table.size(); i += kRecordSize) {
    const DPRecord r = DPRecord::Read(table, i);
    out.append({r.time, r.lat});
  }
  return out;
}

}  // namespace LinksTest
