/*
 * Builds the report, alert and live-frame contents for filed records and decides which alerts
 * pass. Everything but AlertState::Decide works from its arguments alone.
 */
#include "record_processing.h"

#include <cstdlib>

namespace RecordProcessing {
namespace {

const char* const kHeadings[16] = {"N", "N-NE", "NE", "E-NE", "E", "E-SE", "SE", "S-SE",
                                   "S", "S-SW", "SW", "W-SW", "W", "W-NW", "NW", "N-NW"};

// Sign and zeros fill 11 characters, so 27300000 gives +045.500000 and two values can stand side
// by side without a separator.
QString Degrees(int32_t value) { return QString::asprintf("%+011.6f", value / 600000.0); }

}  // namespace

QString SpeedText(const DPRecord& record, bool isMiles) {
  const double speed = record.Speed() * 0.3 * (isMiles ? 1.15077845 : 1.8519984);
  return QString::fromLatin1(kHeadings[record.Heading() & 15]) + QStringLiteral(" @ ") +
         QString::number(speed, 'f', 1) + (isMiles ? QStringLiteral(" MPH") : QStringLiteral(" KPH"));
}

QString FreshReportText(const DPRecord& record, const QString& description, const QString& lastText, bool isMiles) {
  return Degrees(record.lat) + Degrees(record.lon) + description + QStringLiteral(",\r\n") + lastText +
         QStringLiteral("\r\n") + SpeedText(record, isMiles);
}

QString AlertMessage(const QString& description, const QString& lastText, const QString& chain) {
  return QStringLiteral("Vehicle in alert zone:\r\n") + description + QStringLiteral(",\r\n") + lastText +
         QStringLiteral(",\r\n") + chain;
}

QByteArray LiveFrameBody(const QString& unitId, const QByteArray& filedRecords, bool freshMark) {
  QByteArray body = unitId.toLatin1();
  const qsizetype newest = body.size();
  body.reserve(newest + filedRecords.size());
  for (qsizetype at = filedRecords.size() - kRecordSize; at >= 0; at -= kRecordSize)
    body.append(filedRecords.constData() + at, kRecordSize);
  // The newest record directly follows the ID, and its first byte holds the top bits of its time.
  // The size test covers a packet with no filed records.
  if (freshMark && body.size() > newest) body[newest] = static_cast<char>(body[newest] | 0x80);
  return body;
}

bool AlertState::Decide(const QString& chain, const WallTime& alertTime) {
  const int64_t hour = alertTime.HourNumber();
  // With the last pass in hour 100, the same chain is held back in hour 101 and passes in 102, or
  // in 98 if times run backwards. A held-back alert leaves the stored hour alone, so steady alerts
  // still pass every second hour.
  const bool passes = chain != lastChain_ || !lastHour_ || std::llabs(hour - *lastHour_) >= 2;
  if (passes) {
    lastChain_ = chain;
    lastHour_ = hour;
  }
  return passes;
}

}  // namespace RecordProcessing
