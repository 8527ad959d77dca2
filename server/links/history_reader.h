#pragma once
// Module1.CollectDataPoints: the history reply's data. For every requested unit, every
// record of its hour files whose time lies between Start and End (both included), newest
// first. The hours are walked from End's hour back to Start's; a record's time is rebuilt
// from the walked hour (minute and second stored, the rest from the hour), so a demo unit's
// file serves every day of the range.
//
// HourFile: DPRecords (14 bytes) back to back in ascending time, no header. A trailing part
// of a record is not data: it is left out and the odd length logged, once per request.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The records whole, in memory: for tests and tools. The display link sends its replies through
// HistoryReply, which never holds them whole.
class HistoryReader {
 public:
  // dataFolder: Module1.DataFolder, with its final slash.
  explicit HistoryReader(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

  struct Result {
    QList<QByteArray> tables;  // one per requested unit, request order: records, 14 bytes each
    QStringList problems;      // log lines: files that could not be read (their hours are skipped) or
                               // whose length is no whole number of records
  };

  // start and end in UTC, years 2001..2031. Each unit folder is listed once per call, and
  // only the hours that have a file are read (a demo unit walks every hour of the range).
  Result CollectDataPoints(const QStringList& unitIds, const QDateTime& start, const QDateTime& end) const;

  // PackedTime of a moment, to the second; and of an hour (minute and second 0).
  static uint32_t PackedKey(const QDateTime& utc);
  static uint32_t HourKey(int year, int month, int day, int hour);

 private:
  QString dataFolder_;
};
