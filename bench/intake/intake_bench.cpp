// Intake benchmark: simulated units on loopback (100, 1,000 and 9,999 by default), one packet in
// flight each, 36 time-ordered records a packet, against the real wandorel_server on a data
// folder of its own for each count; then the same client with the first count against a bare
// UDP echo server. Each server run first has every unit send one packet (its first contact,
// which makes its folders and files, timed on its own), then measures the intake of the fleet at
// work. Prints packets/s, records/s and the server's memory for each count, round
// trips/s, the ratios and their targets. The client runs on plain sockets over a few threads (burst_client.h), so
// the echo figure is what the machine carries, not what the client manages.
//
//   wandorel_bench_intake [--seconds N] [--units N,N,...] [--client-threads N] [--server-bin PATH] [--keep]
//   wandorel_bench_intake --echo-server PORTBASE COUNT     (the echo peer; started by the bench)
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include "burst_client.h"
#include "echo_server.h"
#include "list_settings.h"
#include "server_process.h"
#include "settings_store.h"
#include "unit_simulator.h"

namespace {

QTextStream out(stdout);

SimulatorOptions LoadOptions(int portBase, int units, int seconds, bool echo) {
  SimulatorOptions options;
  options.portBase = portBase;
  for (int k = 1; k <= units; ++k)
    options.units.append({QString::number(0x100 + k, 16).toUpper().rightJustified(12, '0'), k});
  options.plan.recordsPerPacket = 36;
  options.startUtc = QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);
  options.secondsPerRecord = 5;
  options.durationMs = seconds * 1000;
  options.ackTimeoutMs = 1000;
  options.maxSends = 1000000;
  options.anyReplyAcknowledges = echo;
  return options;
}

constexpr double kTargetRatio = 0.25;     // the server at the first count against the echo
constexpr double kTargetManyUnits = 0.8;  // each further count against the first

BurstStats RunClient(const SimulatorOptions& options, int threads) {
  const BurstStats stats = RunBurstClient(options, threads);
  out << "  client: threads=" << threads << " acknowledged=" << stats.acknowledged << " records=" << stats.records
      << " retransmitted=" << stats.retransmissions << " ms=" << stats.elapsedMs << Qt::endl;
  return stats;
}

// Waits until unit 1 gets an answer: the server is up and its sockets are bound.
bool WaitUntilAnswering(int portBase, bool echo) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    SimulatorOptions probe = LoadOptions(portBase, 1, 0, echo);
    probe.plan.packetCount = 1;
    probe.plan.recordsPerPacket = 1;
    probe.startUtc = QDateTime(QDate(2026, 11, 30), QTime(23, 0), Qt::UTC);
    probe.ackTimeoutMs = 250;
    probe.maxSends = 1;
    UnitSimulator simulator(probe);
    QEventLoop loop;
    QObject::connect(&simulator, &UnitSimulator::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (simulator.Start() && !simulator.Finished()) loop.exec();
    if (simulator.Stats().packetsAcknowledged == 1) return true;
  }
  return false;
}

double Rate(const BurstStats& stats, int64_t count) { return count * 1000.0 / std::max<int64_t>(1, stats.elapsedMs); }

// "VmHWM" (peak), "VmRSS" and "RssFile" (file pages mapped, such as the packet maps, which are
// page cache shared with the files rather than memory of the server's own) of a running
// process, in MB; -1 when not readable.
struct MemoryFigures {
  double peak = -1, now = -1, file = -1;
};
MemoryFigures MemoryMb(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  MemoryFigures mb;
  if (!status.open(QIODevice::ReadOnly)) return mb;
  for (const QByteArray& line : status.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 2) continue;
    if (fields[0] == "VmHWM:") mb.peak = fields[1].toDouble() / 1024;
    if (fields[0] == "VmRSS:") mb.now = fields[1].toDouble() / 1024;
    if (fields[0] == "RssFile:") mb.file = fields[1].toDouble() / 1024;
  }
  return mb;
}

