/*
 * Turns a displayed interval and a row width into calendar ticks and labels, and paints the ticks.
 * ComputeTimelineScale picks a coarse and a fine level from one ladder of calendar steps, then
 * walks in fine steps until it is past the end. At each tick it asks TimelineTickStart, from the
 * coarsest level down, which boundary the tick sits on; that level sets the height and, if coarse
 * enough, the label. No state is kept between calls.
 */
#include "data/scale/timeline_scale.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include "library.h"

namespace {

enum class Unit { Second, Minute, Hour, Day, Month, Year };

// One step of the ladder, count units long; labelDepth picks the text format in Caption. Levels
// must run from short to long, since both searches stop at the first that fits.
struct Level {
  Unit unit;
  int count;
  int labelDepth;
};

// Index 1..12; index 0 unused.
constexpr Level kLevels[13] = {{Unit::Second, 0, 0},  {Unit::Second, 15, 6}, {Unit::Minute, 1, 5}, {Unit::Minute, 5, 5},
                               {Unit::Minute, 15, 5}, {Unit::Hour, 1, 4},    {Unit::Hour, 3, 4},   {Unit::Hour, 12, 4},
                               {Unit::Day, 1, 3},     {Unit::Day, 7, 3},     {Unit::Month, 1, 2},  {Unit::Month, 3, 2},
                               {Unit::Year, 1, 1}};

const char* const kHourLabels[24] = {"12m", "1a", "2a", "3a", "4a", "5a", "6a", "7a", "8a", "9a", "10a", "11a",
                                     "12n", "1p", "2p", "3p", "4p", "5p", "6p", "7p", "8p", "9p", "10p", "11p"};

const QDate kDayZero(1899, 12, 30);

double DayNumber(const QDateTime& t) {
  return kDayZero.daysTo(t.date()) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  // Day 0 and month 0 roll back into the month and year before.
  if (month < 1) month += 12, --year;
  QDate date(year, month, 1);
  date = date.addDays(day - 1);
  return QDateTime(date, QTime(hour, minute, second), Qt::UTC);
}

// Rounds the fields down by integer division, so second 44 becomes 30 at level 1. p must be laid
// out as Parts returns it, with the year at index 1.
QDateTime Boundary(int level, const std::array<int16_t, 7>& p) {
  const int y = p[1], m = p[2], d = p[3], h = p[4], n = p[5], s = p[6];
  switch (level) {
    case 1:
      return At(y, m, d, h, n, s / 15 * 15);
    case 2:
      return At(y, m, d, h, n);
    case 3:
      return At(y, m, d, h, n / 5 * 5);
    case 4:
      return At(y, m, d, h, n / 15 * 15);
    case 5:
      return At(y, m, d, h);
    case 6:
      return At(y, m, d, h / 3 * 3);
    case 7:
      return At(y, m, d, h / 12 * 12);
    case 8:
      return At(y, m, d);
    case 9:
      // Days 1 to 6 give day 0, which At turns into the last day of the month before; day 17 gives
      // 14.
      return At(y, m, d / 7 * 7);
    case 10:
      return At(y, m, 1);
    case 11:
      // Quarters begin in March, June, September and December: February gives month 0, so 1
      // December of the year before.
      return At(y, m / 3 * 3, 1);
    default:
      return At(y, 1, 1);
  }
}

std::array<int16_t, 7> Parts(const QDateTime& t) {
  return {0,
          int16_t(t.date().year()),
          int16_t(t.date().month()),
          int16_t(t.date().day()),
          int16_t(t.time().hour()),
          int16_t(t.time().minute()),
          int16_t(t.time().second())};
}

// Unit boundaries passed from a to b (negative when b lies before a).
int64_t UnitsBetween(Unit unit, const QDateTime& a, const QDateTime& b) {
  const int64_t seconds = a.secsTo(b);
  const int64_t aSec = QTime(0, 0).secsTo(a.time()), bSec = QTime(0, 0).secsTo(b.time());
  const int64_t days = a.date().daysTo(b.date());
  switch (unit) {
    case Unit::Second:
      return seconds;
    case Unit::Minute:
      return days * 1440 + bSec / 60 - aSec / 60;
    case Unit::Hour:
      // Hours of the day are subtracted instead of dividing the seconds between, so 10:59:59 to
      // 11:00:00 counts as one hour.
      return days * 24 + bSec / 3600 - aSec / 3600;
    case Unit::Day:
      return days;
    case Unit::Month:
      return int64_t(b.date().year() - a.date().year()) * 12 + b.date().month() - a.date().month();
    case Unit::Year:
      return b.date().year() - a.date().year();
  }
  return 0;
}

QDateTime Add(const QDateTime& t, Unit unit, int count) {
  switch (unit) {
    case Unit::Second:
      return t.addSecs(count);
    case Unit::Minute:
      return t.addSecs(60 * count);
    case Unit::Hour:
      return t.addSecs(3600 * count);
    case Unit::Day:
      return t.addDays(count);
    case Unit::Month:
      return t.addMonths(count);
    case Unit::Year:
      return t.addYears(count);
  }
  return t;
}

QString Caption(int depth, const QDateTime& t) {
  switch (depth) {
    case 1:
      return QString::number(t.date().year());
    case 2:
      return QString::number(t.date().month()) + '/' + Library::PadNumber(t.date().year() % 100, 2, false);
    case 3:
      return QString::number(t.date().month()) + '/' + QString::number(t.date().day());
    case 4:
      return QString::fromLatin1(kHourLabels[t.time().hour()]);
    case 5:
      return QString::number(t.time().minute());
    default:
      return QString::number(t.time().second());
  }
}

std::optional<QColor> LabelColor(int d) {
  static const QColor kColors[4] = {QColor(0, 0, 0x88), QColor(0x88, 0, 0), QColor(0x66, 0x66, 0x66),
                                    QColor(0x88, 0x88, 0x88)};
  if (d < 0 || d > 3) return std::nullopt;
  return kColors[d];
}

}  // namespace

