#pragma once
// One unit's DataFrame of a history reply (data_frame.h), built in two passes so that its
// memory stays small whatever the range holds (decades of a demo unit are millions of
// records):
//  - Plan(): walks the hour files as HistoryReader describes, counting the records in range
//    and hashing them; it works in slices of a given time, so the server goes on answering
//    units between slices;
//  - Next(): then hands out the frame's bytes, header first, a bounded piece at a time,
//    reading the files again. Each hour's records are checked against the plan: a file that
//    changed meanwhile (rewritten by hand, a record inserted into it) cannot be sent under
//    the planned header, and Next() reports it instead.
// The bytes equal DataFrame::Build(unit ID, the records HistoryReader collects).
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "hash_code.h"
#include "hour_file_index.h"

class HistoryReply {
 public:
  // dataFolder with its final slash; start and end in UTC, both included.
  HistoryReply(const QString& dataFolder, const QString& unitId, const QDateTime& start, const QDateTime& end,
               const Hash::HashKeys& keys);

  bool Planned() const { return planned_; }
  // Plans for about budgetMs (0: to the end); the log lines of files with problems go to
  // problems, each file once.
  void Plan(qint64 budgetMs, QStringList* problems);
  qint64 RecordCount() const { return records_; }
  qint64 FrameSize() const;
  // The most records one frame carries: the display reads lengths below 2^31. Hours that would
  // pass it are left out, oldest first. Tests set a smaller limit before planning.
  qint64 MaxRecords() const;
  void SetMaxRecords(qint64 limit) { maxRecords_ = limit; }

  // The next bytes of the frame (whole hours, about maxBytes); empty once all are out. After
  // a problem (its log line in *problem) the frame cannot be completed.
  QByteArray Next(qsizetype maxBytes, QString* problem);
  bool Done() const { return planned_ && headerSent_ && nextHour_ >= planned_hours_.size(); }

 private:
  struct HourRef {
    uint8_t year, month, day, hour;
  };
  struct PlannedHour {
    HourRef ref;
    uint32_t end;        // the file's whole records when planned: later appends are not sent
    uint32_t stop;       // records below this index are not read
    uint32_t count;      // records sent
    uint32_t hashAfter;  // the frame's hash after them
  };
  // Appends this hour's records in range (newest first, times rebuilt from the hour) to out,
  // or only counts and hashes them when out is null. False once a record lies before Start.
  bool ReadHour(const HourRef& ref, const QByteArray& image, uint32_t end, uint32_t stopAt, uint32_t* stop,
                uint32_t* count, uint32_t* hash, QByteArray* out) const;
  QByteArray Image(const HourRef& ref, QStringList* problems, QString* path);

  QString unitId_;
  QByteArray unitBytes_;
  Hash::HashKeys keys_;
  HourFileIndex index_;
  bool demo_ = false;
  uint32_t startKey_ = 0, endKey_ = 0;
  std::vector<HourRef> hours_;  // the hours with a file, newest first
  size_t nextToPlan_ = 0;
  bool planned_ = false;
  std::vector<PlannedHour> planned_hours_;
  qint64 records_ = 0;
  qint64 maxRecords_ = 0;  // 0: as many as the length field takes
  uint32_t hash_ = 0;
  QSet<QString> reported_;
  QHash<QString, QByteArray> demoImages_;  // a demo unit's few files, read once
  qint64 demoImageBytes_ = 0;
  bool headerSent_ = false;
  size_t nextHour_ = 0;
  uint32_t sendHash_ = 0;
};
