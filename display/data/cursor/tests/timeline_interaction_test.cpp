#include <QApplication>
#include <functional>
#include <string>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "data/cursor/module1_cursor.h"
#include "data/module1_data.h"
#include "data/tables/module1_tables.h"
#include "data/timeline/timeline_strip.h"
#include "data/unit_menus.h"
#include "display_fixture.h"
#include "dp_record.h"
#include "data/projection.h"
#include "map/bridge/page_bridge.h"
#include "map/geometry/map_centre.h"
#include "map/module1_map.h"

namespace {

int32_t Packed(int h, int mi, int s) { return int32_t(PackedTime{26, 12, 14, h, mi, s}.Pack()); }
QDateTime Local(int d, int h, int mi = 0, int s = 0) { return QDateTime(QDate(2026, 12, d), QTime(h, mi, s), Qt::UTC); }

class TimelineInteractionTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    WriteSettings(
        {{"Demo Mode", "False"}, {"Mobile Units", "X0A1B2C3D4E5FDelivery van~X00000000BEEFUnit #2~X000000000003~"}});
    Module1::TrackingDataChecked = [] { return true; };
  }
  void TearDown() override {
    Module1::TrackingDataChecked = nullptr;
    DisplayFixture::TearDown();
  }

  // The started main window with three slots, resized to the given inner size (a width of 296
  // gives rows of 4320 twips), showing 14 December.
  formMain& Form(int width = 296, int height = 700) {
    formMain& form = StartMainForm();
    form.show();
    form.resize(width, height);
    form.Form_Resize();
    form.SetPickerValue(0, Local(14, 0));
    form.SetPickerValue(1, Local(15, 0));
    Module1::StartDate = Local(14, 0);
    Module1::EndDate = Local(15, 0);
    return form;
  }

  // The map centred on kCentre at 1,024 units a pixel; slot 1 has points at 06:00 and 12:00,
  // slot 2 only at 18:00.
  static constexpr int kCentre = 1 << 29;
  static void SetCursorPoints() {
    const int c = kCentre;
    Module1::UnitsPerPixel = 1024;
    Module1::CenterX = Module1::CenterY = c;
    Module1::DPs[1] = DataPointArray({{Packed(6, 0, 0), c, c, 100}, {Packed(12, 0, 0), c + 10240, c, 100}});
    Module1::DPs[2] = DataPointArray({{Packed(18, 0, 0), c, c + 2048, 6}});
  }

  void SendMouse(QEvent::Type type, QWidget* target, QPoint at, Qt::MouseButtons buttons) {
    QWindow* window = form_->windowHandle();
    const QPointF local = target->mapTo(form_.get(), at);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, form_->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
  }
};

