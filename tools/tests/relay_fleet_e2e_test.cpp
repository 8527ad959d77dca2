// A data server of more than 255 units and the relay as real processes on loopback: the server
// reports its whole fleet in several statuses, and the relay answers a lookup for any of its
// units with the server's address and that unit's port.
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "list_settings.h"
#include "relay_messages.h"
#include "server_process.h"
#include "test_wait.h"

namespace {

QString Bin(const QString& name) {
  return qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath()) + '/' + name;
}

QString UnitId(int k) { return QStringLiteral("0000000c%1").arg(k, 4, 16, QLatin1Char('0')); }

std::optional<QList<RelayTarget>> AskRelay(QUdpSocket& display, quint16 relayPort, const QString& unitId) {
  while (display.hasPendingDatagrams()) display.receiveDatagram();  // a late answer to an earlier ask
  display.writeDatagram(BuildRelayLookup({unitId}, Hash::HashKeys{}), QHostAddress::LocalHost, relayPort);
  if (!TestWait::Until([&] { return display.hasPendingDatagrams(); }, 1000)) return std::nullopt;
  return ParseLookupReply(display.receiveDatagram().data(), Hash::HashKeys{});
}

TEST(RelayFleet, EveryUnitOfALargeServerIsFound) {
  TestWait::EnsureCoreApp();
  for (const QString name : {"wandorel_server", "wandorel_relay"})
    if (!QFileInfo(Bin(name)).isExecutable()) GTEST_SKIP() << name.toStdString() << " not built";
  for (const int units : {600, 9999}) {
    SCOPED_TRACE(units);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The display's and the relay's ports come from the ephemeral range, which the fleet's
    // range keeps away from.
    QUdpSocket display;
    ASSERT_TRUE(display.bind(QHostAddress::LocalHost, 0));
    const quint16 relayPort = LocalPorts::FreeUdpPort();
    ASSERT_TRUE(relayPort);
    QList<MobileUnitEntry> list;
    for (int k = 1; k <= units; ++k) list.append({QLatin1Char('X'), UnitId(k), QStringLiteral("Van %1").arg(k)});
    QProcess relay;
    relay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    relay.start(Bin("wandorel_relay"), {"--listen", "127.0.0.1:" + QString::number(relayPort)});
    ASSERT_TRUE(relay.waitForStarted(TestWait::kEventMs));
    ServerProcess server(Bin("wandorel_server"), dir.path());
    const int portBase = server.StartOnFreePorts(units, {{"Mobile Units", FormatMobileUnits(list)},
                                                         {"Relay Host", "127.0.0.1"},
                                                         {"Relay Port", QString::number(relayPort)}});
    ASSERT_NE(portBase, 0) << server.Output().constData();

    // The last unit stands in the last status of the first report.
    std::optional<QList<RelayTarget>> targets;
    ASSERT_TRUE(TestWait::Until([&] {
      return (targets = AskRelay(display, relayPort, UnitId(units))) && !targets->isEmpty();
    })) << server.Output().constData();
    for (const int k : {1, 256, units}) {
      SCOPED_TRACE(k);
      targets = AskRelay(display, relayPort, UnitId(k).toUpper());
      ASSERT_TRUE(targets);
      ASSERT_EQ(targets->size(), 1);
      EXPECT_EQ(targets->first().address, QHostAddress(QHostAddress::LocalHost));
      EXPECT_EQ(targets->first().port, portBase + k - 1);
    }
    EXPECT_TRUE(server.Stop());
    relay.terminate();
    relay.waitForFinished(3000);
  }
}

}  // namespace
