// The display core on the road: the real relay, data server and unit simulator as processes on
// loopback with free ports and a data folder of their own; the display finds the server
// through the relay, takes the history of its units and then their live packets.
#include <QNetworkDatagram>
#include <QProcess>
#include <QSet>
#include <QTcpSocket>
#include <QUdpSocket>

#include "acknowledged_list.h"
#include "data/link/link_formats.h"
#include "data/link/link_notice.h"
#include "data/module1_data.h"
#include "data/projection.h"
#include "data/unit_menus.h"
#include "display_fixture.h"
#include "list_settings.h"
#include "server_process.h"
#include "settings_store.h"
#include "test_wait.h"

namespace {

const QStringList kUnits = {"0000000A0001", "0000000A0002"};

// A fleet of count units, 0000000Dkkkk (hex) for k from 1.
QStringList Fleet(int count) {
  QStringList ids;
  for (int k = 1; k <= count; ++k) ids.append(QStringLiteral("0000000D%1").arg(k, 4, 16, QLatin1Char('0')).toUpper());
  return ids;
}

QString Bin(const QString& name) {
  return qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath()) + '/' + name;
}

class DisplayRoadTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    for (const QString name : {"wandorel_server", "wandorel_relay", "wandorel_unitsim"})
      if (!QFileInfo(Bin(name)).isExecutable()) GTEST_SKIP() << name.toStdString() << " not built";
    Module1::ResetData();
    saved_ = UnitMenus();
  }

  // The server's and the display's settings for this unit list, every unit enabled; the
  // ports are chosen when the server starts.
  void Prepare(const QStringList& unitIds) {
    units_ = unitIds;
    relayPort_ = LocalPorts::FreeUdpPort();
    ASSERT_TRUE(relayPort_);
    QList<MobileUnitEntry> units;
    for (const QString& id : units_) units.append({QLatin1Char('X'), id, "Van"});
    startup_ = {{"Mobile Units", FormatMobileUnits(units)},
                {"Relay Host", "127.0.0.1"},
                {"Relay Port", QString::number(relayPort_)}};
    Module1::IDList = "D" + units_.join(QString());

    UnitMenus().entries = [this] {
      std::vector<UnitMenuEntry> entries;
      for (const QString& id : units_) entries.push_back({"X" + id + "Van", id + " - Van", true});
      return entries;
    };
    UnitMenus().setFitToUnitItems = [](const QStringList&) {};
    UnitMenus().onUpdateChoice = [] { return 0; };
  }

  void TearDown() override {
    if (form_) form_->CloseServerLink();
    relay_.terminate();
    relay_.waitForFinished(3000);
    UnitMenus() = saved_;
    DisplayFixture::TearDown();
    Module1::ResetData();
  }

  // The relay has heard from the server of this unit.
  bool RelayKnowsServer(const QString& unitId) {
    QUdpSocket ask;
    ask.bind(QHostAddress::LocalHost, 0);
    ask.writeDatagram(LinkFormats::RelayLookup("D" + unitId, Hash::HashKeys{}), QHostAddress::LocalHost, relayPort_);
    if (!TestWait::Until([&] { return ask.hasPendingDatagrams(); }, 1000)) return false;
    return LinkFormats::ReadRelayReply(ask.receiveDatagram().data(), true, Hash::HashKeys{}).kind ==
           LinkFormats::RelayReply::Address;
  }

  // Runs the simulator for these units ("ID" or "ID:k", as it takes them; all units when empty).
  // more: further simulator options.
  QList<AcknowledgedPacket> RunUnits(const QString& start, int firstPacket, QStringList sending = {},
                                     const QStringList& more = {}) {
    if (sending.isEmpty()) sending = units_;
    const QString acked = Path(QStringLiteral("acked_%1.txt").arg(firstPacket));
    QProcess units;
    units.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A slow answer of a busy machine is waited for (sent again), not dropped.
    units.start(Bin("wandorel_unitsim"),
                QStringList{"--port-base", QString::number(portBase_), "--units", sending.join(','), "--packets", "4",
                            "--partial-every", "2", "--partial-records", "7", "--start", start, "--first-packet",
                            QString::number(firstPacket), "--ack-timeout-ms", "300", "--acked-file", acked} +
                    QStringList{"--max-sends", "200"} + more);
    EXPECT_TRUE(TestWait::Until([&] { return units.state() == QProcess::NotRunning; }));
    EXPECT_EQ(units.exitCode(), 0);
    return AcknowledgedList::Read(acked).value_or(QList<AcknowledgedPacket>());
  }

  // Every acknowledged record lies in its unit's slot, projected; the slots ascend in time.
  bool AllMerged(const QList<AcknowledgedPacket>& packets) const {
    for (int s = 1; s <= Module1::MUCount; ++s) {
      const auto points = Module1::DPs[static_cast<size_t>(s)].Points();
      for (size_t c = 1; c < points.size(); ++c)
        if (points[c - 1].MaskedTime() > points[c].MaskedTime()) return false;
    }
    for (const AcknowledgedPacket& packet : packets) {
      const auto points = Module1::DPs[static_cast<size_t>(units_.indexOf(packet.unitId) + 1)].Points();
      for (const DPRecord& r : packet.records) {
        const auto found = std::find_if(points.begin(), points.end(), [&](const DataPoint& p) {
          return p.MaskedTime() == static_cast<int32_t>(r.time & ~kFreshMark);
        });
        if (found == points.end() || found->x != Module1::LongitudeToX(r.lon) ||
            found->y != Module1::LatitudeToY(r.lat))
          return false;
      }
    }
    return true;
  }

  // The acknowledged records that no slot holds, for a failure's message.
  std::string MissingText(const QList<AcknowledgedPacket>& packets) const {
    QStringList missing;
    for (const AcknowledgedPacket& packet : packets) {
      const auto points = Module1::DPs[static_cast<size_t>(units_.indexOf(packet.unitId) + 1)].Points();
      for (const DPRecord& r : packet.records) {
        const bool found = std::any_of(points.begin(), points.end(), [&](const DataPoint& p) {
          return p.MaskedTime() == static_cast<int32_t>(r.time & ~kFreshMark);
        });
        if (!found) missing << QStringLiteral("%1 #%2 %3").arg(packet.unitId).arg(packet.packetNo).arg(r.time, 8, 16);
      }
    }
    return missing.join(QStringLiteral("; ")).toStdString();
  }

  // The relay, then the server, until the relay has its report of the whole unit list.
  void StartRelayAndServer(ServerProcess& server) {
    relay_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    relay_.start(Bin("wandorel_relay"), {"--listen", "127.0.0.1:" + QString::number(relayPort_)});
    ASSERT_TRUE(relay_.waitForStarted(TestWait::kEventMs));
    portBase_ = server.StartOnFreePorts(units_.size(), startup_);
    ASSERT_NE(portBase_, 0) << server.Output().constData();
    // The display reads the same settings.
    qputenv("WANDOREL_COMMON_APPDATA", Path("road").toLocal8Bit());
    Library::InitSettings(SettingsStore::Variant::Display);
    Module1::PortBase = portBase_;
    ASSERT_TRUE(TestWait::Until([&] { return RelayKnowsServer(units_.last()); })) << server.Output().constData();
  }

  // The main window with the picked day of the history, its units enumerated and its server
  // link started; the link's prompts are answered "no" and collected.
  void StartDisplay(QStringList* prompts) {
    form_ = &MakeMainForm();
    form_->show();
    form_->lblCaption = new CaptionLabel(form_);
    form_->frameTimeLine = new QWidget(form_);
    form_->RetryAnswerer = [prompts](const QString& code, const QString&) {
      *prompts << code;
      return false;
    };
    form_->CreateDatePickers();
    form_->SetPickerValue(0, QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC));
    form_->SetPickerValue(1, QDateTime(QDate(2026, 12, 2), QTime(0, 0), Qt::UTC));
    form_->EnumerateMUs();
    form_->ConnectServerLink();
  }

  // Every slot's points as they stand, FreshMark left out (a reload never carries it).
  static std::vector<std::vector<DataPoint>> Slots() {
    std::vector<std::vector<DataPoint>> all;
    for (int s = 1; s <= Module1::MUCount; ++s) {
      const auto points = Module1::DPs[static_cast<size_t>(s)].Points();
      all.emplace_back(points.begin(), points.end());
      for (DataPoint& p : all.back()) p.time = p.MaskedTime();
    }
    return all;
  }

  QStringList units_;
  QList<QPair<QString, QString>> startup_;
  int portBase_ = 0;
  quint16 relayPort_ = 0;
  QProcess relay_;
  UnitMenuAccess saved_;
  formMain* form_ = nullptr;
};

