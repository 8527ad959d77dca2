#include <QThread>
#include <QTimer>
#include <tuple>

#include "data/module1_data.h"
#include "data/packed_time.h"
#include "data/timeline/timeline_columns.h"
#include "data/timeline/timeline_strip.h"
#include "data/unit_menus.h"
#include "display_fixture.h"
#include "run_error.h"

namespace {

int32_t Packed(int h, int mi, int s) { return static_cast<int32_t>(PackedTime{26, 12, 14, h, mi, s}.Pack()); }

class TimelineTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::ResetData();
    saved_ = UnitMenus();
    UnitMenus().entries = [this] {
      std::vector<UnitMenuEntry> units;
      for (int i = 0; i < unitCount_; ++i)
        units.push_back({QStringLiteral("x%1").arg(i, 12, 10, QChar('0')), "", true});
      return units;
    };
    UnitMenus().setFitToUnitItems = [](const QStringList&) {};
    Module1::StartDate = QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC);
    // As the start-up makes them.
    Module1::PinkBrush = Module1::ToQColor(0xC0C0FF);
    Module1::RedBrush = Module1::ToQColor(0xFF);
    Module1::EndDate = QDateTime(QDate(2026, 12, 15), QTime(0, 0), Qt::UTC);
  }
  void TearDown() override {
    UnitMenus() = saved_;
    DisplayFixture::TearDown();
    Module1::ResetData();
  }

  // A shown main window of the given width whose timeline holds unitCount slots.
  formMain& Form(int width, int unitCount) {
    unitCount_ = unitCount;
    formMain& form = MakeMainForm();
    form.frameTimeLine = new QWidget(&form);
    form.resize(width, 400);
    form.show();
    form.EnumerateMUs();
    return form;
  }

  void SetPoints(int slot, std::vector<int32_t> times) {
    std::vector<DataPoint> points;
    for (int32_t t : times) points.push_back({t, 0, 0, 0});
    Module1::DPs[static_cast<size_t>(slot)] = DataPointArray(points);
  }

  UnitMenuAccess saved_;
  int unitCount_ = 0;
};

TEST_F(TimelineTest, LayoutPlacesTheStripsInTwips) {
  formMain& form = Form(600, 3);
  EXPECT_EQ(form.frameTimeLine->height(), 83);
  EXPECT_EQ(Module1::RowWidthTw, 8700);
  EXPECT_EQ(Module1::RowW, 580);
  EXPECT_EQ(Module1::RowHeightTw, 120);
  EXPECT_EQ(Module1::RowH, 8);
  const int timeTops[] = {300, 615, 930};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(form.picTime[i]->TopTw(), timeTops[i - 1]);
    EXPECT_EQ(form.picData[i]->TopTw(), timeTops[i - 1] + 135);
    EXPECT_EQ(form.picTime[i]->geometry(), QRect(10, timeTops[i - 1] / 15, 580, 10));
  }
  EXPECT_TRUE(form.RedrawTimer()->isActive());

  // Too narrow a frame: the width goes negative and the strips take 0.
  form.frameTimeLine->resize(15, 83);
  form.Timeline_Resize();
  EXPECT_EQ(Module1::RowWidthTw, -75);
  EXPECT_EQ(form.picTime[1]->WidthTw(), 0);

  // Hidden: nothing changes.
  form.hide();
  form.frameTimeLine->resize(600, 83);
  form.Timeline_Resize();
  EXPECT_EQ(Module1::RowWidthTw, -75);
}

