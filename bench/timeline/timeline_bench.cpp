// The timeline with 10 units of 100,000 points each (one every 8 s over nine days): prints the
// time of one redraw (marks, step index, hit map, scale) and, without painting, of one time
// cursor move, one move over a data strip and one nearby-points search.
// Usage: bench_timeline
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "data/cursor/module1_cursor.h"
#include "data/module1_data.h"
#include "data/tables/form_closest_dp.h"
#include "data/tables/module1_tables.h"
#include "data/unit_menus.h"
#include "dp_record.h"
#include "map/module1_map.h"
#include "shell/form_main.h"
#include "shell/module1.h"

namespace {

// Sets up a main form with made-up units and points, then times its handlers by calling them
// directly. The unit menus and the tracking-data check are replaced by stubs, and the points go
// straight into Module1::DPs, so no data files are needed. The redraw runs first and once; the
// cursor, strip and nearby-points figures are averages over many calls on the same data.
constexpr int kUnits = 10;
constexpr int kPoints = 100000;
constexpr int kSecondsApart = 8;

uint32_t PackedOf(const QDateTime& t) { return PackedTime::FromDateTime(t).Pack(); }

// Passes the call's index to call, so that each call can use a different position. The loop's own
// cost is part of the average, and calls must be above zero.
template <typename F>
double MicrosecondsPerCall(int calls, F call) {
  QElapsedTimer timer;
  timer.start();
  for (int k = 0; k < calls; ++k) call(k);
  return timer.nsecsElapsed() / 1000.0 / calls;
}

}  // namespace

int main(int argc, char** argv) {
  // The platform is chosen when QApplication is constructed, so the default has to be set before
  // it. A value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  UnitMenus().entries = [] {
    std::vector<UnitMenuEntry> units;
    for (int u = 1; u <= kUnits; ++u) {
      // Pads the number to four digits, so unit 7 gets the 12-digit id 000000000007.
      const QString id = QStringLiteral("00000000%1").arg(u, 4, 10, QLatin1Char('0'));
      units.push_back({"~" + id + "Unit", id + " - Unit", true});
    }
    return units;
  };
  UnitMenus().setFitToUnitItems = [](const QStringList&) {};
  Module1::TrackingDataChecked = [] { return true; };
  const QDateTime first(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);
  Module1::StartDate = first;
  // 800,000 s after the start: 9 days, 6 h, 13 min and 20 s.
  Module1::EndDate = first.addSecs(qint64(kPoints) * kSecondsApart);
  Module1::PinkBrush = Module1::ToQColor(0xC0C0FF);
  Module1::RedBrush = Module1::ToQColor(0xFF);

  formMain form;
  // form is the parent of both widgets and deletes them.
  form.WB = new QWidget(&form);
  form.WB->setGeometry(0, 0, 1300, 700);
  form.frameTimeLine = new QWidget(&form);
  form.resize(1280, 1000);
  form.show();
  form.EnumerateMUs();
  form.frameTimeLine->setGeometry(0, 700, 1280, 300);
  form.Timeline_Resize();

  const int32_t centre = 1 << 29;
  Module1::CenterX = Module1::CenterY = centre;
  Module1::UnitsPerPixel = 1 << 10;
  for (int s = 1; s <= kUnits; ++s) {
    std::vector<DataPoint> points(kPoints);
    for (int i = 0; i < kPoints; ++i) {
      // Units start a few seconds apart, so the merged steps number about a million.
      const uint32_t t = PackedOf(first.addSecs(qint64(i) * kSecondsApart + s - 1));
      // Each axis is a sawtooth about the centre, with periods of 2,000 and 1,500 points. At 1,024
      // units a pixel, a step of 64 is a sixteenth of a pixel, and the first axis starts 62.5
      // pixels below the centre. Adding s shifts each unit by one more map unit.
      points[size_t(i)] = {int32_t(t), centre + (i % 2000 - 1000) * 64 + s, centre + (i % 1500 - 750) * 64, 0x4C0A};
    }
    // Slot s holds unit s, counted from 1. CumDist gets one entry more than there are points.
    Module1::DPs[size_t(s)] = DataPointArray(points);
    Module1::CumDist[size_t(s)].assign(size_t(kPoints) + 1, 1.5);
  }

  QElapsedTimer timer;
  timer.start();
  // Called directly, so the redraw's work is timed without waiting for a timer event.
  form.tmrRedraw_Timer();
  const double redrawMs = timer.nsecsElapsed() / 1e6;
  std::printf("redraw (marks, step index, hit map, scale): %8.1f ms   steps %d, row %d pixels\n", redrawMs,
              Module1::TimelineDPSteps(), Module1::RowW);

  const int width = form.width();
  const double cursorUs = MicrosecondsPerCall(20000, [&](int k) { Module1::ShowTimeCursor(int16_t(k % width)); });
  std::printf("ShowTimeCursor:                             %8.2f us a call\n", cursorUs);
  // Cycles through units 1 to 10 while x advances by 7 and wraps at RowW * 15: call 3 goes to unit
  // 4 at x = 21. RowW must not be zero here, as it is part of the divisor.
  const double stripUs = MicrosecondsPerCall(
      20000, [&](int k) { form.picData_MouseMove(1 + k % kUnits, 0, 0, float((k * 7) % (Module1::RowW * 15)), 0); });
  std::printf("move over a data strip:                     %8.2f us a call\n", stripUs);
  // The centre moves 100 units a call, under 2 pixels over the 20 calls. Dividing by 1,000 turns
  // microseconds into milliseconds.
  const double nearbyMs =
      MicrosecondsPerCall(20, [&](int k) { Module1::ShowNearbyDPs(centre + k * 100, centre); }) / 1000;
  std::printf("ShowNearbyDPs:                              %8.2f ms a call\n", nearbyMs);
  UnloadClosestDP();
  return 0;
}
