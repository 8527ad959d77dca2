// Demo mode on one machine: the relay, web site, data server and simulated units that
// tools/run_local.sh starts, on free ports and a data folder of the test's own, and the display
// started in demo mode, which finds the server and takes its demo units' points.
#include <signal.h>
#include <unistd.h>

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
  QProcess run_;
};

TEST_F(DemoRoadTest, TheDisplayInDemoModeTakesTheDemoUnitsPoints) {
  for (const QString name : {"wandorel_server", "wandorel_relay", "wandorel_site", "wandorel_unitsim"})
    if (!QFileInfo(Bin(name)).isExecutable()) GTEST_SKIP() << name.toStdString() << " not built";
  const std::optional<int> portBase = LocalPorts::FreePortBase(12);
  const quint16 relayPort = LocalPorts::FreeUdpPort(), sitePort = LocalPorts::FreeTcpPort();
  ASSERT_TRUE(portBase && relayPort && sitePort);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("WANDOREL_PORT_BASE", QString::number(*portBase));
  env.insert("WANDOREL_RELAY_PORT", QString::number(relayPort));
  env.insert("WANDOREL_SITE_PORT", QString::number(sitePort));
  run_.setProcessEnvironment(env);
  run_.setChildProcessModifier([] { ::setpgid(0, 0); });
  run_.setProcessChannelMode(QProcess::MergedChannels);
  run_.start("/bin/sh", {WANDOREL_RUN_LOCAL, QFileInfo(Bin("wandorel_server")).absolutePath() + "/..", Path("common")});
  QByteArray output;
  // The script prints where the data lands once the last hour's history is filed.
  ASSERT_TRUE(TestWait::Until(
      [&] {
        output += run_.readAll();
        return output.contains("The system runs on loopback") || run_.state() == QProcess::NotRunning;
      },
      60000));
  ASSERT_TRUE(output.contains("The system runs on loopback")) << output.constData();

  // The server's first report reaches the relay a second after its start.
  const auto relayKnowsDemoUnits = [&] {
    QUdpSocket ask;
    ask.bind(QHostAddress::LocalHost, 0);
    ask.writeDatagram(LinkFormats::RelayLookup("D000000000001", Hash::HashKeys{}), QHostAddress("127.0.0.2"),
                      relayPort);
    return TestWait::Until([&] { return ask.hasPendingDatagrams(); }, 500) &&
           ask.receiveDatagram().data().size() > Hash::kShortHeaderSize;
  };
  ASSERT_TRUE(TestWait::Until(relayKnowsDemoUnits, 30000));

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
}

}  // namespace
