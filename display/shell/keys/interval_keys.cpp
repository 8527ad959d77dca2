/*
 * Works from an interval's length in milliseconds or, for the startup options, from the time
 * passed in, so it reads no clock.
 */
#include "shell/keys/interval_keys.h"

namespace {
qint64 Length(const Interval& in) { return in.start.msecsTo(in.end); }
}  // namespace

Interval MoveInterval(const Interval& in, int steps) {
  const qint64 length = Length(in);
  const QDateTime start = in.start.addMSecs(steps * length);
  return {start, start.addMSecs(length)};
}

Interval ZoomOut(const Interval& in) {
  const qint64 length = Length(in);
  return {in.start.addMSecs(-length), in.end.addMSecs(length)};
}

Interval ZoomIn(const Interval& in) {
  const qint64 third = Length(in) / 3;
  return {in.start.addMSecs(third), in.end.addMSecs(-third)};
}

std::optional<Interval> StartupInterval(int option, const QDateTime& now) {
  switch (option) {
    case 1: {
      const QDateTime start(now.date(), QTime(0, 0), Qt::UTC);
      return Interval{start, start.addDays(1)};
    }
    case 2: {
      // Going back three hours first picks the day: 02:00 on the 15th starts at 03:00 on the 14th.
      const QDateTime start = QDateTime(now.addSecs(-3 * 3600).date(), QTime(0, 0), Qt::UTC).addSecs(3 * 3600);
      return Interval{start, start.addDays(1)};
    }
    case 3:
      return Interval{now.addDays(-1), now};
    default:
      return std::nullopt;
  }
}