// CPU seconds a running process has used, in user space and in the kernel; -1 when not readable.
// The cost per packet is steadier than the rate on a machine shared with other work, and the
// split tells the server's own work from the system calls it makes.
struct CpuTimes {
  double user = -1, system = -1;
  double Total() const { return user + system; }
};
CpuTimes CpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');  // from field 3, the state
  if (fields.size() < 13) return {};
  const double tick = sysconf(_SC_CLK_TCK);
  return {fields[11].toDouble() / tick, fields[12].toDouble() / tick};
}

// One run of the real data server with `units` active units; acknowledged packets/s, or -1.
double RunServerOnce(const QString& serverBin, int units, int seconds, int threads, bool keep) {
  const auto portBase = LocalPorts::FreePortBase(units);
  if (!portBase) {
    out << "no free port range for " << units << " units" << Qt::endl;
    return -1;
  }
  QTemporaryDir data;
  data.setAutoRemove(!keep);
  QList<MobileUnitEntry> list;
  for (const UnitSpec& unit : LoadOptions(*portBase, units, seconds, false).units)
    list.append({QLatin1Char('X'), unit.unitId, "Bench " + unit.unitId.right(3)});
  const bool written = ServerProcess::WriteRegistry(
      data.path(), {{"PortBase", QString::number(*portBase)},
                    {"Mobile Units", FormatMobileUnits(list)},
                    {"Email/Text Address", QString(kNoRecipientAddress)},
                    {"Relay Host", "127.0.0.1"},
                    {"Relay Port", QString::number(LocalPorts::FreeUdpPort())},
                    {"Web Site", "127.0.0.1:" + QString::number(LocalPorts::FreeTcpPort())}});
  ServerProcess server(serverBin, data.path());
  if (!written || !server.Start() || !WaitUntilAnswering(*portBase, false)) {
    out << "data server did not answer; its output:\n" << server.Output() << Qt::endl;
    return -1;
  }
  out << "data server, " << units << " active units (" << data.path() << "):" << Qt::endl;
  // A unit's first packet makes its folders, its packet map and its first hour file, once in the
  // unit's life. Timed on its own: the run after it measures the intake of a fleet at work.
  SimulatorOptions firstContact = LoadOptions(*portBase, units, 120, false);
  firstContact.plan.packetCount = 1;
  firstContact.plan.recordsPerPacket = 1;
  const CpuTimes cpuFirst = CpuSeconds(server.ProcessId());
  const BurstStats first = RunBurstClient(firstContact, threads);
  const CpuTimes cpuBefore = CpuSeconds(server.ProcessId());
  out << "  first contact of each unit: " << first.acknowledged << " of " << units << " acknowledged in "
      << first.elapsedMs << " ms, server CPU per unit "
      << QString::number((cpuBefore.Total() - cpuFirst.Total()) * 1e6 / std::max<int64_t>(1, first.acknowledged), 'f',
                         1)
      << " us" << Qt::endl;
  SimulatorOptions load = LoadOptions(*portBase, units, seconds, false);
  load.startUtc = firstContact.startUtc.addSecs(load.secondsPerRecord);  // after the first contact, in its hour
  const BurstStats stats = RunClient(load, threads);
  const CpuTimes cpuAfter = CpuSeconds(server.ProcessId());
  const auto perPacket = [&](double seconds) {
    return QString::number(seconds * 1e6 / std::max<int64_t>(1, stats.acknowledged), 'f', 1);
  };
  const double packets = Rate(stats, stats.acknowledged);
  const MemoryFigures mb = MemoryMb(server.ProcessId());
  out << "  acknowledged packets/s: " << QString::number(packets, 'f', 0) << Qt::endl;
  out << "  acknowledged records/s: " << QString::number(Rate(stats, stats.records), 'f', 0) << Qt::endl;
  out << "  server CPU per acknowledged packet: " << perPacket(cpuAfter.Total() - cpuBefore.Total()) << " us (user "
      << perPacket(cpuAfter.user - cpuBefore.user) << ", system " << perPacket(cpuAfter.system - cpuBefore.system)
      << ")" << Qt::endl;
  out << "  server memory: peak " << QString::number(mb.peak, 'f', 1) << " MB, at the end "
      << QString::number(mb.now, 'f', 1) << " MB, of which file pages mapped " << QString::number(mb.file, 'f', 1)
      << " MB" << Qt::endl;
  server.Stop();
  return packets;
}

