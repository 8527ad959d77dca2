// Two displays on one data server, with the real relay, web site, data server, unit simulator
// and display program: the newest display takes the server and keeps it; the older one says so
// in its window and stays quiet until its user reloads, and then the other one stays quiet.
//
// The display in this process is the one the test reloads; the display program reaches the
// server through a pass-through on ports of its own, which counts its probes, connections
// and the bytes it receives.
#include <signal.h>

#include <QDateTime>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include "data/link/link_formats.h"
#include "data/link/link_notice.h"
#include "data/module1_data.h"
#include "data/unit_menus.h"
#include "display_fixture.h"
#include "list_settings.h"
#include "program_runner.h"
#include "settings_store.h"

namespace {

constexpr char kUnit[] = "0000000B0001";

// Forwards the reset port and the display port of a data server and counts what passes.
class DisplayPortsPassThrough {
 public:
  // Takes a free base and listens just below it, mirroring the target: base - 2 leads to target -
  // 2 and base - 1 to target - 1. Only loopback is bound. Returns false if no base is free or
  // either port cannot be had.
  bool Open(int targetBase) {
    target_ = targetBase;
    const std::optional<int> base = LocalPorts::FreePortBase(1);
    if (!base || !probe_.listen(QHostAddress::LocalHost, static_cast<quint16>(*base - 2)) ||
        !data_.listen(QHostAddress::LocalHost, static_cast<quint16>(*base - 1)))
      return false;
    base_ = *base;
    QObject::connect(&probe_, &QTcpServer::newConnection, [this] {
      // One signal can stand for several waiting connections, so the queue is emptied.
      while (QTcpSocket* display = probe_.nextPendingConnection()) {
        ++probes;
        Pipe(display, target_ - 2, false);
      }
    });
    QObject::connect(&data_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* display = data_.nextPendingConnection()) {
        ++connections;
        Pipe(display, target_ - 1, true);
      }
    });
    return true;
  }
  int PortBase() const { return base_; }
  // True while at least one display-port pipe has not ended; open_ rises in Pipe and falls once in
  // its end handler.
  bool DataConnected() const { return open_ > 0; }

  int probes = 0, connections = 0;
  qint64 bytesToDisplay = 0;

 private:
  // Joins an accepted display socket to a new connection to the server and copies bytes both ways
  // as they arrive. The server socket is the display socket's child, so deleting the display
  // socket removes both and their handlers. Bytes written before the connection is up wait in Qt's
  // buffer. Only pipes with counted set change open_ and bytesToDisplay.
  void Pipe(QTcpSocket* display, int port, bool counted) {
    auto* server = new QTcpSocket(display);
    server->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    if (counted) ++open_;
    QObject::connect(display, &QTcpSocket::readyRead, server, [display, server] { server->write(display->readAll()); });
    QObject::connect(server, &QTcpSocket::readyRead, display, [this, display, server, counted] {
      const QByteArray bytes = server->readAll();
      if (counted) bytesToDisplay += bytes.size();
      display->write(bytes);
    });
    // Either end going ends the other, a reset as a reset.
    const auto end = [this, display, server, counted](bool reset) {
      // Both sockets can report an end, and closing one can bring further signals; the flag, set
      // before either is closed, keeps open_ from falling twice.
      if (display->property("ended").toBool()) return;
      display->setProperty("ended", true);
      if (counted) --open_;
      // abort drops the connection at once along with unsent bytes, while disconnectFromHost first
      // writes out what is pending.
      reset ? display->abort() : display->disconnectFromHost();
      server->abort();
      // Deferred, because this runs inside a signal of one of these sockets.
      display->deleteLater();
    };
    // Qt reports a peer's orderly close as an error too (RemoteHostClosedError), so this one
    // signal covers a refused connection, a close and a reset.
    QObject::connect(server, &QTcpSocket::errorOccurred, display,
                     [end, server](QAbstractSocket::SocketError) { end(server->bytesAvailable() == 0); });
    QObject::connect(display, &QTcpSocket::errorOccurred, display, [end](QAbstractSocket::SocketError) { end(true); });
  }

  int target_ = 0, base_ = 0, open_ = 0;
  QTcpServer probe_, data_;
};