// With more units than rows that fit, only the rows inside the window are shown and keep
// images; the others wait, hidden and without any, until a layout brings them into view.
TEST_F(TimelineTest, OnlyTheRowsInsideTheWindowAreShownAndDrawn) {
  formMain& form = Form(600, 40);  // 860 px of rows in a window 400 px high
  for (const int frameTop : {400 - form.frameTimeLine->height(), 0}) {
    form.frameTimeLine->move(0, frameTop);
    form.tmrRedraw_Timer();
    int shown = 0;
    for (int i = 1; i <= 40; ++i) {
      for (TimelineStrip* strip : {form.picTime[i], form.picData[i]}) {
        const bool inView = strip->geometry().translated(0, frameTop).intersects(form.rect());
        EXPECT_EQ(strip->isHidden(), !inView) << frameTop << " row " << i;
        EXPECT_EQ(strip->Drawing().isNull(), !inView) << frameTop << " row " << i;
        shown += inView;
      }
      EXPECT_EQ(Module1::RowDC[i].isNull(), form.picTime[i]->isHidden()) << frameTop << " row " << i;
    }
    EXPECT_GT(shown, 30);
    EXPECT_LT(shown, 45);
  }
  EXPECT_FALSE(form.picTime[1]->isHidden());  // the frame at the window's top shows the first rows
  EXPECT_TRUE(form.picTime[40]->isHidden());
}

TEST_F(TimelineTest, RedrawPaintsMarksAndBuildsTheHitMap) {
  formMain& form = Form(120, 2);  // RowW 100
  ASSERT_EQ(Module1::RowW, 100);
  SetPoints(1, {Packed(6, 0, 0), Packed(12, 0, 0), Packed(18, 0, 0)});
  SetPoints(2, {Packed(12, 0, 0)});
  form.tmrRedraw_Timer();
  EXPECT_FALSE(form.RedrawTimer()->isActive());

  const QImage& row = Module1::RowDC[1];
  ASSERT_EQ(row.size(), QSize(100, 10));
  EXPECT_EQ(row.pixel(25, 5), qRgb(255, 0, 0));  // below the scale's 6:00 tick
  EXPECT_EQ(row.pixel(25, 8), qRgb(255, 0, 0));
  EXPECT_EQ(row.pixel(26, 4), qRgb(255, 192, 192));
  // The strip shows the block and its outline.
  const QImage& strip = form.picTime[1]->Drawing();
  EXPECT_EQ(strip.pixel(50, 7), qRgb(255, 0, 0));
  EXPECT_EQ(strip.pixel(40, 0), qRgb(0, 0, 0));
  EXPECT_EQ(strip.pixel(40, 9), qRgb(0x77, 0x77, 0x77));

  const TimelineHitMapTable& map = Module1::TimelineHitMap;
  // Three points over 100 columns: 0-33, 33-66, 66-99, the later point winning the overlap.
  EXPECT_EQ(map.At(3, 1, 0), 1);
  EXPECT_EQ(map.At(3, 1, 33), 2);
  EXPECT_EQ(map.At(3, 1, 66), 3);
  EXPECT_EQ(map.At(3, 1, 99), 3);
  EXPECT_EQ(map.At(2, 1, 40), 50);
  EXPECT_EQ(map.At(1, 1, 75), 66);
  // One point owns the whole row.
  EXPECT_EQ(map.At(3, 2, 0), 1);
  EXPECT_EQ(map.At(3, 2, 99), 1);
  EXPECT_EQ(map.At(1, 2, 50), 0);
  // The scale pass walks TimelineStart over its hourly ticks, past the end.
  EXPECT_EQ(Module1::TimelineStart, QDateTime(QDate(2026, 12, 15), QTime(1, 0), Qt::UTC));
}

TEST_F(TimelineTest, OddValuesKeepThePreviousColumn) {
  formMain& form = Form(120, 1);
  // A time that makes no date lands on the point before it; an empty interval keeps column 0.
  SetPoints(1, {Packed(6, 0, 0), static_cast<int32_t>(PackedTime{26, 2, 30, 1, 0, 0}.Pack())});
  form.tmrRedraw_Timer();
  EXPECT_EQ(Module1::TimelineHitMap.At(2, 1, 99), 25);
  Module1::EndDate = Module1::StartDate;
  form.tmrRedraw_Timer();
  EXPECT_EQ(Module1::TimelineHitMap.At(2, 1, 99), 0);
  EXPECT_EQ(Module1::RowDC[1].pixel(0, 3), qRgb(255, 0, 0));
}

