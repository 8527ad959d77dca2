// Searches 50 units x a year of hour files (one record every 30 s: 52.56 M records in 438,000
// files) for visits to a small rectangle and to a nested zone, and prints seconds per search.
// The fixture is written once into its folder and kept for later runs.
// Usage: bench_beenhere [--warm] [folder]   (default /tmp/wandorel_bench_beenhere; --warm: no
// cold runs)
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <cstdio>

#include "data/beenhere/been_here_search.h"
#include "dp_record.h"
#include "zone_file.h"

namespace {

constexpr int kUnits = 50;
constexpr int kSecondsBetweenRecords = 30;
constexpr int kYear = 2025;

QString UnitId(int u) { return QStringLiteral("0A1B2C3D%1").arg(u, 4, 16, QLatin1Char('0')).toUpper(); }

uint32_t PackedOf(const QDateTime& t) {
  return PackedTime{t.date().year() - 2000, t.date().month(),  t.date().day(),
                    t.time().hour(),        t.time().minute(), t.time().second()}
      .Pack();
}

// Each unit circles its own centre once every six hours; every circle passes the search area.
void Position(int unit, qint64 secondOfYear, double* lat, double* lon) {
  const double angle = 2 * M_PI * double(secondOfYear % 21600) / 21600 + unit;
  *lat = 40.5 + 0.2 * std::sin(angle) + 0.2;
  *lon = -73.5 + 0.2 * std::cos(angle);
}

bool WriteFixture(const QString& folder) {
  if (QFile::exists(folder + "/complete")) return true;
  std::printf("writing the fixture into %s ...\n", qPrintable(folder));
  std::fflush(stdout);
  const QDateTime first(QDate(kYear, 1, 1), QTime(0, 0), Qt::UTC);
  for (int u = 0; u < kUnits; ++u) {
    const QString unitFolder = folder + "/Data/" + UnitId(u) + "/";
    QDir().mkpath(unitFolder);
    for (QDateTime hour = first; hour.date().year() == kYear; hour = hour.addSecs(3600)) {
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

// Takes the fixture's files out of the page cache, so the next search reads from the disk.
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
}

bool TimeText(uint32_t packed, QString* text, QDateTime* local) {
  const PackedTime t = PackedTime::Unpack(packed);
  const QDate date(2000 + t.year, t.month, t.day);
  if (!date.isValid()) return false;
  *local = QDateTime(date, QTime(t.hour, t.minute, t.second), Qt::UTC);
  *text = local->toString(QStringLiteral("MM/dd/yy hh:mm:ss AP"));
  return true;
}

void Run(const char* label, const BeenHereQuery& query) {
  QElapsedTimer timer;
  timer.start();
  BeenHereSearch search(query, TimeText);
  qsizetype textSize = 0;
  while (search.RunSlice()) textSize += search.TakeNewText().size();
  textSize += search.TakeNewText().size();
  const double seconds = timer.nsecsElapsed() / 1e9;
  std::printf("%-34s %8.3f s  %10lld records  %7zu visits  %9lld chars\n", label, seconds,
              (long long)search.MergedRecords(), search.Visits().size(), (long long)textSize);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const bool warmOnly = args.removeAll(QStringLiteral("--warm")) > 0;
  const QString folder = args.isEmpty() ? QStringLiteral("/tmp/wandorel_bench_beenhere") : args.first();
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

  if (!warmOnly) {
    Evict(folder);
    Run("cold: all units, year, area", all);
  }
  Run("warm: all units, year, area", all);
  Run("warm: all units, year, zone", zone);
  if (!warmOnly) {
    Evict(folder);
    Run("cold: all units, one day, area", day);
  }
  Run("warm: all units, one day, area", day);
  return 0;
}