// Writes the data server's registry, picks its ports and points this process's settings and
// Module1 at them. SetUp may skip or fail part way and TearDown still runs, so TearDown checks
// form_, the state of each process and menusSaved_ before it acts on them.
class TwoDisplaysTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    for (const QString name : {"wandorel", "wandorel_server", "wandorel_relay", "wandorel_site", "wandorel_unitsim"})
      if (!QFileInfo(ProgramRunner::Bin(name)).isExecutable()) GTEST_SKIP() << name.toStdString() << " not built";
    Module1::ResetData();
    portBase_ = LocalPorts::FreePortBase(1).value_or(0);
    relayPort_ = LocalPorts::FreeUdpPort();
    ASSERT_TRUE(portBase_ && relayPort_);
    units_ = FormatMobileUnits({{QLatin1Char('X'), kUnit, "Van"}});
    ASSERT_TRUE(ServerProcess::WriteRegistry(Path("server"), {{"PortBase", QString::number(portBase_)},
                                                              {"Mobile Units", units_},
                                                              {"Relay Host", "127.0.0.1"},
                                                              {"Relay Port", QString::number(relayPort_)}}));
    Library::InitSettings(SettingsStore::Variant::Display);
    Library::SaveStartup("Relay Host", "127.0.0.1");
    Library::SaveStartup("Relay Port", QString::number(relayPort_));
    Module1::PortBase = portBase_;
    saved_ = UnitMenus();
    menusSaved_ = true;
    UnitMenus().entries = [] { return std::vector<UnitMenuEntry>{{QStringLiteral("X%1Van").arg(kUnit), {}, true}}; };
    UnitMenus().setFitToUnitItems = [](const QStringList&) {};
    UnitMenus().onUpdateChoice = [] { return 0; };
  }

  void TearDown() override {
    if (form_) form_->CloseServerLink();
    for (QProcess* process : {&display_, &units_process_, &relay_}) {
      // A process that is not running has ID 0, and kill(0, ...) would signal the test's own
      // process group.
      if (process->state() == QProcess::NotRunning) continue;
      ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
      if (!process->waitForFinished(15000)) process->kill();
      process->waitForFinished(3000);
    }
    // Until SetUp reaches the save, saved_ is only default-made, and restoring it would overwrite
    // the real hooks.
    if (menusSaved_) UnitMenus() = saved_;
    DisplayFixture::TearDown();
    Module1::ResetData();
  }

  // Asks the relay once, from a new socket, for this unit's server; true only if a reply holding
  // an address comes within a second. The test repeats the call, so a lost or early question is
  // simply asked again.
  bool RelayKnowsServer() {
    QUdpSocket ask;
    ask.bind(QHostAddress::LocalHost, 0);
    ask.writeDatagram(LinkFormats::RelayLookup(QStringLiteral("D") + kUnit, Hash::HashKeys{}), QHostAddress::LocalHost,
                      relayPort_);
    if (!TestWait::Until([&] { return ask.hasPendingDatagrams(); }, 1000)) return false;
    return LinkFormats::ReadRelayReply(ask.receiveDatagram().data(), true, Hash::HashKeys{}).kind ==
           LinkFormats::RelayReply::Address;
  }

  // The first 19 characters are the date and the time to the second; the cut removes the Z that Qt
  // adds for UTC.
  static QString Utc(qint64 secondsAgo) {
    return QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODate).left(19);
  }

  // The unit reports every second from now on, one record a packet.
  void StartLiveUnit() {
    units_process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    units_process_.start(ProgramRunner::Bin("wandorel_unitsim"),
                         {"--port-base", QString::number(portBase_), "--units", kUnit, "--packets", "0", "--duration",
                          "600", "--interval-ms", "1000", "--records", "1", "--record-seconds", "1", "--start", Utc(0),
                          "--ack-timeout-ms", "1000"});
    ASSERT_TRUE(units_process_.waitForStarted(TestWait::kEventMs));
  }

  // Points in slot 1, the slot of the only unit; 0 until EnumerateMUs has made it. Points count
  // from 1, so the upper bound is also their number.
  int Points() const { return Module1::DPs.size() > 1 ? Module1::DPs[1].UBound() : 0; }

  int portBase_ = 0;
  quint16 relayPort_ = 0;
  QString units_;
  QProcess relay_, units_process_, display_;
  UnitMenuAccess saved_;
  bool menusSaved_ = false;
  formMain* form_ = nullptr;
};

