// Relay, web site, data server and unit simulator as real processes on loopback, free ports and
// a data folder of their own: units report, the relay points a display at the server, a raw
// display client gets history and then live frames, every acknowledged record lies in its hour
// file, and the alert zone and the fresh reports end as mails in the site's outbox.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "acknowledged_list.h"
#include "list_settings.h"
#include "relay_messages.h"
#include "server_process.h"
#include "test_wait.h"

namespace {

const QStringList kUnits = {"0000000A0001", "0000000A0002", "0000000a0003"};  // the last in lower case
constexpr char kRecipient[] = "fleet@example.invalid";

// The programs lie beside the test binary; WANDOREL_BIN_DIR names the folder when it is set.
QString Bin(const QString& name) {
  const QString dir = qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath());
  return dir + '/' + name;
}

QSet<uint32_t> Times(const QList<DPRecord>& records) {
  QSet<uint32_t> times;
  for (const DPRecord& record : records) times.insert(record.time & ~kFreshMark);
  return times;
}

QList<DPRecord> RecordsOf(const QList<AcknowledgedPacket>& packets, const QString& unitId) {
  QList<DPRecord> records;
  for (const AcknowledgedPacket& packet : packets)
    if (packet.unitId == unitId) records += packet.records;
  return records;
}

struct Frame {
  QByteArray unitId;
  QList<DPRecord> records;
};

// The display's side of the data connection: frames as they come, checked.
class DisplayClient {
 public:
  bool Connect(int portBase) {
    QTcpSocket reset;
    reset.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(portBase - 2));
    if (!reset.waitForConnected(TestWait::kEventMs)) return false;
    reset.close();
    data_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(portBase - 1));
    if (!TestWait::Until([&] { return data_.state() == QAbstractSocket::ConnectedState; })) return false;
    data_.write(kUnits.join(QString()).toLatin1() + "~12/1/2026~12/2/2026~~");
    return true;
  }

  // Reads until count frames have come in all.
  bool WaitFrames(qsizetype count, int timeoutMs) {
    return TestWait::Until(
        [&] {
          buffer_ += data_.readAll();
          while (buffer_.size() >= 8) {
            const qsizetype total = 8 + ReadU32(buffer_.constData() + 4);
            if (buffer_.size() < total) break;
            const QByteArray bytes = buffer_.left(total);
            buffer_.remove(0, total);
            if (!Hash::CheckFrame(bytes, true, Hash::HashKeys{}) || total < 20 || (total - 20) % kRecordSize) {
              bad_ = true;
              continue;
            }
            Frame frame{bytes.mid(8, 12), {}};
            for (qsizetype pos = 20; pos < total; pos += kRecordSize) frame.records.append(DPRecord::Read(bytes, pos));
            frames_.append(frame);
          }
          return frames_.size() >= count;
        },
        timeoutMs);
  }

  const QList<Frame>& Frames() const { return frames_; }
  bool SawBadFrame() const { return bad_; }

 private:
  QTcpSocket data_;
  QByteArray buffer_;
  QList<Frame> frames_;
  bool bad_ = false;
};

class RoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestWait::EnsureCoreApp();
    for (const QString name : {"wandorel_server", "wandorel_relay", "wandorel_site", "wandorel_unitsim"})
      if (!QFileInfo(Bin(name)).isExecutable()) GTEST_SKIP() << name.toStdString() << " not built";
    ASSERT_TRUE(dir_.isValid());
    relayPort_ = LocalPorts::FreeUdpPort();
    sitePort_ = LocalPorts::FreeTcpPort();
    ASSERT_TRUE(relayPort_ && sitePort_);
    WriteDataFolder();
  }

  void TearDown() override {
    for (QProcess* process : {&relay_, &site_}) {
      process->terminate();
      process->waitForFinished(3000);
    }
  }

  // The server's settings but its PortBase, which is chosen as it starts, and its alert zone.
  void WriteDataFolder() {
    QList<MobileUnitEntry> units;
    for (const QString& id : kUnits) units.append({QLatin1Char('X'), id, "Van " + id.right(1)});
    startup_ = {{"Mobile Units", FormatMobileUnits(units)},
                {"Email/Text Address", kRecipient},
                {"ReportFresh", "True"},
                {"Relay Host", "127.0.0.1"},
                {"Relay Port", QString::number(relayPort_)},
                {"Web Site", "127.0.0.1:" + QString::number(sitePort_)}};
    ASSERT_TRUE(QDir().mkpath(dir_.path() + "/wandorel"));
    // One alert zone around the simulated tracks.
    QFile zones(dir_.path() + "/wandorel/ZoneMenus.txt");
    ASSERT_TRUE(zones.open(QIODevice::WriteOnly));
    zones.write(
        "\"Alerted\"\r\n1,1,\"\",\"Portland\",\"1111111\",\"0000\",\"2359\"\r\n"
        "1,44.0,-124.0\r\n1,47.0,-124.0\r\n1,47.0,-121.0\r\n0,44.0,-121.0\r\n");
  }

  void StartTool(QProcess& process, const QString& name, const QStringList& arguments) {
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(Bin(name), arguments);
    ASSERT_TRUE(process.waitForStarted(TestWait::kEventMs)) << name.toStdString();
  }

  // Runs the simulator to its end; the acknowledged packets it reports.
  QList<AcknowledgedPacket> RunUnits(const QString& start, int firstPacket) {
    const QString ackedFile = dir_.filePath(QStringLiteral("acked_%1.txt").arg(firstPacket));
    QProcess units;
    units.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A slow answer of a busy machine is waited for (sent again), not dropped.
    units.start(Bin("wandorel_unitsim"),
                QStringList{"--port-base", QString::number(portBase_), "--units", kUnits.join(','), "--packets", "4",
                            "--partial-every", "2", "--partial-records", "7", "--start", start, "--first-packet",
                            QString::number(firstPacket), "--ack-timeout-ms", "300", "--acked-file", ackedFile} +
                    QStringList{"--max-sends", "200"});
    EXPECT_TRUE(TestWait::Until([&] { return units.state() == QProcess::NotRunning; }));
    const QByteArray summary = units.readAllStandardOutput();
    EXPECT_EQ(units.exitCode(), 0) << summary.constData();
    EXPECT_TRUE(summary.contains("acknowledged=12 records=432 partial_answered=6 dropped=0")) << summary.constData();
    return AcknowledgedList::Read(ackedFile).value_or(QList<AcknowledgedPacket>());
  }

  std::optional<QList<RelayTarget>> AskRelay() {
    QUdpSocket display;
    display.bind(QHostAddress::LocalHost, 0);
    display.writeDatagram(BuildRelayLookup({kUnits[1]}, Hash::HashKeys{}), QHostAddress::LocalHost, relayPort_);
    if (!TestWait::Until([&] { return display.hasPendingDatagrams(); }, 1000)) return std::nullopt;
    return ParseLookupReply(display.receiveDatagram().data(), Hash::HashKeys{});
  }

  QByteArray Outbox() {
    QFile file(dir_.filePath("outbox.mbox"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Every record of every packet, looked up in its unit's hour file by its second.
  void ExpectInHourFiles(const QList<AcknowledgedPacket>& packets) {
    for (const AcknowledgedPacket& packet : packets) {
      const QDir unitDir(dir_.path() + "/wandorel/Data/" + packet.unitId);
      for (const DPRecord& record : packet.records) {
        const QStringList files = unitDir.entryList({record.Time().HourKeyText() + "-*"}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << packet.unitId.toStdString() << ' ' << record.Time().UtcText().toStdString();
        QFile file(unitDir.filePath(files.first()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_EQ(bytes.size() % kRecordSize, 0);
        bool found = false;
        for (qsizetype pos = 0; pos < bytes.size() && !found; pos += kRecordSize) {
          const DPRecord stored = DPRecord::Read(bytes, pos);
          // A partial packet's last record was stored first, with its ReceivedMark cleared.
          found = stored.time == record.time && stored.lat == record.lat && stored.lon == record.lon &&
                  (stored.speedHeading | kReceivedMarkBit) == record.speedHeading;
        }
        EXPECT_TRUE(found) << packet.unitId.toStdString() << ' ' << record.Time().UtcText().toStdString();
      }
    }
  }

  QTemporaryDir dir_;
  QList<QPair<QString, QString>> startup_;
  int portBase_ = 0;
  quint16 relayPort_ = 0;
  quint16 sitePort_ = 0;
  QProcess relay_, site_;
};

TEST_F(RoadTest, UnitReportsReachHourFilesDisplayAndMail) {
  StartTool(relay_, "wandorel_relay", {"--listen", "127.0.0.1:" + QString::number(relayPort_)});
  StartTool(site_, "wandorel_site",
            {"--listen", "127.0.0.1:" + QString::number(sitePort_), "--outbox", dir_.filePath("outbox.mbox")});
  ServerProcess server(Bin("wandorel_server"), dir_.path());
  portBase_ = server.StartOnFreePorts(kUnits.size(), startup_);
  ASSERT_NE(portBase_, 0) << server.Output().constData();

  // The server reports to the relay a second after its start.
  std::optional<QList<RelayTarget>> targets;
  ASSERT_TRUE(TestWait::Until([&] { return (targets = AskRelay()) && !targets->isEmpty(); }))
      << server.Output().constData();
  EXPECT_EQ(targets->first().address, QHostAddress(QHostAddress::LocalHost));
  EXPECT_EQ(targets->first().port, portBase_ + 1);  // the port of the unit asked for

  const QList<AcknowledgedPacket> before = RunUnits("2026-12-01T10:00:00", 0);

  DisplayClient display;
  ASSERT_TRUE(display.Connect(portBase_));
  ASSERT_TRUE(display.WaitFrames(kUnits.size(), 5000));  // one history frame per unit, in request order
  for (int i = 0; i < kUnits.size(); ++i) {
    const Frame& frame = display.Frames()[i];
    EXPECT_EQ(frame.unitId, kUnits[i].toLatin1());
    for (qsizetype r = 1; r < frame.records.size(); ++r)
      EXPECT_GT(frame.records[r - 1].time, frame.records[r].time);  // newest first
    EXPECT_EQ(Times(frame.records), Times(RecordsOf(before, kUnits[i])));
  }

  const QList<AcknowledgedPacket> after = RunUnits("2026-12-01T11:00:00", 4);
  // Live: every record of the second run, as the packets arrived (a packet sent again comes again).
  QMap<QByteArray, QSet<uint32_t>> live;
  ASSERT_TRUE(TestWait::Until([&] {
    display.WaitFrames(0, 0);
    live.clear();
    for (const Frame& frame : display.Frames().sliced(kUnits.size())) live[frame.unitId] += Times(frame.records);
    for (const QString& unit : kUnits)
      if (!live.value(unit.toLatin1()).contains(Times(RecordsOf(after, unit)))) return false;
    return true;
  }));
  EXPECT_FALSE(display.SawBadFrame());

  // Start-up test mail, a zone alert, and NOW alerts from the fresh reports of the partial packets.
  EXPECT_TRUE(TestWait::Until([&] {
    const QByteArray outbox = Outbox();
    return outbox.contains("Subject: Wandorel_Alert_Test") && outbox.contains("Subject: Wandorel Alert\n") &&
           outbox.contains("Subject: Wandorel NOW Alert");
  })) << Outbox().constData();
  EXPECT_TRUE(Outbox().contains("To: fleet@example.invalid"));
  EXPECT_TRUE(Outbox().contains("Vehicle in alert zone:\nVan "));

  ASSERT_TRUE(server.Stop());
  ExpectInHourFiles(before + after);
}

}  // namespace
