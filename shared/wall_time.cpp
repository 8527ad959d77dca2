/*
 * Converts between calendar fields and a signed count of seconds from 2000-01-01, and formats that
 * count as text. FromFields and FromDateTime build the count, the UtcToLocal functions and
 * LocalNow shift it by the bias, and the accessors and text functions split it up again. Times
 * before 2000 are negative, so days and hours are rounded down rather than toward zero.
 */
#include "wall_time.h"

#include <QDate>
#include <QRegularExpression>

namespace {

const int64_t kEpochDay = QDate(2000, 1, 1).toJulianDay();

QDate DateOf(int64_t seconds) {
  int64_t days = seconds / 86400;
  // Division truncates toward zero: -1 second gives day 0 with remainder -1, and this step makes
  // it day -1, 31 December 1999.
  if (seconds % 86400 < 0) --days;
  return QDate::fromJulianDay(kEpochDay + days);
}

void Two(QString& out, int v) {
  out += QLatin1Char(static_cast<char>('0' + (v / 10) % 10));
  out += QLatin1Char(static_cast<char>('0' + v % 10));
}

}  // namespace

WallTime WallTime::FromFields(int year, int month, int day, int hour, int minute, int second, bool* valid) {
  // The records of a packet fall on one or two days: the calendar is asked once a day.
  struct Day {
    int year = 0, month = 0, day = 0;
    bool valid = false;
    int64_t number = 0;
  };
  // Each thread has its own cached day, so no lock is needed. Invalid dates are cached too, with
  // valid false.
  thread_local Day last;  // day 0 of month 0 of year 0: no date, as the calendar says
  if (year != last.year || month != last.month || day != last.day) {
    const QDate date(year, month, day);
    last = Day{year, month, day, date.isValid(), date.isValid() ? date.toJulianDay() : 0};
  }
  *valid = last.valid && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
  if (!*valid) return WallTime{};
  return WallTime{(last.number - kEpochDay) * 86400 + hour * 3600 + minute * 60 + second};
}

WallTime WallTime::FromDateTime(const QDateTime& utc) {
  if (!utc.isValid()) return WallTime{};  // no day number to count from
  const QDateTime t = utc.toUTC();
  // Milliseconds are cut off, not rounded.
  return WallTime{(t.date().toJulianDay() - kEpochDay) * 86400 + t.time().msecsSinceStartOfDay() / 1000};
}

int WallTime::Year() const { return DateOf(seconds).year(); }
int WallTime::Month() const { return DateOf(seconds).month(); }
int WallTime::Day() const { return DateOf(seconds).day(); }

int64_t WallTime::HourNumber() const {
  int64_t h = seconds / 3600;
  if (seconds % 3600 < 0) --h;
  return h;
}

QDateTime WallTime::ToUtcDateTime() const {
  // Labelling the wall-clock fields as UTC keeps Qt from applying a zone or daylight shift to
  // them.
  return QDateTime(DateOf(seconds), QTime(Hour(), Minute(), Second()), Qt::UTC);
}

namespace LocalTime {

WallTime UtcToLocal(const PackedTime& utc, int totalBias, const std::function<void()>& onInvalid) {
  bool valid = false;
  WallTime t = WallTime::FromFields(2000 + utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second, &valid);
  if (!valid) {
    if (onInvalid) onInvalid();
    return WallTime{};
  }
  // Widened to 64 bits before multiplying. A bias of 300 turns 12:00 UTC into 07:00; crossing into
  // another day or year needs no special handling, because the shift acts on the plain count.
  t.seconds -= int64_t{totalBias} * 60;
  return t;
}

WallTime UtcToLocal(const QString& utcText, int totalBias, const std::function<void()>& onInvalid) {
  static const QRegularExpression form(QStringLiteral("^(\\d\\d)-(\\d\\d)-(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)$"));
  const QRegularExpressionMatch m = form.match(utcText);
  if (!m.hasMatch()) {
    if (onInvalid) onInvalid();
    return WallTime{};
  }
  PackedTime utc;
  utc.month = m.captured(1).toInt();
  utc.day = m.captured(2).toInt();
  utc.year = m.captured(3).toInt();
  utc.hour = m.captured(4).toInt();
  utc.minute = m.captured(5).toInt();
  utc.second = m.captured(6).toInt();
  // The pattern checks only the shape, so "13-45-24 10:00:00" passes it; the other overload checks
  // the values and calls onInvalid.
  return UtcToLocal(utc, totalBias, onInvalid);
}

QString TimeText(const WallTime& local) {
  const QDate date = DateOf(local.seconds);
  const int hour = local.Hour();
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  QString out;
  out.reserve(18);
  Two(out, date.month());
  out += QLatin1Char('/');
  Two(out, date.day());
  out += QLatin1Char('/');
  Two(out, (date.year() % 100 + 100) % 100);
  out += QLatin1Char(' ');
  Two(out, hour12);
  out += QLatin1Char(':');
  Two(out, local.Minute());
  out += QLatin1Char(':');
  Two(out, local.Second());
  out += QLatin1Char(hour < 12 ? 'a' : 'p');
  return out;
}

WallTime LocalNow(int totalBias) {
  WallTime t = WallTime::FromDateTime(QDateTime::currentDateTimeUtc());
  t.seconds -= int64_t{totalBias} * 60;
  return t;
}

QString LocalHourText(const WallTime& local) {
  const QDate date = DateOf(local.seconds);
  QString out;
  // Adding 100 keeps the two digits from going negative before 2000: 1999 gives -1, then 99.
  Two(out, ((date.year() - 2000) % 100 + 100) % 100);
  Two(out, date.month());
  Two(out, date.day());
  Two(out, local.Hour());
  return out;
}

}  // namespace LocalTime
