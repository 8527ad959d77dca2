#pragma once
// What the worker does with a stored record besides filing it: the speed text, the fresh
// position report for the base page, and the alert decision shared by all units.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "dp_record.h"
#include "wall_time.h"

namespace RecordProcessing {

// "<heading> @ <speed, one decimal> MPH|KPH"; speed steps are 0.3 knot.
QString SpeedText(const DPRecord& record, bool isMiles);

// "+045.500000-122.250000<description>," CR LF <time text> CR LF <speed text>
QString FreshReportText(const DPRecord& record, const QString& description, const QString& lastText, bool isMiles);

// "Vehicle in alert zone:" CR LF <description> "," CR LF <time text> "," CR LF <chain>
QString AlertMessage(const QString& description, const QString& lastText, const QString& chain);

// The body of a live DataFrame: the unit ID (12 characters), then the packet's filed records
// (14 bytes each, given oldest first) newest first. Only filed records go out: a second already
// on file, a record without a valid time or one with bit 31 set stays off the display as it
// stays out of the hour files, so the display's live view equals what a reload reads back.
// freshMark sets bit 31 of the newest record's time (a partial packet's last record, filed).
QByteArray LiveFrameBody(const QString& unitId, const QByteArray& filedRecords, bool freshMark);

// One alert state for the whole server: a decision passes when the zone chain changed or two
// or more hour boundaries lie between the last passed decision and this one.
class AlertState {
 public:
  bool Decide(const QString& chain, const WallTime& alertTime);

 private:
  QString lastChain_;
  std::optional<int64_t> lastHour_;  // none yet: the first alert always passes
};

}  // namespace RecordProcessing
