// Searches 50 units x a year of hour files (one record every 30 s: 52.56 M records in 438,000
// files) for visits to a small rectangle and to a nested zone, and prints seconds per search on
// one worker thread and on the search's default pool side by side: the median of several runs and their
// spread, and whether both wrote the same text. The fixture is written once into its folder and
// kept for later runs. Cold runs first take the fixture's files out of the page cache.
// A second fixture, 48 units x one day beside a zone file of 100,001 zones (the target and one
// chain 100,000 levels deep), measures the memory a zone search takes on 24 workers: the process's
// resident size before it and its peak during it, and the longest slice (the window's stall).
// Usage: bench_beenhere [--warm] [--runs N] [--threads T] [--peak] [folder]   (default folder
// /tmp/wandorel_bench_beenhere; --warm: no cold runs; N warm runs each, default 5; T workers in
// the second column, default the search's own pool, three a core; --peak: the memory case alone)
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "data/beenhere/been_here_search.h"
#include "data/beenhere/form_been_here.h"
#include "dp_record.h"
#include "message_sink.h"
#include "zone_file.h"

namespace {

constexpr int kUnits = 50;
constexpr int kSecondsBetweenRecords = 30;
constexpr int kYear = 2025;

QString UnitId(int u) { return QStringLiteral("0A1B2C3D%1").arg(u, 4, 16, QLatin1Char('0')).toUpper(); }

uint32_t PackedOf(const QDateTime& t) { return PackedTime::FromDateTime(t).Pack(); }

// Each unit circles its own centre once every six hours; every circle passes the search area.
void Position(int unit, qint64 secondOfYear, double* lat, double* lon) {
  const double angle = 2 * M_PI * double(secondOfYear % 21600) / 21600 + unit;
  *lat = 40.5 + 0.2 * std::sin(angle) + 0.2;
  *lon = -73.5 + 0.2 * std::cos(angle);
}

// The hour files of units from the first hour of the year up to (not including) end.
bool WriteUnits(const QString& dataFolder, int units, const QDateTime& end) {
  const QDateTime first(QDate(kYear, 1, 1), QTime(0, 0), Qt::UTC);
  for (int u = 0; u < units; ++u) {
    const QString unitFolder = dataFolder + UnitId(u) + "/";
    QDir().mkpath(unitFolder);
    for (QDateTime hour = first; hour < end; hour = hour.addSecs(3600)) {
      QByteArray image;
      const qint64 hourSecond = first.secsTo(hour);
      for (int s = 0; s < 3600; s += kSecondsBetweenRecords) {
        double lat, lon;
        Position(u, hourSecond + s, &lat, &lon);
        const uint32_t t = PackedOf(hour.addSecs(s));
        image += DPRecord{t, int32_t(std::lround(lat * 600000)), int32_t(std::lround(lon * 600000)), 0x4C0Au}.Bytes();
      }
      const QString key = hour.toString("yyMMddhh");
      QFile file(unitFolder + key + "-" + key + "_0");
      if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size()) return false;
    }
  }
  return true;
}

bool WriteFixture(const QString& folder) {
  if (QFile::exists(folder + "/complete")) return true;
  std::printf("writing the fixture into %s ...\n", qPrintable(folder));
  std::fflush(stdout);
  if (!WriteUnits(folder + "/Data/", kUnits, QDateTime(QDate(kYear + 1, 1, 1), QTime(0, 0), Qt::UTC))) return false;
  // 50 zones of 20 vertices: the target sits at level 2 inside the first, the others lie apart.
  auto polygon = [](const char* name, int level, double lat, double lon, double radius) {
    ZoneEntry z;
    z.nestingLevel = level;
    z.description = name;
    z.daysMask = "SMTWTFS";
    z.startHHMM = z.endHHMM = "0000";
    for (int k = 0; k < 20; ++k)
      z.vertices.append({lat + radius * std::sin(2 * M_PI * k / 20), lon + radius * std::cos(2 * M_PI * k / 20)});
    return z;
  };
  QList<ZoneEntry> zones{polygon("Region", 1, 40.6, -73.5, 1.0), polygon("Target", 2, 40.5, -73.5, 0.05)};
  for (int k = 2; k < 50; ++k) zones.append(polygon("Elsewhere", 1, 10 + k, 20, 0.3));
  QFile zoneFile(folder + "/ZoneMenus.txt");
  if (!zoneFile.open(QIODevice::WriteOnly)) return false;
  zoneFile.write(FormatZoneFile("Alerted", zones));
  zoneFile.close();
  QFile marker(folder + "/complete");
  return marker.open(QIODevice::WriteOnly);
}