// Three phases: the display in this process receives live points, the program takes the server
// over, and a second ConnectServerLink here takes it back. After each change of hands 15 s pass
// while the unit goes on reporting, so a display that fought for the server would show up as a
// prompt, a new point or a further probe or connection. The waits have to run the event loop, as
// the form and the pass-through both work in this process.
TEST_F(TwoDisplaysTest, TheNewestDisplayKeepsTheServerAndTheOlderWaitsForItsReload) {
  relay_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  relay_.start(ProgramRunner::Bin("wandorel_relay"), {"--listen", "127.0.0.1:" + QString::number(relayPort_)});
  ASSERT_TRUE(relay_.waitForStarted(TestWait::kEventMs));
  ServerProcess server(ProgramRunner::Bin("wandorel_server"), Path("server"));
  ASSERT_TRUE(server.Start());
  // The displays are given only the relay's address and a port base, so the relay has to know the
  // server before one connects.
  ASSERT_TRUE(TestWait::Until([&] { return RelayKnowsServer(); })) << server.Output().constData();
  StartLiveUnit();

  // The older display: this process's, on today's range.
  form_ = &MakeMainForm();
  form_->show();
  form_->lblCaption = new CaptionLabel(form_);
  form_->frameTimeLine = new QWidget(form_);
  QStringList prompts;
  // Records each question's code and answers yes, so an empty list later means that nothing was
  // asked.
  form_->RetryAnswerer = [&](const QString& code, const QString&) {
    prompts << code;
    return true;
  };
  form_->IntakeActions = {[](int) {}, [](double, double) {}, [] {}, {}};
  const QDate today = QDateTime::currentDateTimeUtc().date();
  form_->CreateDatePickers();
  // The range runs from the start of yesterday to the end of tomorrow in UTC, so live points stay
  // inside it even if the run passes midnight.
  form_->SetPickerValue(0, QDateTime(today.addDays(-1), QTime(0, 0), Qt::UTC));
  form_->SetPickerValue(1, QDateTime(today.addDays(2), QTime(0, 0), Qt::UTC));
  // Makes slot 1, which Points() reads, before the link can bring any points.
  form_->EnumerateMUs();
  form_->ConnectServerLink();
  ASSERT_TRUE(TestWait::Until([&] { return Points() >= 3; })) << prompts.join(',').toStdString();

  // The newer display: the program, through the pass-through.
  DisplayPortsPassThrough through;
  ASSERT_TRUE(through.Open(portBase_));
  ProgramRunner runner(Path("program"));
  const QString site = runner.StartSite();
  // Same relay and units as the server's registry, but the pass-through's port base, so the
  // program's traffic is counted while this process goes straight to the server.
  ASSERT_TRUE(ServerProcess::WriteRegistry(Path("program/common"), {{"Demo Mode", "False"},
                                                                    {"PortBase", QString::number(through.PortBase())},
                                                                    {"Mobile Units", units_},
                                                                    {"Relay Host", "127.0.0.1"},
                                                                    {"Relay Port", QString::number(relayPort_)},
                                                                    {"Web Site", site}}));
  display_.setProcessEnvironment(runner.Environment());
  display_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  display_.start(ProgramRunner::Bin("wandorel"), {});
  ASSERT_TRUE(display_.waitForStarted(TestWait::kEventMs));
  ASSERT_TRUE(TestWait::Until([&] { return through.DataConnected() && through.bytesToDisplay > 0; }, 60000))
      << through.probes << " probes, " << through.connections << " connections";

  // The older one says so and stays quiet while the newer one receives live frames.
  ASSERT_TRUE(TestWait::Until([&] { return LinkNotice::Shown(*form_); }));
  // Read once the notice is up, so from here on the count must stand still while the newer display
  // holds the server.
  const int olderPoints = Points();
  const qint64 before = through.bytesToDisplay;
  TestWait::Settle(15000);
  EXPECT_TRUE(prompts.isEmpty()) << prompts.join(',').toStdString();
  EXPECT_EQ(Points(), olderPoints);
  EXPECT_TRUE(LinkNotice::Shown(*form_));
  EXPECT_GT(through.bytesToDisplay, before) << "live frames reach the newer display";
  EXPECT_TRUE(through.DataConnected());
  // Exactly one of each: the newer display got the server at the first try and has not had to
  // reconnect since.
  EXPECT_EQ(through.probes, 1);
  EXPECT_EQ(through.connections, 1);

  // A reload on the older one takes the server back; the newer one now stays quiet.
  form_->ConnectServerLink();
  ASSERT_TRUE(TestWait::Until([&] { return !through.DataConnected(); }));
  // The count has to pass the value it stood at during the quiet time, not merely rise above zero.
  ASSERT_TRUE(TestWait::Until([&] { return Points() > olderPoints; }));
  EXPECT_FALSE(LinkNotice::Shown(*form_));
  const int reloaded = Points();
  TestWait::Settle(15000);
  EXPECT_GT(Points(), reloaded) << "live frames reach the reloaded display";
  EXPECT_FALSE(LinkNotice::Shown(*form_));
  EXPECT_TRUE(prompts.isEmpty()) << prompts.join(',').toStdString();
  // Still one of each after 15 s without the server: the program has not even probed to get it
  // back.
  EXPECT_EQ(through.probes, 1);
  EXPECT_EQ(through.connections, 1);
  EXPECT_FALSE(through.DataConnected());
}

}  // namespace
