// Times the zone editor and the display's alert check on a generated zone file: 1,024 zones
// (256 top-level ones on a grid around the simulator's tracks, each holding a chain of three
// nested subzones) with 1,000,000 vertices in all, on one core.
//   LoadZones: read, tree, menus, the 1,025 page list writes to a recording page;
//   SaveZones "Mod" of one zone with its reload;
//   the display's alert check: reload, then 1,000,000 checks along a simulated track.
// With "deep", times LoadZones and the top-level type change (a save of every zone) on chains of
// nested zones 1,000, 20,000 and 100,000 levels deep, each in a process of its own so its peak
// memory is its own: time and memory should grow with the file's size.
// Usage: bench_zones [runs]   (default 3)
//        bench_zones deep [levels]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <random>

#include "alert_check.h"
#include "bench_support.h"
#include "fake_page_browser.h"
#include "map/zones/module1_zones.h"
#include "message_sink.h"
#include "shell/form_main.h"
#include "shell/menu_item.h"
#include "shell/module1.h"
#include "zone_file.h"

namespace {

constexpr int kGrid = 16;              // 16 x 16 top-level zones
constexpr int kChain = 4;              // a top-level zone and three nested subzones
constexpr int kVerticesPerZone = 977;  // 1,024 zones: 1,000,448 vertices
constexpr double kCentreLat = 45.52, kCentreLon = -122.68;
constexpr double kCell = 0.05;      // degrees between grid centres
constexpr double kRadius = 0.0089;  // a tenth of each cell is inside a top-level zone
constexpr int kChecks = 1000000;

double CellLat(int row) { return kCentreLat + (row - kGrid / 2 + 0.5) * kCell; }
double CellLon(int col) { return kCentreLon + (col - kGrid / 2 + 0.5) * kCell; }

QList<ZoneEntry> MakeZones() {
  QList<ZoneEntry> zones;
  for (int row = 0; row < kGrid; ++row) {
    for (int col = 0; col < kGrid; ++col) {
      for (int depth = 0; depth < kChain; ++depth) {
        ZoneEntry z;
        z.nestingLevel = depth + 1;
        z.description = QStringLiteral("Zone %1.%2 level %3").arg(row).arg(col).arg(depth + 1);
        z.daysMask = QStringLiteral("SMTWTFS");
        z.startHHMM = z.endHHMM = QStringLiteral("0000");
        const double r = kRadius * (kChain - depth) / kChain;
        for (int v = 0; v < kVerticesPerZone; ++v) {
          const double a = v * 2 * M_PI / kVerticesPerZone;
          z.vertices.append({CellLat(row) + r * std::sin(a), CellLon(col) + r * std::cos(a)});
        }
        zones.append(z);
      }
    }
  }
  return zones;
}

// A track wandering over the grid, reflected at its edges.
std::vector<std::pair<double, double>> MakeTrack() {
  std::mt19937 random(7);
  std::normal_distribution<double> turn(0, 0.3);
  std::vector<std::pair<double, double>> points;
  points.reserve(kChecks);
  double lat = kCentreLat, lon = kCentreLon, course = 0.7;
  const double half = kGrid * kCell / 2;
  for (int k = 0; k < kChecks; ++k) {
    course += turn(random);
    lat += 0.0004 * std::cos(course);
    lon += 0.0004 * std::sin(course);
    if (std::abs(lat - kCentreLat) > half)
      lat = kCentreLat + std::copysign(2 * half, lat - kCentreLat) - (lat - kCentreLat);
    if (std::abs(lon - kCentreLon) > half)
      lon = kCentreLon + std::copysign(2 * half, lon - kCentreLon) - (lon - kCentreLon);
    points.emplace_back(lat, lon);
  }
  return points;
}

double Seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// One chain of zones, each the only subzone of the one before, written straight to the file.
QByteArray DeepChain(int levels) { return "\"Alerted\"\r\n" + Bench::DeepChainZones(levels); }

// The load of one deep chain, in this process.
int DeepRun(int levels) {
  QTemporaryDir dir;
  Module1::ZoneFile = dir.path() + QStringLiteral("/ZoneMenus.txt");
  QFile file(Module1::ZoneFile);
  if (!file.open(QIODevice::WriteOnly) || file.write(DeepChain(levels)) < 0) return 1;
  file.close();
  formMain form;
  auto* page = new FakePageBrowser(&form);
  form.WBPage = page;
  const double megabytes = QFileInfo(Module1::ZoneFile).size() / 1e6;
  const long before = Bench::StatusKb("VmRSS:");
  QElapsedTimer t;
  t.start();
  form.LoadZones();
  const double load = Seconds(t);
  QApplication::processEvents();
  const long loadPeak = Bench::StatusKb("VmHWM:");
  // The top-level type change rewrites every zone and loads again.
  t.start();
  form.mnuZonesChange_Click();
  const double change = Seconds(t);
  QApplication::processEvents();
  std::printf(
      "%7d levels, %6.1f MB file: LoadZones %.3f s, %d zones read, %lld with menus, peak %ld MB (%ld MB "
      "before the load); type change with reload %.3f s, peak %ld MB\n",
      levels, megabytes, load, Module1::ZoneCount, qint64(Module1::ZoneCommands.size() / 5), loadPeak / 1024,
      before / 1024, change, Bench::StatusKb("VmHWM:") / 1024);
  std::fflush(stdout);
  Module1::ResetZones();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetMessageSink(std::make_shared<StderrMessageSink>());
  if (argc > 1 && qstrcmp(argv[1], "deep") == 0) {
    if (argc > 2) return DeepRun(std::atoi(argv[2]));
    for (const int levels : {1000, 20000, 100000}) {
      QProcess run;
      run.setProcessChannelMode(QProcess::ForwardedChannels);
      run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("deep"), QString::number(levels)});
      if (!run.waitForFinished(-1) || run.exitCode() != 0) std::printf("%7d levels: the run failed\n", levels);
    }
    return 0;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