// Takes the fixture's files out of the page cache, so the next search reads from the disk; as
// root also the kernel's cached folders and file nodes, which a real cold start lacks too.
void Evict(const QString& folder) {
  for (int u = 0; u < kUnits; ++u) {
    const QString unitFolder = folder + "/Data/" + UnitId(u) + "/";
    for (const QString& name : QDir(unitFolder).entryList(QDir::Files)) {
      const int fd = ::open(QFile::encodeName(unitFolder + name).constData(), O_RDONLY);
      if (fd < 0) continue;
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
  }
  QFile dropCaches(QStringLiteral("/proc/sys/vm/drop_caches"));
  if (dropCaches.open(QIODevice::WriteOnly)) dropCaches.write("3\n");
}

struct Outcome {
  double seconds = 0;
  double cpuSeconds = 0;  // of the whole process: the cores' share that the search got
  int64_t records = 0;
  size_t visits = 0;
  size_t textHash = 0;
};

double CpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

Outcome RunOnce(const BeenHereQuery& query, int threads) {
  const double cpuBefore = CpuSeconds();
  QElapsedTimer timer;
  timer.start();
  BeenHereSearch search(query, BeenHereTimeText, threads);
  QString text;
  while (search.RunSlice()) text += search.TakeNewText();
  text += search.TakeNewText();
  return {timer.nsecsElapsed() / 1e9, CpuSeconds() - cpuBefore, search.MergedRecords(), search.Visits().size(),
          qHash(text)};
}

// Median and spread (lowest to highest) of runs searches, evicting the fixture first when cold.
std::pair<Outcome, QString> Measure(const BeenHereQuery& query, int threads, int runs, const QString& evict) {
  std::vector<Outcome> outcomes;
  for (int r = 0; r < runs; ++r) {
    if (!evict.isEmpty()) Evict(evict);
    outcomes.push_back(RunOnce(query, threads));
  }
  std::sort(outcomes.begin(), outcomes.end(), [](const Outcome& a, const Outcome& b) { return a.seconds < b.seconds; });
  const QString spread = QString::asprintf("%.3f-%.3f", outcomes.front().seconds, outcomes.back().seconds);
  return {outcomes[outcomes.size() / 2], spread};
}

int threadsAll = 0;  // --threads: the second column's workers, else the search's default

void Run(const char* label, const BeenHereQuery& query, int runs, double target, const QString& evict = {}) {
  const auto [one, oneSpread] = Measure(query, 1, runs, evict);
  const auto [all, allSpread] =
      Measure(query, threadsAll > 0 ? threadsAll : BeenHereSearch::DefaultWorkers(), runs, evict);
  std::printf(
      "%-31s %6.3f s (%s) cpu %5.2f s  %6.3f s (%s) cpu %5.2f s on %3.1f cores  < %3.1f s  %8lld records %5zu visits  "
      "same text: %s\n",
      label, one.seconds, qPrintable(oneSpread), one.cpuSeconds, all.seconds, qPrintable(allSpread), all.cpuSeconds,
      all.cpuSeconds / all.seconds, target, (long long)all.records, all.visits,
      one.textHash == all.textHash && one.visits == all.visits ? "yes" : "NO");
  std::fflush(stdout);
}

constexpr int kDeepUnits = 48;
constexpr int kDeepLevels = 100000;
constexpr int kDeepWorkers = 24;  // three a core on an 8-core machine

// The target around the units' path first, then one chain of kDeepLevels zones far from it, each
// the only subzone of the one before.
QByteArray DeepZoneFile() {
  QByteArray bytes = "\"Alerted\"\r\n1,1,\"\",\"Target\",\"SMTWTFS\",\"0000\",\"0000\"\r\n";
  for (int k = 0; k < 20; ++k)
    bytes += QByteArray(k < 19 ? "1," : "0,") + QByteArray::number(40.5 + 0.05 * std::sin(2 * M_PI * k / 20), 'f', 12) +
             "," + QByteArray::number(-73.5 + 0.05 * std::cos(2 * M_PI * k / 20), 'f', 12) + "\r\n";
  return bytes + Bench::DeepChainZones(kDeepLevels);
}

// "Been To" the target of the deep zone file for 48 units over their one day, on 24 workers.
bool RunPeak(const QString& folder) {
  const QString deep = folder + "/Deep";
  if (!QFile::exists(deep + "/complete")) {
    QFile zones(deep + "/ZoneMenus.txt");
    if (!WriteUnits(deep + "/Data/", kDeepUnits, QDateTime(QDate(kYear, 1, 2), QTime(0, 0), Qt::UTC)) ||
        !zones.open(QIODevice::WriteOnly) || zones.write(DeepZoneFile()) < 0)
      return false;
    zones.close();
    QFile marker(deep + "/complete");
    if (!marker.open(QIODevice::WriteOnly)) return false;
  }
  BeenHereQuery query;
  query.dataFolder = deep + "/Data/";
  for (int u = 0; u < kDeepUnits; ++u) query.units.push_back({u + 1, UnitId(u)});
  query.byArea = false;
  query.zoneFile = deep + "/ZoneMenus.txt";
  query.targetZoneId = "2000";
  for (int run = 1; run <= 2; ++run) {
    const long before = Bench::StatusKb("VmRSS:");
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));  // "5" starts the peak afresh
    const bool peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    clearRefs.close();
    QElapsedTimer total, slice;
    total.start();
    double longestSlice = 0;
    BeenHereSearch search(query, BeenHereTimeText, kDeepWorkers);
    for (bool more = true; more;) {
      slice.start();
      more = search.RunSlice();
      longestSlice = std::max(longestSlice, slice.nsecsElapsed() / 1e9);
    }
    std::printf(
        "zone of %d levels, %d units, %d workers, run %d: RSS %ld MB before, peak %ld MB%s; %.3f s, longest "
        "slice %.3f s, %lld records, %zu visits\n",
        kDeepLevels + 1, kDeepUnits, kDeepWorkers, run, before / 1024, Bench::StatusKb("VmHWM:") / 1024,
        peakReset ? "" : " (peak of the whole process)", total.nsecsElapsed() / 1e9, longestSlice,
        (long long)search.MergedRecords(), search.Visits().size());
    std::fflush(stdout);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetMessageSink(std::make_shared<StderrMessageSink>());
  QStringList args = app.arguments().mid(1);
  const bool warmOnly = args.removeAll(QStringLiteral("--warm")) > 0;
  int runs = 5;
  if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size()) {
    runs = std::max(1, args[at + 1].toInt());
    args.remove(at, 2);
  }
  if (const qsizetype at = args.indexOf(QStringLiteral("--threads")); at >= 0 && at + 1 < args.size()) {
    threadsAll = args[at + 1].toInt();
    args.remove(at, 2);
  }
  const bool peakOnly = args.removeAll(QStringLiteral("--peak")) > 0;
  const QString folder = args.isEmpty() ? QStringLiteral("/tmp/wandorel_bench_beenhere") : args.first();
  if (!RunPeak(folder)) {
    std::fprintf(stderr, "cannot write the zone fixture into %s/Deep\n", qPrintable(folder));
    return 1;
  }
  if (peakOnly) return 0;
  if (!WriteFixture(folder)) {
    std::fprintf(stderr, "cannot write the fixture into %s\n", qPrintable(folder));
    return 1;
  }
  BeenHereQuery all;
  all.dataFolder = folder + "/Data/";
  for (int u = 0; u < kUnits; ++u) all.units.push_back({u + 1, UnitId(u)});
  all.latMin = 40.45, all.latMax = 40.55, all.lonMin = -73.55, all.lonMax = -73.45;

  BeenHereQuery zone = all;
  zone.byArea = false;
  zone.zoneFile = folder + "/ZoneMenus.txt";
  zone.targetZoneId = "2008";

  BeenHereQuery day = all;
  day.timeStart = PackedOf(QDateTime(QDate(kYear, 7, 1), QTime(0, 0), Qt::UTC)) - 1;
  day.timeEnd = PackedOf(QDateTime(QDate(kYear, 7, 1), QTime(23, 59, 59), Qt::UTC));

  std::printf("%-32s %-21s  %-21s  %-8s (median of the runs, lowest-highest; %u cores, shared machine)\n", "search",
              "one thread", "all threads", "target", std::max(1u, std::thread::hardware_concurrency()));
  if (!warmOnly) Run("cold: all units, year, area", all, 1, 8.0, folder);
  Run("warm: all units, year, area", all, runs, 1.5);
  Run("warm: all units, year, zone", zone, runs, 2.0);
  if (!warmOnly) Run("cold: all units, one day, area", day, 1, 0.1, folder);
  Run("warm: all units, one day, area", day, runs, 0.1);
  return 0;
}