TEST_F(TimelineInteractionTest, DragSelectsANewRange) {
  formMain& form = Form();
  const int W = form.picData[1]->WidthTw(), q = W / 4, h = W / 2;
  ASSERT_EQ(W % 4, 0);
  const QDateTime at60 = Local(14, 0).addSecs(std::lround(86400.0 * (q + 60) / W));
  struct Case {
    const char* name;
    float press, release;  // strip X in twips (the procedure adds 15)
    QDateTime start, end;
  } cases[] = {
      {"a quarter to a half", float(q - 15), float(h - 15), Local(14, 6), Local(14, 12)},
      {"the other way round", float(h - 15), float(q - 15), Local(14, 6), Local(14, 12)},
      {"59 twips is a click", float(q - 15), float(q + 44), Local(14, 0), Local(15, 0)},
      {"60 twips drags", float(q - 15), float(q + 45), Local(14, 6), at60},
      {"past the right end", float(h - 15), 99999, Local(14, 12), Local(15, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.SetPickerValue(0, Local(14, 0));
    form.SetPickerValue(1, Local(15, 0));
    Module1::StartDate = Local(14, 0);
    Module1::EndDate = Local(15, 0);
    form.TimelineMouse(1, 1, 0, c.press, 0);
    form.TimelineMouse(2, 1, 0, c.release, 0);
    EXPECT_FALSE(form.Dragging);
    EXPECT_EQ(form.DTP[0]->dateTime(), c.start);
    EXPECT_EQ(form.DTP[1]->dateTime(), c.end);
    EXPECT_EQ(Module1::StartDate, c.start);
    EXPECT_EQ(Module1::EndDate, c.end);
  }
  // A release or a move without a press does nothing.
  form.TimelineMouse(2, 1, 0, 3000, 0);
  form.TimelineMouse(0, 1, 0, 3000, 0);
  EXPECT_FALSE(form.shpZoomInterval->isVisibleTo(&form));
  EXPECT_EQ(form.DTP[1]->dateTime(), Local(15, 0));
}

TEST_F(TimelineInteractionTest, BandFollowsTheDrag) {
  formMain& form = Form();
  const int left = form.picData[1]->LeftTw();
  form.TimelineMouse(1, 1, 0, 1485, 0);  // x = 1500
  struct Case {
    float x;
    bool shown;
    int leftTw, widthTw;
  } cases[] = {{1530, false, 1500, 60}, {1531, true, 1500, 61}, {1425, true, 1440, 75}, {1455, false, 1470, 45}};
  for (const Case& c : cases) {
    form.TimelineMouse(0, 1, 0, c.x, 0);
    EXPECT_EQ(form.shpZoomInterval->isVisibleTo(&form), c.shown) << c.x;
    EXPECT_EQ(form.shpZoomInterval->x(), (left + c.leftTw) / 15) << c.x;
    EXPECT_EQ(form.shpZoomInterval->width(), c.widthTw / 15) << c.x;
  }
}

TEST_F(TimelineInteractionTest, MouseEventsThroughTheWindowDrag) {
  formMain& form = Form();
  TimelineStrip* strip = form.picData[2];
  // Press on a data strip, move out of it over the frame, release beyond the rows' right end:
  // the strip keeps the mouse, and the drag ends at the rows' end.
  ASSERT_EQ(form.picData[1]->WidthTw(), 4500);
  SendMouse(QEvent::MouseButtonPress, strip, QPoint(149, 2), Qt::LeftButton);  // 149 x 15 + 15: half
  EXPECT_TRUE(form.Dragging);
  SendMouse(QEvent::MouseMove, strip, QPoint(200, 40), Qt::LeftButton);
  EXPECT_TRUE(form.shpZoomInterval->isVisibleTo(&form));
  SendMouse(QEvent::MouseButtonRelease, strip, QPoint(400, 40), Qt::NoButton);
  EXPECT_FALSE(form.Dragging);
  EXPECT_EQ(form.DTP[0]->dateTime(), Local(14, 12));
  EXPECT_EQ(form.DTP[1]->dateTime(), Local(15, 0));
}

TEST_F(TimelineInteractionTest, TimeCursorStepsAndInfo) {
  struct StepCase {
    int x, w, l, step;
  } steps[] = {{20, 440, 4, 4}, {420, 440, 4, 1}, {0, 440, 4, 4}, {440, 440, 4, 1}, {120, 440, 4, 3}, {200, 440, 0, 0}};
  for (const StepCase& c : steps) EXPECT_EQ(Module1::TimeCursorStep(c.x, c.w, c.l), c.step) << c.x;
  EXPECT_FALSE(Module1::TimeCursorStep(5, 40, 4));

  formMain& form = Form(440);
  SetCursorPoints();
  const int c = kCentre;
  // Slot 3 at 12:00 with an empty description.
  Module1::DPs[3] = DataPointArray({{Packed(12, 0, 0), c, c, 0}});
  Module1::CumDist[1] = {0, 1.0, 3.4567};
  Module1::CumDist[2] = {0, 12.5};
  Module1::CumDist[3] = {0, 0};
  form.tmrRedraw_Timer();
  ASSERT_EQ(Module1::TimelineDPSteps(), 3);  // 18:00, 12:00, 06:00

  // A frame's corner point for the map's centre: the frame's middle lies on the centre pixel.
  const int mx = MapCentrePixel(form.WB->size()).x() - 1, my = MapCentrePixel(form.WB->size()).y() - 1;
  const int rowTw = form.picData[1]->WidthTw(), pointerTw = form.Pointer[1]->width() * 15;
  Module1::ShowTimeCursor(220);  // step 2: 12:00
  EXPECT_EQ(form.HF1[1]->pos(), QPoint(mx + 10 - 7, my - 7));
  EXPECT_EQ(form.txtDP_Info[1]->text(), "1: Delivery van\n12:00:00 p\n34.5 mph\n3.46 mi");
  EXPECT_EQ(form.txtDP_Info[3]->text(), "3: \n12:00:00 p\n0.0 mph\n0.00 mi");
  EXPECT_EQ(form.HF1[2], nullptr);  // slot 2 has no point yet at 12:00, so no controls either
  EXPECT_EQ(form.txtDP_Info[1]->pos(), QPoint(mx + 10 + 12, my + 12));
  // Pointers centred on the point's time: 12:00 is half of 4320 twips.
  EXPECT_EQ(form.Pointer[1]->x(), (rowTw / 2 - pointerTw / 2) / 15);
  EXPECT_TRUE(form.Shape_TimeMarker->isVisibleTo(&form));
  EXPECT_EQ(form.Shape_TimeMarker->x(), (150 + rowTw / 2 - pointerTw / 2 + pointerTw / 2) / 15);

  Module1::UOM = 1;
  Module1::ShowTimeCursor(420);  // step 1: 18:00; slot 1 keeps its 12:00 point
  EXPECT_EQ(form.txtDP_Info[1]->text(), "1: Delivery van\n12:00:00 p\n55.6 kph\n5.56 km");
  EXPECT_EQ(form.txtDP_Info[2]->text(), "2: Unit #2\n06:00:00 p\n3.3 kph\n20.12 km");

  Module1::TrackingDataChecked = [] { return false; };
  Module1::ShowTimeCursor(100);
  for (int s = 1; s <= 3; ++s) {
    EXPECT_FALSE(form.HF1[s]->isVisibleTo(&form));
    EXPECT_FALSE(form.txtDP_Info[s]->isVisibleTo(&form));
  }
  EXPECT_FALSE(form.Shape_TimeMarker->isVisibleTo(&form));

  // Only every second tracked move reaches the cursor.
  Module1::TrackingDataChecked = [] { return true; };
  form.TimeCursorFlag = false;
  form.txtDP_Info[1]->move(0, 0);
  form.TimeCursorTrack(20);  // passed on: 06:00
  EXPECT_EQ(form.txtDP_Info[1]->pos(), QPoint(mx + 12, my + 12));
  form.TimeCursorTrack(220);  // dropped
  EXPECT_EQ(form.txtDP_Info[1]->pos(), QPoint(mx + 12, my + 12));
  form.TimeCursorTrack(220);
  EXPECT_EQ(form.txtDP_Info[1]->pos(), QPoint(mx + 10 + 12, my + 12));
}

// A new zoom, a new centre reported by the page, or a new window size move the frames and the
// info boxes at once, without waiting for the next pointer move.
TEST_F(TimelineInteractionTest, TimeCursorFollowsTheMapAtOnce) {
  formMain& form = Form(440);
  SetCursorPoints();  // 1,024 units a pixel (zoom 12); slot 1 at 12:00 lies 10 pixels right of the centre
  form.tmrRedraw_Timer();
  Module1::ShowTimeCursor(220);  // 12:00
  auto anchor = [&form](int dx, int dy) { return MapCentrePixel(form.WB->size()) + QPoint(dx - 1, dy - 1); };
  ASSERT_EQ(form.HF1[1]->pos() + QPoint(7, 7), anchor(10, 0));
  const int c = kCentre;
  struct Case {
    const char* name;
    std::function<void()> change;
    int dx, dy;  // slot 1's point from the centre afterwards, in pixels
  } cases[] = {
      {"zoom out", [] { Module1::ZoomChange(11, 1); }, 5, 0},
      {"centre", [c] {
         Module1::MapCenterChange(QString::number(Module1::YToLatitude(c + 4100), 'f', 6) + ',' +
                                  QString::number(Module1::XToLongitude(c + 41000), 'f', 6));
       }, -15, -2},
      {"resize", [&form] { form.resize(440, 520); }, -15, -2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const QSize before = form.WB->size();
    k.change();
    if (std::string(k.name) == "resize") EXPECT_NE(form.WB->size(), before);
    EXPECT_EQ(form.HF1[1]->pos() + QPoint(7, 7), anchor(k.dx, k.dy));
    EXPECT_EQ(form.txtDP_Info[1]->pos(), anchor(k.dx, k.dy) + QPoint(12, 12));
  }
}

// Moves over the title row and over an info box hand the window x to the time cursor, and
// stop there: the window beneath never sees them.
TEST_F(TimelineInteractionTest, TitleRowAndInfoBoxMovesDriveTheTimeCursor) {
  formMain& form = Form(440);
  SetCursorPoints();
  form.tmrRedraw_Timer();
  const int mx = MapCentrePixel(form.WB->size()).x() - 1, my = MapCentrePixel(form.WB->size()).y() - 1;
  const QPoint at0600(mx + 12, my + 12), at1200(mx + 10 + 12, my + 12);
  Module1::ShowTimeCursor(20);
  ASSERT_EQ(form.txtDP_Info[1]->pos(), at0600);

  struct Case {
    const char* name;
    QWidget* control;
    QPoint expected;  // slot 1's box: 3 px into the control is a window x of the 06:00 step, or of a later one
  } cases[] = {
      {"exit", form.pctButton_Exit, at1200},
      {"icon", form.Picture1, at0600},
      {"full screen", form.pctButton_FullScreen, at1200},
      {"caption", form.txtCaption, at0600},
      {"menu", form.pctMenu, at0600},
      {"info box", form.txtDP_Info[1], at1200},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(k.control && k.control->isVisible());
    if (k.control != form.txtDP_Info[1]) form.txtDP_Info[1]->move(0, 0);  // the box itself stays at 06:00's place
    form.TimeCursorFlag = false;
    form.lblCaption->setText("unchanged");
    SendMouse(QEvent::MouseMove, k.control, QPoint(3, 3), Qt::NoButton);
    EXPECT_TRUE(form.TimeCursorFlag);
    EXPECT_EQ(form.txtDP_Info[1]->pos(), k.expected);
    EXPECT_EQ(form.lblCaption->text(), "unchanged");  // the window's own move handler did not run
  }
}

// Units enumerated while the window is hidden get their rows at the next layout pass, though
// the window's size did not change.
TEST_F(TimelineInteractionTest, RowsEnumeratedWhileHiddenAreLaidOutWhenShown) {
  formMain& form = Form();
  form.hide();
  form.EnumerateMUs();
  EXPECT_TRUE(form.picTime[1]->isHidden());
  form.show();
  form.Form_Resize();
  for (int s = 1; s <= 3; ++s) {
    EXPECT_FALSE(form.picTime[s]->isHidden()) << s;
    EXPECT_EQ(form.picTime[s]->TopTw(), (s - 1) * 315 + 300) << s;
  }
}

TEST_F(TimelineInteractionTest, ReloadAreaLaysTheTimelineOutAnew) {
  formMain& form = Form();
  ASSERT_TRUE(form.imgReload);
  EXPECT_EQ(form.imgReload->toolTip(), "Reload Timeline");
  EXPECT_EQ(form.imgReload->geometry(), QRect(0, 0, 17, 33));
  form.frameTimeLine->resize(400, form.frameTimeLine->height());  // no layout pass yet
  QTest::mouseClick(form.imgReload, Qt::LeftButton, {}, QPoint(5, 5));
  QCoreApplication::processEvents();
  EXPECT_EQ(Module1::RowWidthTw, 400 * 15 - 300);
}

TEST_F(TimelineInteractionTest, TipsNameTheUnitAndFrameThePoint) {
  formMain& form = Form();
  Module1::UnitsPerPixel = 1024;
  const int c = 1 << 29;
  Module1::CenterX = Module1::CenterY = c;
  Module1::DPs[2] = DataPointArray({{Packed(6, 0, 0), c, c, 0}, {Packed(12, 0, 0), c + 2048, c, 0}});
  form.tmrRedraw_Timer();
  struct Case {
    int slot;
    const char* text;
  } tips[] = {{1, " Unit #1 \n Delivery van \n 0A1B2C3D4E5F "}, {2, " Unit #2 \n 00000000BEEF "}};
  for (const Case& t : tips) {
    form.ShowTimelineInfo(t.slot, 450);
    EXPECT_EQ(form.lblTimelineInfo->text(), t.text);
    EXPECT_EQ(form.frameTimelineInfo->x(), std::max(0, 30 - form.frameTimelineInfo->width() / 2));
    EXPECT_EQ(form.frameTimelineInfo->y() + form.frameTimelineInfo->height(), form.WB->height());
    EXPECT_TRUE(form.tmrTimelineInfo->isActive());
  }
  form.ShowTimelineInfo(1, 999999);  // the right end: the tip stays inside the window
  EXPECT_EQ(form.frameTimelineInfo->x() + form.frameTimelineInfo->width(), form.width());
  form.tmrTimelineInfo_Timer();
  EXPECT_FALSE(form.frameTimelineInfo->isVisibleTo(&form));

  // The data strip: point 2 owns the right half of the entry columns.
  const int bx = MapCentrePixel(form.WB->size()).x() - 1, by = MapCentrePixel(form.WB->size()).y() - 1;
  form.picData_MouseMove(2, 0, 0, 4000, 0);
  ASSERT_TRUE(form.H1->isVisibleTo(&form));
  EXPECT_EQ(form.H1->pos(), QPoint(bx + 2 - 7, by - 7));
  EXPECT_EQ(form.Pointer[2]->x(), Module1::TimelineHitMap.At(2, 2, 266) - 4);
  form.BoxTimer_Timer();
  form.picData_MouseMove(2, 0, 0, 4000, 0);  // the same place again: no new box
  EXPECT_FALSE(form.H1->isVisibleTo(&form));
  form.picData_MouseMove(2, 0, 0, 0, 0);  // the first column
  EXPECT_EQ(form.H1->pos(), QPoint(bx - 7, by - 7));
  // The time strip: 12:00 is the middle column; beyond the row nothing is framed.
  form.BoxTimer_Timer();
  form.picTime_MouseMove(2, 0, 0, float(Module1::RowW / 2 * 15 + 1), 0);
  EXPECT_EQ(form.H1->pos(), QPoint(bx + 2 - 7, by - 7));
  form.BoxTimer_Timer();
  form.picTime_MouseMove(2, 0, 0, 99999, 0);
  EXPECT_FALSE(form.H1->isVisibleTo(&form));
}

}  // namespace