// A wide port range found free may be taken by another program before the server binds it:
// tried again on another range.
double RunServer(const QString& serverBin, int units, int seconds, int threads, bool keep) {
  double packets = -1;
  for (int attempt = 0; attempt < 6 && packets < 0; ++attempt)
    packets = RunServerOnce(serverBin, units, seconds, threads, keep);
  return packets;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && QByteArray(argv[1]) == "--echo-server") return RunEchoServer(atoi(argv[2]), atoi(argv[3]));

  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"seconds", "Length of each run.", "s", "10"});
  parser.addOption({"units", "Active units of each server run, comma-separated; the first is also the echo's.", "list",
                    "100,1000,9999"});
  parser.addOption({"client-threads", "Threads of the load client.", "n", "3"});
  parser.addOption(
      {"server-bin", "The data server program.", "path", QCoreApplication::applicationDirPath() + "/wandorel_server"});
  parser.addOption({"keep", "Keep the server's data folders and print where they are."});
  parser.process(app);
  const int seconds = std::max(1, parser.value("seconds").toInt());
  QList<int> counts;
  for (const QString& count : parser.value("units").split(',', Qt::SkipEmptyParts))
    counts.append(std::clamp(count.trimmed().toInt(), 1, 9999));
  if (counts.isEmpty()) counts.append(100);
  const int threads = std::clamp(parser.value("client-threads").toInt(), 1, 64);
  out << "intake benchmark: one packet in flight a unit, 36 records a packet, " << seconds << " s a run" << Qt::endl;

  QList<double> serverPackets;
  const QString serverBin = parser.value("server-bin");
  if (!QFileInfo(serverBin).isExecutable()) {
    out << "data server: " << serverBin << " not built; echo part only" << Qt::endl;
  } else {
    for (int units : counts) serverPackets.append(RunServer(serverBin, units, seconds, threads, parser.isSet("keep")));
  }

  const int units = counts.first();
  const auto portBase = LocalPorts::FreePortBase(units);
  if (!portBase) {
    out << "no free port range" << Qt::endl;
    return 1;
  }
  QProcess echo;
  echo.start(QCoreApplication::applicationFilePath(),
             {"--echo-server", QString::number(*portBase), QString::number(units)});
  if (!echo.waitForStarted(5000) || !WaitUntilAnswering(*portBase, true)) {
    out << "echo server did not answer" << Qt::endl;
    return 1;
  }
  out << "bare UDP echo server, " << units << " units, same client:" << Qt::endl;
  const BurstStats echoStats = RunClient(LoadOptions(*portBase, units, seconds, true), threads);
  const double roundTrips = Rate(echoStats, echoStats.acknowledged);
  out << "  round trips/s: " << QString::number(roundTrips, 'f', 0) << Qt::endl;
  echo.kill();
  echo.waitForFinished(2000);
  if (serverPackets.isEmpty() || serverPackets.first() <= 0) return 0;
  out << "ratio server/echo at " << units
      << " units: " << QString::number(serverPackets.first() / std::max(1.0, roundTrips), 'f', 3)
      << " (target at least " << QString::number(kTargetRatio, 'f', 2) << ")" << Qt::endl;
  for (int i = 1; i < counts.size(); ++i)
    out << "ratio " << counts[i] << " units / " << units
        << " units: " << QString::number(serverPackets[i] / serverPackets.first(), 'f', 3) << " (target at least "
        << QString::number(kTargetManyUnits, 'f', 2) << ")" << Qt::endl;
  return 0;
}
