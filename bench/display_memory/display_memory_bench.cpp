// What a data point costs the display in memory, taken as history and taken live. A busy fleet:
// 250 units, one record a second each for 15 minutes (225,000 points), near one another so that
// every batch draws tiles. Each way runs in a process of its own (the bench starts itself again
// for each), against the data server's display link on a thread and a fake relay:
//   history: the points in hour files, fetched with one request;
//   live:    the same points as the server forwards them, one frame a unit and second; each
//            second's 250 frames are merged (caption, tiles, timeline) before the next is sent.
// Prints, for each: points, RSS before the link starts and after the last point is merged, the
// bytes a point, and the heap in use (what the allocator holds for the program) likewise.
// Usage: bench_display_memory [history|live [units [seconds]]]
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cstdio>

#include "../display_history/bench_form.h"
#include "../display_history/history_server.h"
#include "data/module1_data.h"
#include "data/projection.h"
#include "data/unit_menus.h"
#include "dp_record.h"
#include "hash_code.h"
#include "map/module1_map.h"
#include "map/tiles/drawing_tables.h"
#include "message_sink.h"
#include "server_process.h"
#include "shell/form_main.h"
#include "shell/module1.h"
#include "shell/startup_rules.h"

namespace {

const QDateTime kFirst(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

QString UnitId(int u) { return QStringLiteral("0000000C%1").arg(u, 4, 10, QChar('0')); }

// Unit u drives east from its own street, one record a second.
DPRecord Record(int u, int second) {
  const QDateTime t = kFirst.addSecs(second);
  const uint32_t time = PackedTime{t.date().year() - 2000, t.date().month(),  t.date().day(),
                                   t.time().hour(),        t.time().minute(), t.time().second()}
                            .Pack();
  return {time, 27300000 + (u % 50) * 900 + (u / 50) * 60, -73620000 + second * 120 + (u % 7) * 40, 0x4C0Au};
}

void WriteHourFiles(const QString& dataFolder, int units, int seconds) {
  for (int u = 1; u <= units; ++u) {
    const QString folder = dataFolder + UnitId(u) + "/";
    QDir().mkpath(folder);
    QMap<QString, QByteArray> hours;
    for (int s = 0; s < seconds; ++s) {
      const QString hour = kFirst.addSecs(s).toString("yyMMddhh");
      hours[hour + "-" + hour + "_0"] += Record(u, s).Bytes();
    }
    for (auto it = hours.cbegin(); it != hours.cend(); ++it) {
      QFile file(folder + it.key());
      if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size()) std::abort();
    }
  }
}

QByteArray LiveFrame(int u, int second) {
  return Hash::Frame(UnitId(u).toLatin1() + Record(u, second).Bytes(), true, Hash::HashKeys{});
}

double RssMB() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return -1;
}

double HeapMB() { return mallinfo2().uordblks / 1048576.0; }

void Settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int RunOneWay(const QString& way, int units, int seconds) {
  QTemporaryDir dir;
  qputenv("WANDOREL_COMMON_APPDATA", dir.path().toLocal8Bit());
  SetMessageSink(std::make_shared<StderrMessageSink>());
  const QString dataFolder = dir.path() + "/Data/";
  QDir().mkpath(dataFolder);
  const bool live = way == QLatin1String("live");
  if (!live) WriteHourFiles(dataFolder, units, seconds);

  const int portBase = LocalPorts::FreePortBase(1).value_or(0);
  QUdpSocket relay;
  if (!portBase || !ServeFakeRelay(relay)) return 1;
  std::function<void(const QByteArray&)> sendLive;
  const std::function<void()> stopServer = ServeHistory(dataFolder, portBase, &sendLive);

  Module1::PortBase = portBase;
  Module1::UtcBias = 0;
  UnitMenus().entries = [units] {
    std::vector<UnitMenuEntry> entries;
    for (int u = 1; u <= units; ++u) entries.push_back({"X" + UnitId(u) + "Car", UnitId(u) + " - Car", true});
    return entries;
  };
  UnitMenus().setFitToUnitItems = [](const QStringList&) {};
  UnitMenus().timelineChecked = [] { return true; };
  UnitMenus().onUpdateChoice = [] { return 0; };  // "Do &Nothing": every batch draws its tiles
  StartupRules::BuildDrawingTables();
  Module1::FillDrawingTables();
  QDir().mkpath(dir.path() + "/Tiles");
  QDir().mkpath(dir.path() + "/Tiles_Zones");
  Module1::TilesFolder = dir.path() + "/Tiles/";
  Module1::TilesZonesFolder = dir.path() + "/Tiles_Zones/";
  // The page shows the fleet at zoom 13, as after the first fit.
  Module1::FirstFitDone = true;
  Module1::MapZoom = 13;
  Module1::UnitsPerPixel = 1 << 9;
  Module1::CenterX = Module1::LongitudeToX(-73620000 + seconds * 60);
  Module1::CenterY = Module1::LatitudeToY(27300000 + 25 * 900);

  formMain form;
  SetUpBenchForm(form, kFirst.addDays(-1), kFirst.addDays(1));
  form.WB = new QWidget(&form);  // the map's size, for the tiles each batch draws
  form.WB->setGeometry(0, 0, 1900, 800);
  form.EnumerateMUs();
  Settle();

  malloc_trim(0);
  const double rssBefore = RssMB();
  const double heapBefore = HeapMB();
  const int total = units * seconds;
  QElapsedTimer clock;
  clock.start();
  const auto waitFor = [&](int points) {
    while (Module1::TotalDPs < points && clock.elapsed() < 600000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return Module1::TotalDPs == points;
  };
  form.ConnectServerLink();
  bool complete = false;
  if (live) {
    // The empty history reply first: the caption reads 0 once it is merged.
    while (form.lblCaption->text() != QLatin1String("wandorel: 0 Data Points") && clock.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    complete = true;
    for (int s = 0; s < seconds && complete; ++s) {
      for (int u = 1; u <= units; ++u) sendLive(LiveFrame(u, s));
      complete = waitFor((s + 1) * units);
    }
  } else {
    complete = waitFor(total);
  }
  const double elapsed = clock.nsecsElapsed() / 1e9;
  form.RedrawTimer()->stop();
  Settle();
  const double rssAfter = RssMB();
  const double heapAfter = HeapMB();
  malloc_trim(0);
  const double rssTrimmed = RssMB();
  std::printf(
      "%-7s %8d points in %6.1f s   RSS %6.1f -> %6.1f MB (%6.1f after trim)   %5.0f bytes a point   "
      "heap %6.1f -> %6.1f MB   %5.0f bytes a point%s\n",
      qPrintable(way), Module1::TotalDPs, elapsed, rssBefore, rssAfter, rssTrimmed,
      (rssAfter - rssBefore) * 1048576.0 / std::max(1, Module1::TotalDPs), heapBefore, heapAfter,
      (heapAfter - heapBefore) * 1048576.0 / std::max(1, Module1::TotalDPs), complete ? "" : "   (incomplete)");
  if (qEnvironmentVariableIsSet("BENCH_MALLOC_STATS")) {
    const struct mallinfo2 m = mallinfo2();
    std::printf("        main arena %.1f MB (in use %.1f, free %.1f), mmapped %.1f MB\n", m.arena / 1048576.0,
                m.uordblks / 1048576.0, m.fordblks / 1048576.0, m.hblkhd / 1048576.0);
    size_t points = 0, pointCapacity = 0, distCapacity = 0;
    for (int s = 1; s <= Module1::MUCount; ++s) {
      points += Module1::DPs[s].Columns().size();
      pointCapacity += Module1::DPs[s].Columns().capacity();
      distCapacity += Module1::CumDist[s].capacity();
    }
    std::printf("        slots: %zu columns, capacity %zu points and %zu distances (%.1f MB); socket buffer %lld\n",
                points, pointCapacity, distCapacity, (pointCapacity * 16 + distCapacity * 8) / 1048576.0,
                form.WS_Client_C ? static_cast<long long>(form.WS_Client_C->bytesAvailable()) : -1LL);
    malloc_stats();
  }
  form.CloseServerLink();
  stopServer();
  return complete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const QStringList args = app.arguments();
  const int units = args.size() > 2 ? args[2].toInt() : 250;
  const int seconds = args.size() > 3 ? args[3].toInt() : 900;
  if (units < 1 || units > 9999 || seconds < 1 || seconds > 86400) {
    std::fprintf(stderr, "usage: bench_display_memory [history|live [units [seconds]]]\n");
    return 2;
  }
  if (args.size() > 1) return RunOneWay(args[1], units, seconds);

  std::printf("%d units, one record a second each for %d s; tiles drawn after every batch\n", units, seconds);
  int failed = 0;
  for (const char* way : {"history", "live"}) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(app.applicationFilePath(), {way, QString::number(units), QString::number(seconds)});
    child.waitForFinished(-1);
    failed += child.exitCode() != 0;
  }
  return failed;
}
