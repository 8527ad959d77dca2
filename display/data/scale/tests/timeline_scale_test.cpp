#include "data/scale/timeline_scale.h"

#include <gtest/gtest.h>

#include <QImage>

#include "test_gui_app.h"

namespace {

QDateTime T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

const QColor kBlue88(0, 0, 0x88), kRed88(0x88, 0, 0), kGray66(0x66, 0x66, 0x66);

struct LabelCase {
  int element;
  const char* caption;
  int pointSize;
  bool bold;
  QColor color;
};

void ExpectLabel(const TimelineScale& scale, const LabelCase& c) {
  SCOPED_TRACE(c.caption);
  ASSERT_TRUE(scale.labels.count(c.element));
  const ScaleLabel& label = scale.labels.at(c.element);
  EXPECT_EQ(label.caption, c.caption);
  EXPECT_EQ(label.pointSize, c.pointSize);
  EXPECT_EQ(label.bold, c.bold);
  EXPECT_EQ(label.color, c.color);
  EXPECT_EQ(label.left, 15 * c.element + 150 - 427);
}

// Heights of the tick columns as painted into a row image of the given width.
std::vector<int> PaintedHeights(const TimelineScale& scale, int width) {
  TestWait::EnsureGuiApp();
  QImage row(width, 20, QImage::Format_ARGB32);
  row.fill(Qt::white);
  PaintScaleTicks(row, scale);
  std::vector<int> heights(size_t(width), 0);
  for (int x = 0; x < width; ++x)
    while (heights[size_t(x)] < 20 && row.pixelColor(x, heights[size_t(x)]) == Qt::black) ++heights[size_t(x)];
  return heights;
}

TEST(TimelineScaleTest, ADayOverAThousandPixels) {
  const TimelineScale s = ComputeTimelineScale(T(2026, 12, 14), T(2026, 12, 15), 1000);
  EXPECT_EQ(s.lFine, 4);
  EXPECT_EQ(s.lCoarse, 8);
  const std::vector<int> h = PaintedHeights(s, 1000);
  EXPECT_EQ(h[0], 10);   // the opening midnight
  EXPECT_EQ(h[10], 2);   // 00:15 (10.4 pixels)
  EXPECT_EQ(h[41], 4);   // 01:00
  EXPECT_EQ(h[125], 6);  // 03:00
  EXPECT_EQ(h[500], 8);  // noon
  EXPECT_EQ(h[999], 0);  // the closing midnight lies at 1000, outside the row
  EXPECT_EQ(h[5], 0);
  for (const LabelCase& c : {LabelCase{0, "12/14", 10, true, kBlue88},
                             {1000, "12/15", 10, true, kBlue88},
                             {125, "3a", 8, false, kGray66},
                             {875, "9p", 8, false, kGray66},
                             {500, "12n", 9, false, kRed88}})
    ExpectLabel(s, c);
  EXPECT_EQ(s.labels.size(), 9u);  // two midnights, noon and six 3-hour ticks
  EXPECT_EQ(s.timelineStart, T(2026, 12, 15, 0, 15));
}

TEST(TimelineScaleTest, AnHourOverFiveHundredEightyPixels) {
  // 15-second ticks would lie 2.4 pixels apart (4 x 240 is not below 580), so minutes are the
  // fine level.
  const TimelineScale s = ComputeTimelineScale(T(2026, 12, 14, 10), T(2026, 12, 14, 11), 580);
  EXPECT_EQ(s.lFine, 2);
  EXPECT_EQ(s.lCoarse, 5);
  const std::vector<int> h = PaintedHeights(s, 580);
  EXPECT_EQ(h[2], 0);
  EXPECT_EQ(h[9], 2);    // 10:01
  EXPECT_EQ(h[48], 4);   // 10:05
  EXPECT_EQ(h[145], 6);  // 10:15
  EXPECT_EQ(h[0], 8);
  for (const LabelCase& c : {LabelCase{0, "10a", 9, true, kBlue88},
                             {580, "11a", 9, true, kBlue88},
                             {145, "15", 8, false, kRed88},
                             {290, "30", 8, false, kRed88}})
    ExpectLabel(s, c);
  EXPECT_EQ(s.labels.size(), 5u);
}

TEST(TimelineScaleTest, FirstTicksOfWeekAndQuarterLevels) {
  // Quarters: a January start begins at 1 December of the year before.
  const TimelineScale quarters = ComputeTimelineScale(T(2026, 1, 15), T(2026, 12, 1), 40);
  EXPECT_EQ(quarters.lFine, 11);
  EXPECT_EQ(quarters.lCoarse, 12);
  ASSERT_FALSE(quarters.ticks.empty());
  EXPECT_EQ(quarters.ticks.front().x, -6);  // 45 days before the start of 320 over 40 pixels
  // Weeks start on the start's own day; only 7th, 14th, ... or coarser boundaries get a mark.
  const TimelineScale weeks = ComputeTimelineScale(T(2026, 3, 3, 15), T(2026, 5, 26), 60);
  EXPECT_EQ(weeks.lFine, 9);
  EXPECT_EQ(weeks.timelineStart, T(2026, 6, 2));  // 3 March + 7n, past the end
  ASSERT_EQ(weeks.ticks.size(), 4u);              // 7, 14, 21 and 28 April
  EXPECT_EQ(weeks.ticks.front().height, 2);
}

TEST(TimelineScaleTest, NothingToDraw) {
  struct Case {
    const char* name;
    QDateTime start, end;
    int rowWidth;
  } cases[] = {
      {"longer than a year", T(2024, 1, 1), T(2025, 6, 1), 1000},
      {"no level spaced 4 pixels", T(2000, 1, 1), T(2030, 1, 1), 4},
      {"row without width", T(2026, 1, 1), T(2026, 1, 2), 0},
      {"negative width", T(2026, 1, 1), T(2026, 1, 2), -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TimelineScale s = ComputeTimelineScale(c.start, c.end, c.rowWidth);
    EXPECT_TRUE(s.ticks.empty());
    EXPECT_TRUE(s.labels.empty());
  }
  // Equal ends: every tick at column 0.
  const TimelineScale same = ComputeTimelineScale(T(2026, 1, 1, 10), T(2026, 1, 1, 10), 100);
  ASSERT_FALSE(same.ticks.empty());
  for (const ScaleTick& t : same.ticks) EXPECT_EQ(t.x, 0);
}

TEST(TimelineScaleTest, TickStart) {
  const QDateTime when = T(2026, 1, 5, 10, 20);
  const std::array<int16_t, 7> parts{0, 2026, 1, 5, 10, 20, 0};
  const double fraction = (10 * 60 + 20) / 1440.0;
  EXPECT_NEAR(TimelineTickStart(when, 9, parts), 5 + fraction, 1e-9);  // boundary 2025-12-31
  EXPECT_NEAR(TimelineTickStart(when, 8, parts), fraction, 1e-9);
  EXPECT_NEAR(TimelineTickStart(when, 11, parts), 35 + fraction, 1e-9);  // boundary 2025-12-01
  EXPECT_EQ(TimelineTickStart(T(2026, 1, 7), 9, {0, 2026, 1, 7, 0, 0, 0}), 0.0);
  EXPECT_NEAR(TimelineTickStart(when, 13, parts), 46027 + fraction, 1e-9);  // the date's own day number
}

}  // namespace
