// Demo mode on one machine: the relay, web site, data servers and simulated units that
// tools/run_local.sh starts, on free ports and a data folder of the test's own, and the display
// started in demo mode, which finds the demo units' server and takes its points, while the run's
// own unit list holds only the run's units.
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>

#include "data/link/link_formats.h"
#include "data/module1_data.h"
#include "display_fixture.h"
#include "server_process.h"
#include "test_wait.h"
#include "zone_file.h"

namespace {

QString Bin(const QString& name) {
  return qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath()) + '/' + name;
}

class DemoRoadTest : public DisplayFixture {
 protected:
  void TearDown() override {
    // The script and everything it started form one process group.
    if (run_.state() != QProcess::NotRunning) {
      ::kill(-static_cast<pid_t>(run_.processId()), SIGTERM);
      if (!run_.waitForFinished(10000)) ::kill(-static_cast<pid_t>(run_.processId()), SIGKILL);
    }
    DisplayFixture::TearDown();
    Module1::ResetData();
  }
  // The value of a "wandorel browser~Startup~" setting in a settings file below the test folder.
  QString ReadSetting(const QString& file, const QString& name) {
    QFile in(Path(file));
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray key = "\"wandorel browser~Startup~" + name.toUtf8() + "\",\"";
    QString value;
    for (const QByteArray& line : in.readAll().split('\n'))
      if (line.startsWith(key)) value = QString::fromUtf8(line.mid(key.size()).trimmed().chopped(1));
    return value;
  }
  // Starts tools/run_local.sh on the test's folder "common" in a process group of its own and
  // waits until it says where the data lands (the last hour's history is filed by then).
  void StartRun(QByteArray& output) {
    run_.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    run_.setChildProcessModifier([] { ::setpgid(0, 0); });
    run_.setProcessChannelMode(QProcess::MergedChannels);
    run_.start("/bin/sh", {WANDOREL_RUN_LOCAL, QFileInfo(Bin("wandorel_server")).absolutePath() + "/..", Path("common")});
    ASSERT_TRUE(TestWait::Until(
        [&] {
          output += run_.readAll();
          return output.contains("The system runs on loopback") || run_.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_TRUE(output.contains("The system runs on loopback")) << output.constData();
  }
  // Writes a data folder's Registry.txt with the ports of a run on free ports and the given units.
  void WriteRunRegistry(const QString& units) {
    const std::optional<int> portBase = LocalPorts::FreePortBase(12);
    const quint16 relayPort = LocalPorts::FreeUdpPort(), sitePort = LocalPorts::FreeTcpPort();
    ASSERT_TRUE(portBase && relayPort && sitePort);
    relayPort_ = relayPort;
    ASSERT_TRUE(QDir().mkpath(Path("common/wandorel")));
    QFile registry(Path("common/wandorel/Registry.txt"));
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    const auto setting = [&](const QString& name, const QString& value) {
      registry.write(("\"wandorel browser~Startup~" + name + "\",\"" + value + "\"\r\n").toUtf8());
    };
    setting("PortBase", QString::number(*portBase));
    setting("Relay Port", QString::number(relayPort));
    setting("Web Site", "127.0.0.1:" + QString::number(sitePort));
    setting("Mobile Units", units);
  }
  // Bytes of hour files below a unit's folder.
  qint64 HourFileBytes(const QString& unitFolder) {
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(Path(unitFolder)).entryInfoList(QDir::Files)) bytes += file.size();
    return bytes;
  }
  void StopRun() {
    ::kill(static_cast<pid_t>(run_.processId()), SIGTERM);
    ASSERT_TRUE(run_.waitForFinished(TestWait::kEventMs));
  }
  QProcess run_;
  quint16 relayPort_ = 0;
};

TEST_F(DemoRoadTest, TheDisplayInDemoModeTakesTheDemoUnitsPoints) {
  for (const QString name : {"wandorel_server", "wandorel_relay", "wandorel_site", "wandorel_unitsim"})
    if (!QFileInfo(Bin(name)).isExecutable()) GTEST_SKIP() << name.toStdString() << " not built";
  // A folder made when the run's own server also played the demo units, with its ports.
  WriteRunRegistry("X000000A00001Van 1~-000000000001Demo 1~X000000A00002Van 2~-000000000009Demo 9~");
  if (HasFatalFailure()) return;
  const quint16 relayPort = relayPort_;
  QByteArray output;
  StartRun(output);
  if (HasFatalFailure()) return;

  // The run's alert zone holds on every day, in the zone file's day letters.
  ZoneFileReader zones(QByteArray{});
  QString type;
  ZoneEntry zone;
  ASSERT_TRUE(zones.Load(Path("common/wandorel/ZoneMenus.txt")) && zones.ReadTypeLine(&type) && zones.ReadZone(&zone))
      << zones.Error().toStdString();
  EXPECT_EQ(zone.daysMask, "SMTWTFS");

  // The run's unit list keeps only its own units, its server moves to its own address, and the
  // relay finds the demo units at the demo server's address. Each server's first report reaches
  // the relay a second after its start.
  const QString ownList = ReadSetting("common/wandorel/Registry.txt", "Mobile Units");
  EXPECT_EQ(ownList, "X000000A00001Van 1~X000000A00002Van 2~");
  EXPECT_EQ(ReadSetting("common/wandorel/Registry.txt", "Listen Address"), "127.0.0.1");
  const auto serverOf = [&](const QString& id) {
    QUdpSocket ask;
    ask.bind(QHostAddress::LocalHost, 0);
    ask.writeDatagram(LinkFormats::RelayLookup("D" + id, Hash::HashKeys{}), QHostAddress("127.0.0.2"), relayPort);
    if (!TestWait::Until([&] { return ask.hasPendingDatagrams(); }, 500)) return QString();
    const LinkFormats::RelayReply reply = LinkFormats::ReadRelayReply(ask.receiveDatagram().data(), false, {});
    return reply.kind == LinkFormats::RelayReply::Address ? reply.address : QString();
  };
  ASSERT_TRUE(TestWait::Until([&] { return serverOf("000000000001") == "127.0.0.3"; }));
  ASSERT_TRUE(TestWait::Until([&] { return serverOf("000000A00001") == "127.0.0.1"; }));
  EXPECT_TRUE(QFileInfo(Path("common/demo-server/wandorel/Data/000000000004")).isDir());
  EXPECT_FALSE(QFileInfo::exists(Path("common/wandorel/Data/000000000004")));

  // The display of the same folder, switched to demo mode, on the present day.
  QFile registry(Path("common/wandorel/Registry.txt"));
  ASSERT_TRUE(registry.open(QIODevice::Append));
  registry.write("\"wandorel browser~Startup~Demo Mode\",\"True\"\r\n");
  registry.close();
  now_ = QDateTime::currentDateTimeUtc();
  formMain& form = MakeMainForm();
  startedForm_ = true;
  QStringList prompts;
  form.RetryAnswerer = [&](const QString& code, const QString&) {
    prompts << code;
    return true;
  };
  if (form.Form_Initialize()) form.Form_Load();
  ASSERT_TRUE(Module1::DemoMode);
  ASSERT_EQ(Module1::MUCount, 4);
  EXPECT_TRUE(TestWait::Until(
      [] {
        for (int s = 1; s <= 4; ++s)
          if (Module1::DPs[static_cast<size_t>(s)].UBound() == 0) return false;
        return true;
      },
      60000))
      << prompts.size() << " prompts, the first " << prompts.value(0).toStdString() << "\n"
      << (output + run_.readAll()).constData();
  EXPECT_TRUE(prompts.isEmpty()) << prompts.value(0).toStdString();

  // Stopping the script alone (as Ctrl-C in a terminal or a kill does) ends everything it
  // started: nothing of its process group is left running.
  const pid_t group = static_cast<pid_t>(run_.processId());
  ::kill(group, SIGTERM);
  ASSERT_TRUE(run_.waitForFinished(TestWait::kEventMs));
  EXPECT_TRUE(TestWait::Until([&] { return ::kill(-group, 0) != 0 && errno == ESRCH; }))
      << "processes of the run are left running";
  ::kill(-group, SIGKILL);
}

// A run stopped and started again within the hour plays no second history into its folders: the
// second track would fall between the first one's records, second by second, and the map would
// zigzag between two places of each track.
TEST_F(DemoRoadTest, ARunStartedAgainWithinTheHourAddsNoSecondHistory) {
  for (const QString name : {"wandorel_server", "wandorel_relay", "wandorel_site", "wandorel_unitsim"})
    if (!QFileInfo(Bin(name)).isExecutable()) GTEST_SKIP() << name.toStdString() << " not built";
  WriteRunRegistry("X000000A00001Van 1~");
  if (HasFatalFailure()) return;
  QByteArray output;
  StartRun(output);
  if (HasFatalFailure()) return;
  StopRun();
  if (HasFatalFailure()) return;
  const qint64 own = HourFileBytes("common/wandorel/Data/000000A00001");
  const qint64 demo = HourFileBytes("common/demo-server/wandorel/Data/000000000001");
  ASSERT_GT(own, 500 * 14);  // the first run's hour
  ASSERT_GT(demo, 500 * 14);

  // A few seconds on, so that the second history's records would not all fall on filed seconds.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  output.clear();
  StartRun(output);
  if (HasFatalFailure()) return;
  // Live reports add six records a unit every 30 seconds; a second history would add hundreds.
  EXPECT_LE(HourFileBytes("common/wandorel/Data/000000A00001") - own, 12 * 14) << output.constData();
  EXPECT_LE(HourFileBytes("common/demo-server/wandorel/Data/000000000001") - demo, 12 * 14);
  EXPECT_TRUE(output.contains("no history played")) << output.constData();
}

}  // namespace
