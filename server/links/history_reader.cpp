/*
 * Collects whole record tables in memory by running a HistoryReply per distinct unit to its end
 * and cutting the frame's header off. Repeated units reuse the first table.
 */
#include "history_reader.h"

#include <QHash>

#include "history_reply.h"
#include "packed_time_codec.h"

uint32_t HistoryReader::HourKey(int year, int month, int day, int hour) {
  return PackedTime{year, month, day, hour, 0, 0}.Pack();
}

uint32_t HistoryReader::PackedKey(const QDateTime& utc) { return PackedTime::FromDateTime(utc).Pack(); }

HistoryReader::Result HistoryReader::CollectDataPoints(const QStringList& unitIds, const QDateTime& start,
                                                       const QDateTime& end) const {
  Result result;
  result.tables.resize(unitIds.size());
  // Each unit is read once, however often the request names it (its tables share the bytes).
  QHash<QString, qsizetype> done;
  for (qsizetype u = 0; u < unitIds.size(); ++u) {
    const QString& id = unitIds.at(u);
    const auto it = done.constFind(id);
    if (it != done.constEnd()) {
      result.tables[u] = result.tables.at(*it);
      continue;
    }
    done.insert(id, u);
    HistoryReply reply(dataFolder_, id, start, end, {});
    // A budget of 0 plans to the end, which FrameSize() needs; asking for that size then yields
    // the whole frame in one call.
    reply.Plan(0, &result.problems);
    QString problem;
    const QByteArray frame = reply.Next(reply.FrameSize(), &problem);
    if (!problem.isEmpty()) result.problems.append(problem);
    // Only the records stay: the hash, the length and the unit ID are cut off.
    result.tables[u] = frame.mid(Hash::kLongHeaderSize + id.toLatin1().size());
  }
  return result;
}