TEST_F(DisplayRoadTest, FindsTheServerTakesHistoryAndLiveData) {
  Prepare(kUnits);
  ServerProcess server(Bin("wandorel_server"), Path("road"));
  StartRelayAndServer(server);
  if (HasFatalFailure()) return;
  const QList<AcknowledgedPacket> history = RunUnits("2026-12-01T10:00:00", 0);
  ASSERT_FALSE(history.isEmpty());

  QStringList prompts;
  StartDisplay(&prompts);
  bool sawFreshMark = false;
  // A partial packet's newest record comes marked.
  form_->IntakeActions = {[](int) {}, [](double, double) {}, [] {},
                          [&](int, const DataPointArray& merged) {
                            for (const DataPoint& p : merged.Points()) sawFreshMark |= p.time < 0;
                          }};

  const QString caption = QStringLiteral("IP Address of Home Server = 127.0.0.1, Port Number = %1").arg(portBase_ - 2);
  ASSERT_TRUE(TestWait::Until([&] { return form_->lblCaption->text() == caption || AllMerged(history); }))
      << form_->lblCaption->text().toStdString();
  ASSERT_TRUE(TestWait::Until([&] { return AllMerged(history); })) << prompts.join(',').toStdString();

  const QList<AcknowledgedPacket> live = RunUnits("2026-12-01T11:00:00", 4);
  ASSERT_TRUE(TestWait::Until([&] { return AllMerged(history + live); })) << MissingText(history + live);
  EXPECT_TRUE(sawFreshMark);
  // The caption follows at the end of the batches, at most half a second after the merge.
  const int merged = Module1::DPs[1].UBound() + Module1::DPs[2].UBound();
  EXPECT_TRUE(TestWait::Until([&] {
    return form_->lblCaption->text() == QStringLiteral("wandorel: %1 Data Points").arg(merged);
  })) << form_->lblCaption->text().toStdString();
  EXPECT_EQ(Module1::TotalDPs, merged);

  // Another display takes the server: the link says so in the window and leaves it to that display.
  QTcpSocket reset, other;
  reset.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(portBase_ - 2));
  ASSERT_TRUE(reset.waitForConnected(TestWait::kEventMs));
  reset.close();
  other.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(portBase_ - 1));
  ASSERT_TRUE(TestWait::Until([&] { return other.state() == QAbstractSocket::ConnectedState; }));
  other.write(units_.join(QString()).toLatin1() + "~12/1/2026~12/2/2026~~");
  ASSERT_TRUE(TestWait::Until([&] { return LinkNotice::Shown(*form_); }));
  EXPECT_TRUE(prompts.isEmpty()) << prompts.join(',').toStdString();

  // The server stopped: a reload meets a refused probe.
  ASSERT_TRUE(server.Stop());
  form_->ConnectServerLink();
  ASSERT_TRUE(TestWait::Until([&] { return prompts.size() == 1; }));
  EXPECT_EQ(prompts.last(), "855712/10061");
}

