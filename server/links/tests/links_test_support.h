#pragma once
// Shared by the links tests: an event loop, waits that run it, a recording log, hour files.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <functional>

#include "dp_record.h"
#include "record_sinks.h"

namespace LinksTest {

inline void EnsureCoreApp() {
  static int argc = 1;
  static char name[] = "server_links_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

inline bool Until(const std::function<bool()>& condition, int timeoutMs = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::usleep(300);
  }
  return true;
}

inline void Settle(int ms) {
  Until([] { return false; }, ms);
}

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
