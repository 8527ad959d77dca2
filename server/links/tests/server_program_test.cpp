// The links inside the real data server program, on loopback: the relay status, the start-up
// test mail, a display's history reply and live frame, and the fresh report that comes back
// from the base page as a NOW alert mail.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "fake_http_server.h"
#include "links_test_support.h"
#include "unit_packet.h"

using TestWait::Until;

namespace {

const QString kUnit = "0A1B2C3D4E5F";
const QHostAddress kLoopback(QHostAddress::LocalHost);

// A PortBase whose reset port, display port and unit port are free now.
quint16 FreePortBase() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    const auto base = static_cast<quint16>(QRandomGenerator::global()->bounded(30000, 60000));
    QTcpServer reset, display;
    QUdpSocket unit;
    if (reset.listen(QHostAddress::AnyIPv4, base - 2) && display.listen(QHostAddress::AnyIPv4, base - 1) &&
        unit.bind(QHostAddress::AnyIPv4, base))
      return base;
  }
  return 0;
}

QByteArray Setting(const QString& key, const QString& value) {
  return ("\"wandorel browser~Startup~" + key + "\",\"" + value + "\"\r\n").toLatin1();
}

QString RequestDate(const QDateTime& utc) { return utc.toString("M/d/yyyy h:mm:ss AP"); }

TEST(ServerProgram, LinksOnLoopback) {
  TestWait::EnsureCoreApp();
  // The programs are built beside the test binary.
  const QString binDir = qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath());
  const QString program = binDir + "/wandorel_server";
  if (!QFile::exists(program)) GTEST_SKIP() << "wandorel_server not built";

  QTemporaryDir common;
  QUdpSocket relay;
  ASSERT_TRUE(relay.bind(kLoopback, 0, QAbstractSocket::ShareAddress));
  FakeHttpServer site([](const FakeRequest& request) {
    if (request.RequestLine().startsWith("POST /base.php ")) {
      // The page's message "G" with the field's text, every byte escaped.
      QByteArray escaped;
      for (char c : QByteArray::fromPercentEncoding(request.body.mid(5).replace('+', ' ')))
        escaped += "%" + QByteArray::number(static_cast<uchar>(c), 16).toUpper().rightJustified(2, '0');
      const QByteArray host = request.head.mid(request.head.indexOf("Host: ") + 6).split('\r').first();
      return FakeAnswer{
          "HTTP/1.1 303 See Other\r\nLocation: http://" + host + "/dummy/G" + escaped + "\r\nContent-Length: 0\r\n\r\n",
          false};
    }
    return FakeHttpServer::Ok();
  });
  ASSERT_TRUE(site.Listen());
  const quint16 base = FreePortBase();
  ASSERT_NE(base, 0);

  QDir().mkpath(common.path() + "/wandorel");
  QFile registry(common.path() + "/wandorel/Registry.txt");
  ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
  registry.write(Setting("Mobile Units", "X" + kUnit + "Van~") + Setting("PortBase", QString::number(base)) +
                 Setting("Relay Host", "127.0.0.1") + Setting("Relay Port", QString::number(relay.localPort())) +
                 Setting("Web Site", "127.0.0.1:" + QString::number(site.Port())) +
                 Setting("Email/Text Address", "ops@example.invalid") + Setting("ReportFresh", "True"));
  registry.close();

  QProcess server;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("WANDOREL_COMMON_APPDATA", common.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  server.setProcessEnvironment(env);
  server.setProcessChannelMode(QProcess::ForwardedChannels);
  server.start(program, {});
  ASSERT_TRUE(server.waitForStarted(TestWait::kEventMs));
  struct Stop {
    QProcess& p;
    ~Stop() {
      p.terminate();
      if (!p.waitForFinished(3000)) p.kill();
    }
  } stop{server};

  // Relay status one second after start-up.
  ASSERT_TRUE(Until([&] { return relay.hasPendingDatagrams(); })) << "no relay status";
  const QByteArray status = relay.receiveDatagram().data();
  EXPECT_TRUE(Hash::CheckFrame(status, false, Hash::HashKeys{}));
  EXPECT_EQ(status.mid(6), "S0113" + kUnit.toLatin1() + QByteArray::number(base, 16).toUpper().rightJustified(4, '0') +
                               "1ops@example.invalid");

  // The start-up test mail.
  auto mailWith = [&](const QByteArray& text) {
    for (const FakeRequest& r : site.requests)
      if (r.RequestLine().startsWith("POST /sendmail.php") && r.RequestLine().contains(text)) return true;
    return false;
  };
  EXPECT_TRUE(Until([&] { return mailWith("Subject=Wandorel_Alert_Test&Message=Wandorel_server_starting"); }));

  // A display: reset probe, display port, request; one (empty) frame for the unit.
  QTcpSocket probe;
  probe.connectToHost(kLoopback, base - 2);
  ASSERT_TRUE(probe.waitForConnected(TestWait::kEventMs));
  probe.abort();
  QTcpSocket display;
  display.connectToHost(kLoopback, base - 1);
  ASSERT_TRUE(display.waitForConnected(TestWait::kEventMs));
  const QDateTime now = QDateTime::currentDateTimeUtc();
  display.write(
      (kUnit + "~" + RequestDate(now.addSecs(-3600)) + "~" + RequestDate(now.addSecs(3600)) + "~~").toLatin1());
  QByteArray received;
  ASSERT_TRUE(Until([&] { return (received += display.readAll()).size() >= 20; }));
  EXPECT_EQ(received.left(20), Hash::HashCode(kUnit.toLatin1(), true, {}) + kUnit.toLatin1());
  received.remove(0, 20);

  // A partial packet of two records: stored, forwarded live newest first with the fresh mark.
  UnitPacketFields fields;
  fields.unitId = kUnit;
  fields.partial = true;
  fields.packetNo = 3;
  for (int i = 0; i < 2; ++i) {
    const QDateTime t = now.addSecs(-60 + 30 * i);
    PackedTime p{t.date().year() - 2000, t.date().month(),  t.date().day(),
                 t.time().hour(),        t.time().minute(), t.time().second()};
    fields.records.append(DPRecord{p.Pack(), 27300000 + i, -73500000, 0x4C0A});
  }
  QUdpSocket unit;
  ASSERT_TRUE(unit.bind(kLoopback, 0));
  unit.writeDatagram(BuildUnitPacket(fields, {}), kLoopback, base);
  ASSERT_TRUE(Until([&] { return unit.hasPendingDatagrams(); })) << "no AckReply";
  ASSERT_TRUE(Until([&] { return (received += display.readAll()).size() >= 20 + 2 * kRecordSize; })) << "no live frame";
  ASSERT_TRUE(Hash::CheckFrame(received.left(20 + 2 * kRecordSize), true, {}));
  const DPRecord newest = DPRecord::Read(received, 20);
  EXPECT_EQ(newest.time, fields.records[1].time | kFreshMark);
  EXPECT_EQ(DPRecord::Read(received, 34).time, fields.records[0].time);

  // The fresh report reached "TxtG"; the page's answer became a NOW alert mail.
  EXPECT_TRUE(Until([&] { return mailWith("Subject=Wandorel+NOW+Alert&Message="); }));
  for (const FakeRequest& r : site.requests) EXPECT_FALSE(r.RequestLine().contains("/dummy/"));
}

}  // namespace
