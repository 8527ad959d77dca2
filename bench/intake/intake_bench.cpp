// Intake benchmark: 100 simulated units on loopback, one packet in flight each, 36 time-ordered
// records a packet, against the real wandorel_server on a data folder of its own; then the same
// client against a bare UDP echo server. Prints packets/s, records/s, round trips/s, the ratio
// and its target. The client runs on plain sockets over a few threads (burst_client.h), so
// the echo figure is what the machine carries, not what the client manages.
//
//   wandorel_bench_intake [--seconds N] [--units N] [--client-threads N] [--server-bin PATH] [--keep]
//   wandorel_bench_intake --echo-server PORTBASE COUNT     (the echo peer; started by the bench)
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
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

constexpr double kTargetRatio = 0.25;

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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && QByteArray(argv[1]) == "--echo-server") return RunEchoServer(atoi(argv[2]), atoi(argv[3]));

  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"seconds", "Length of each run.", "s", "10"});
  parser.addOption({"units", "Simulated units.", "n", "100"});
  parser.addOption({"client-threads", "Threads of the load client.", "n", "3"});
  parser.addOption(
      {"server-bin", "The data server program.", "path", QCoreApplication::applicationDirPath() + "/wandorel_server"});
  parser.addOption({"keep", "Keep the server's data folder and print where it is."});
  parser.process(app);
  const int seconds = std::max(1, parser.value("seconds").toInt());
  const int units = std::clamp(parser.value("units").toInt(), 1, 9999);
  const int threads = std::clamp(parser.value("client-threads").toInt(), 1, 64);

  const auto portBase = LocalPorts::FreePortBase(units);
  if (!portBase) {
    out << "no free port range" << Qt::endl;
    return 1;
  }
  out << "intake benchmark: " << units << " units, one packet in flight each, 36 records a packet, " << seconds
      << " s a run" << Qt::endl;

  double serverPackets = 0;
  const QString serverBin = parser.value("server-bin");
  if (!QFileInfo(serverBin).isExecutable()) {
    out << "data server: " << serverBin << " not built; echo part only" << Qt::endl;
  } else {
    QTemporaryDir data;
    data.setAutoRemove(!parser.isSet("keep"));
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
      return 1;
    }
    out << "data server (" << data.path() << "):" << Qt::endl;
    const BurstStats stats = RunClient(LoadOptions(*portBase, units, seconds, false), threads);
    serverPackets = Rate(stats, stats.acknowledged);
    out << "  acknowledged packets/s: " << QString::number(serverPackets, 'f', 0) << Qt::endl;
    out << "  acknowledged records/s: " << QString::number(Rate(stats, stats.records), 'f', 0) << Qt::endl;
    server.Stop();
  }

  QProcess echo;
  echo.start(QCoreApplication::applicationFilePath(),
             {"--echo-server", QString::number(*portBase), QString::number(units)});
  if (!echo.waitForStarted(5000) || !WaitUntilAnswering(*portBase, true)) {
    out << "echo server did not answer" << Qt::endl;
    return 1;
  }
  out << "bare UDP echo server, same client:" << Qt::endl;
  const BurstStats echoStats = RunClient(LoadOptions(*portBase, units, seconds, true), threads);
  const double roundTrips = Rate(echoStats, echoStats.acknowledged);
  out << "  round trips/s: " << QString::number(roundTrips, 'f', 0) << Qt::endl;
  echo.kill();
  echo.waitForFinished(2000);
  if (serverPackets > 0)
    out << "ratio server/echo: " << QString::number(serverPackets / std::max(1.0, roundTrips), 'f', 3)
        << " (target at least " << QString::number(kTargetRatio, 'f', 2) << ")" << Qt::endl;
  return 0;
}
