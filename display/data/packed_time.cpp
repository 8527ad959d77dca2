/*
 * Unpacked fields are checked, turned into a WallTime and shifted from UTC to local time. The text
 * and the naive date-time are both built from that one shifted value, so they agree. Packing goes
 * the other way without a shift, so a caller who wants UTC must add the bias first.
 */
#include "data/packed_time.h"

#include "run_error.h"
#include "shell/module1.h"

namespace Module1 {

namespace {

void AppendTwo(QString& out, int v) {
  out += QLatin1Char(static_cast<char>('0' + (v / 10) % 10));
  out += QLatin1Char(static_cast<char>('0' + v % 10));
}

// "Hh:Nn:Ss": the 12-hour clock, 00:xx shown as 12.
void AppendClock(QString& out, const WallTime& t) {
  // 13 % 12 gives 1, while hours 0 and 12 both leave 0 and become 12.
  const int h12 = t.Hour() % 12 == 0 ? 12 : t.Hour() % 12;
  AppendTwo(out, h12);
  out += QLatin1Char(':');
  AppendTwo(out, t.Minute());
  out += QLatin1Char(':');
  AppendTwo(out, t.Second());
}

}  // namespace

std::optional<WallTime> PackedToLocal(int32_t Packed) {
  const PackedTime f = PackedTime::Unpack(static_cast<uint32_t>(Packed));
  if (!f.IsCalendarTime()) return std::nullopt;
  bool valid = false;
  WallTime t = WallTime::FromFields(2000 + f.year, f.month, f.day, f.hour, f.minute, f.second, &valid);
  if (!valid) return std::nullopt;
  // Taking off whole seconds carries across days, months and years: with a bias of 300, 02:00
  // loses 18000 seconds and becomes 21:00 of the day before.
  t.seconds -= int64_t{UtcBias} * 60;
  return t;
}

QDateTime ToNaiveDateTime(const WallTime& local) { return local.ToUtcDateTime(); }

QString PackedToText(int32_t Packed, bool TimeOnly, QDateTime& LocalTime) {
  const std::optional<WallTime> local = PackedToLocal(Packed);
  if (!local) throw RunError(kErrTypeMismatch);
  QString text;
  text.reserve(22);
  if (TimeOnly) {
    AppendClock(text, *local);
    text += local->Hour() < 12 ? QLatin1String(" a") : QLatin1String(" p");
  } else {
    const QDate date = local->ToUtcDateTime().date();
    AppendTwo(text, date.month());
    text += QLatin1Char('/');
    AppendTwo(text, date.day());
    text += QLatin1Char('/');
    AppendTwo(text, date.year() % 100);
    text += QLatin1Char(' ');
    AppendClock(text, *local);
    text += local->Hour() < 12 ? QLatin1String(" AM") : QLatin1String(" PM");
  }
  LocalTime = ToNaiveDateTime(*local);
  return text;
}

int32_t DateToPacked(const QDateTime& When) {
  // An invalid date raises the same overflow error as a year out of range.
  if (!When.date().isValid() || !PackedTime::HoldsYear(When.date().year())) throw RunError(kErrOverflow);
  return static_cast<int32_t>(PackedTime::FromDateTime(When).Pack());
}

}  // namespace Module1