// A fleet of more than 255 units: the server reports it in several statuses, the display finds
// the server through the relay and takes the history of units from the first, second and third.
TEST_F(DisplayRoadTest, FindsTheServerOfAFleetOf600Units) {
  Prepare(Fleet(600));
  ServerProcess server(Bin("wandorel_server"), Path("road"));
  StartRelayAndServer(server);
  if (HasFatalFailure()) return;
  const QList<AcknowledgedPacket> history =
      RunUnits("2026-12-01T10:00:00", 0, {units_[0] + ":1", units_[255] + ":256", units_[599] + ":600"});
  QSet<QString> reported;
  for (const AcknowledgedPacket& packet : history) reported.insert(packet.unitId);
  ASSERT_EQ(reported, (QSet<QString>{units_[0], units_[255], units_[599]}));

  QStringList prompts;
  StartDisplay(&prompts);
  ASSERT_TRUE(TestWait::Until([&] { return AllMerged(history); }))
      << prompts.join(',').toStdString() << ' ' << form_->lblCaption->text().toStdString();
  EXPECT_TRUE(prompts.isEmpty());
  EXPECT_EQ(Module1::HomeServerIP, "127.0.0.1");
  ASSERT_TRUE(server.Stop());
}

// Loggers record several fixes a second; the server files the first of each second. What the
// display holds live, count included, is what a reload reads back from the server's files.
TEST_F(DisplayRoadTest, LiveFixesOfOneSecondShowAsTheServerFiledThem) {
  Prepare(kUnits);
  ServerProcess server(Bin("wandorel_server"), Path("road"));
  StartRelayAndServer(server);
  if (HasFatalFailure()) return;
  QStringList prompts;
  StartDisplay(&prompts);
  const QString caption = QStringLiteral("wandorel: 0 Data Points");
  ASSERT_TRUE(TestWait::Until([&] { return form_->lblCaption->text() == caption; }))
      << form_->lblCaption->text().toStdString() << " " << prompts.join(',').toStdString();

  // Three fixes a second; every other packet goes out partial first and then again in full.
  const QList<AcknowledgedPacket> live =
      RunUnits("2026-12-01T12:00:00", 0, {}, {"--record-seconds", "1", "--fixes-per-second", "3"});
  ASSERT_FALSE(live.isEmpty());
  int seconds = 0;
  for (const AcknowledgedPacket& packet : live) seconds += packet.records.size();
  // Every acknowledged second has arrived (a merged frame is what the caption counts).
  QSet<QPair<QString, int32_t>> sent;
  for (const AcknowledgedPacket& packet : live)
    for (const DPRecord& r : packet.records) sent.insert({packet.unitId, static_cast<int32_t>(r.time & ~kFreshMark)});
  ASSERT_TRUE(TestWait::Until([&] { return Module1::TotalDPs >= static_cast<int>(sent.size()); }));
  // Nothing more is on its way, and the last batch has ended: the caption counts every point.
  ASSERT_TRUE(TestWait::Until([this] {
    return form_->lblCaption->text() == QStringLiteral("wandorel: %1 Data Points").arg(Module1::TotalDPs);
  })) << form_->lblCaption->text().toStdString();
  const auto before = Slots();
  const int countBefore = Module1::TotalDPs;
  const QString captionBefore = form_->lblCaption->text();
  EXPECT_EQ(countBefore, static_cast<int>(sent.size()))
      << "one point a second and unit, out of " << seconds << " fixes";

  // The reload's history reply: one frame a unit.
  int merged = 0;
  form_->IntakeActions.merged = [&](int, const DataPointArray&) { ++merged; };
  form_->MapReload();
  ASSERT_TRUE(TestWait::Until([&] { return merged == Module1::MUCount; })) << merged;
  EXPECT_TRUE(TestWait::Until([&] { return form_->lblCaption->text() == captionBefore; }))
      << form_->lblCaption->text().toStdString();
  EXPECT_EQ(Module1::TotalDPs, countBefore);
  EXPECT_TRUE(Slots() == before);
  EXPECT_TRUE(prompts.isEmpty()) << prompts.join(',').toStdString();
}

}  // namespace
