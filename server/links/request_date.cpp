/*
 * Matches the whole text against one pattern, then lets QDate and QTime reject impossible values
 * such as 2/30 or minute 75. Missing time parts count as zero.
 */
#include "request_date.h"

#include <QRegularExpression>

namespace RequestDate {

std::optional<QDateTime> Parse(const QString& text) {
  static const QRegularExpression form(QStringLiteral(
      R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\s*([AaPp][Mm]))?)?\s*$)"));
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
  if (!date.isValid() || date.year() < kFirstYear || date.year() > kLastYear) return std::nullopt;
  int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
  const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
  const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
  const QString half = m.captured(7).toUpper();
  if (!half.isEmpty()) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // Hour 12 wraps to 0 before the PM offset: 12 AM becomes 0, 12 PM stays 12 and 9 PM becomes
    // 21. Without AM or PM the hour is taken as 24-hour time.
    hour = (hour % 12) + (half == QLatin1String("PM") ? 12 : 0);
  }
  const QTime time(hour, minute, second);
  if (!time.isValid()) return std::nullopt;
  return QDateTime(date, time, Qt::UTC);
}

}  // namespace RequestDate