double TimelineTickStart(const QDateTime& when, int level, const std::array<int16_t, 7>& parts) {
  if (level < 1 || level > 12) return DayNumber(when);
  return Boundary(level, parts).secsTo(when) / 86400.0;
}

TimelineScale ComputeTimelineScale(const QDateTime& start, const QDateTime& end, int rowWidth) {
  TimelineScale scale;
  // A row without width has no column to mark; the walk would run over the whole interval.
  if (rowWidth <= 0 || !start.isValid() || !end.isValid()) return scale;
  // Coarse is the first level whose single step from start reaches end: an interval of six hours
  // passes over 3 hours and takes level 7, 12 hours.
  for (int level = 1; level <= 12 && scale.lCoarse == 0; ++level)
    if (Add(start, kLevels[level].unit, kLevels[level].count) >= end) scale.lCoarse = level;
  // Fine is the first level with more than 4 pixels to a step. Six hours on 600 pixels: one minute
  // needs 4 * 360 = 1440, over 600; five minutes has 600 * 5 = 3000 to spend, so level 3 is taken.
  for (int level = 1; level <= 12 && scale.lFine == 0; ++level)
    if (4 * UnitsBetween(kLevels[level].unit, start, end) < int64_t(rowWidth) * kLevels[level].count)
      scale.lFine = level;
  if (scale.lFine == 0) return scale;
  const Level& fine = kLevels[scale.lFine];

  QDateTime tick =
      scale.lFine == 9 ? QDateTime(start.date(), QTime(0, 0), Qt::UTC) : Boundary(scale.lFine, Parts(start));
  const int64_t span = start.secsTo(end);
  do {
    const std::array<int16_t, 7> parts = Parts(tick);
    // Goes down from the coarsest level until the tick lies on a boundary. The limit is less than
    // one second, the smallest difference secsTo reports, so only an exact hit stops the search.
    int k = scale.lCoarse;
    while (k >= scale.lFine && TimelineTickStart(tick, k, parts) >= 0.000001) --k;
    // Equal ends give no column: every tick stays at column 0.
    int x = 0;
    if (span != 0) {
      // floor keeps a tick just before start out of column 0: -0.5 becomes -1, where a plain cast
      // would give 0 and let it carry a label.
      const double column = std::floor(double(start.secsTo(tick)) / double(span) * rowWidth);
      if (std::isfinite(column) && column >= INT32_MIN && column <= INT32_MAX) x = int(column);
    }
    // With lCoarse 0 nothing is drawn, but the walk still has to run to find timelineStart.
    if (scale.lCoarse > 0) {
      // Two pixels for each level from lFine up to k: with lFine 3, a tick on a level 7 boundary
      // is 10 high and one on level 3 alone is 2.
      const int height = 2 * (k + 1 - scale.lFine);
      if (height > 0) scale.ticks.push_back({x, height});
      if (k > scale.lFine + 1 && x >= 0) {
        ScaleLabel& label = scale.labels[x];
        label.left = 15 * x + 150 - kScaleLabelWidthTwips / 2;
        label.caption = Caption(kLevels[k].labelDepth, tick);
        label.pointSize = k + 6 - scale.lFine;
        label.bold = k == scale.lCoarse;
        if (auto color = LabelColor(scale.lCoarse - k)) label.color = color;
      }
    }
    tick = Add(tick, fine.unit, fine.count);
  } while (tick <= end);
  scale.timelineStart = tick;
  return scale;
}

void PaintScaleTicks(QImage& row, const TimelineScale& scale) {
  QPainter painter(&row);
  for (const ScaleTick& tick : scale.ticks) painter.fillRect(QRect(tick.x, 0, 1, tick.height), Qt::black);
}