  QTemporaryDir dir;
  Module1::ZoneFile = dir.path() + QStringLiteral("/ZoneMenus.txt");
  const QList<ZoneEntry> zones = MakeZones();
  QString error;
  if (!SaveZoneFile(Module1::ZoneFile, QStringLiteral("Alerted"), zones, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  qint64 vertices = 0;
  for (const ZoneEntry& z : zones) vertices += z.vertices.size();
  std::printf("zone file: %lld zones, %lld vertices, %lld bytes\n", qint64(zones.size()), vertices,
              qint64(QFileInfo(Module1::ZoneFile).size()));

  formMain form;
  auto* page = new FakePageBrowser(&form);
  form.WBPage = page;

  const auto track = MakeTrack();
  for (int run = 1; run <= runs; ++run) {
    page->writes.clear();
    QElapsedTimer t;
    t.start();
    form.LoadZones();
    const double load = Seconds(t);
    const qsizetype listWrites = page->WritesOf(QStringLiteral("TxtZL")).size();
    QApplication::processEvents();  // the old submenus go

    // "Mod" of a zone in the middle of the file, with the same shape again.
    const ZoneEntry& target = zones[512];
    Module1::ZoneLat.clear();
    Module1::ZoneLon.clear();
    for (const ZoneVertex& v : target.vertices) {
      Module1::ZoneLat << v.lat;
      Module1::ZoneLon << v.lon;
    }
    Module1::ZoneDescription = target.description;
    t.start();
    form.SaveZones(QStringLiteral("Mod"), QStringLiteral("X.129"));
    const double save = Seconds(t);
    QApplication::processEvents();

    AlertCheck& check = Module1::DisplayAlertCheck();
    check.Loaded = false;
    t.start();
    check.IsAlert(kCentreLat, kCentreLon);
    const double reload = Seconds(t);
    int inside = 0;
    t.start();
    for (const auto& [lat, lon] : track) {
      check.IsAlert(lat, lon);
      if (!check.ChainText.isEmpty()) ++inside;
    }
    const double checks = Seconds(t);
    std::printf(
        "run %d: LoadZones %.3f s (%lld page list writes, %lld commands); SaveZones Mod with reload %.3f s; "
        "alert check reload %.3f s, %d checks %.3f s = %.0f checks/s (%.1f%% inside zones)\n",
        run, load, qint64(listWrites), qint64(Module1::ZoneCommands.size()), save, reload, kChecks, checks,
        kChecks / checks, 100.0 * inside / kChecks);
  }
  std::printf("targets: load < 1 s, save with reload < 1.5 s, >= 500000 checks/s\n");
  Module1::ResetZones();
  return 0;
}