TEST_F(TimelineTest, StepIndexFollowsTheDistinctTimesNewestFirst) {
  formMain& form = Form(120, 3);
  const int32_t a = Packed(1, 0, 0), b = Packed(2, 0, 0);
  SetPoints(1, {a, b | INT32_MIN});
  SetPoints(2, {b});
  form.tmrRedraw_Timer();
  ASSERT_EQ(Module1::TimelineDPSteps(), 2);
  const int expected[3][3] = {{0, 2, 1}, {0, 1, 0}, {0, 0, 0}};
  for (int slot = 1; slot <= 3; ++slot)
    for (int step = 0; step <= 2; ++step)
      EXPECT_EQ(Module1::TimelineDPIndex(slot, step), expected[slot - 1][step]) << slot << "," << step;
  EXPECT_THROW(Module1::TimelineDPIndex(1, 3), RunError);
  EXPECT_THROW(Module1::TimelineDPIndex(4, 1), RunError);

  // Equal times side by side count once; the index is the later of them.
  SetPoints(1, {a, b, b});
  form.tmrRedraw_Timer();
  EXPECT_EQ(Module1::TimelineDPSteps(), 2);
  EXPECT_EQ(Module1::TimelineDPIndex(1, 1), 3);
}

// A redraw after live points (and after a slot that changed otherwise) keeps what it worked out
// before and ends as a redraw that starts afresh: marks, hit map and steps.
TEST_F(TimelineTest, RedrawAfterLivePointsEqualsAFreshRedraw) {
  formMain& form = Form(120, 2);
  const int32_t noDate = static_cast<int32_t>(PackedTime{26, 2, 30, 1, 0, 0}.Pack());
  SetPoints(1, {Packed(6, 0, 0), Packed(12, 0, 0)});
  SetPoints(2, {Packed(12, 0, 0)});
  form.tmrRedraw_Timer();
  SetPoints(1, {Packed(6, 0, 0), Packed(12, 0, 0), Packed(13, 0, 0), noDate, Packed(18, 0, 0)});
  SetPoints(2, {Packed(11, 0, 0), Packed(12, 30, 0)});  // not the old points and more
  auto snapshot = [&] {
    form.tmrRedraw_Timer();
    std::vector<int32_t> cells;
    for (int plane = 1; plane <= 3; ++plane)
      for (int slot = 1; slot <= 2; ++slot)
        for (int column = 0; column < Module1::RowW; ++column)
          cells.push_back(Module1::TimelineHitMap.At(plane, slot, column));
    cells.push_back(Module1::TimelineDPSteps());
    for (int slot = 1; slot <= 2; ++slot)
      for (int step = 0; step <= Module1::TimelineDPSteps(); ++step)
        cells.push_back(Module1::TimelineDPIndex(slot, step));
    return std::tuple{cells, Module1::RowDC[1], Module1::RowDC[2], Module1::TimelineStart};
  };
  const auto live = snapshot();
  Module1::TimelineRowColumns.clear();
  Module1::TimelineSteps = {};
  EXPECT_EQ(snapshot(), live);
  EXPECT_EQ(Module1::TimelineDPSteps(), 7);  // a time that makes no date is still a step
}

TEST_F(TimelineTest, RedrawRequestsDoNotRestartTheCountdown) {
  formMain& form = Form(120, 1);
  form.RedrawTimer()->stop();
  form.RequestTimelineRedraw();
  const int left = form.RedrawTimer()->remainingTime();
  QThread::msleep(30);
  form.RequestTimelineRedraw();
  EXPECT_LT(form.RedrawTimer()->remainingTime(), left);
}

}  // namespace
