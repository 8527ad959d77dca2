// The setting "Listen Address" through the real program: empty or absent listens on every
// address, an address of this machine confines every socket to it, and any other value stops the
// start with a message that names the setting and its value.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <QtEndian>
#include <optional>

#include "server_process.h"

namespace {

// The local addresses of the sockets on port in a /proc/net table ("udp", or "tcp" listening).
QList<QHostAddress> BoundAt(const QString& table, int port) {
  QList<QHostAddress> found;
  QFile file("/proc/net/" + table);
  if (!file.open(QIODevice::ReadOnly)) return found;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 4 || !fields[1].contains(':')) continue;
    if (table == "tcp" && fields[3] != "0A") continue;
    const QList<QByteArray> local = fields[1].split(':');
    bool ok = false;
    if (local[1].toInt(&ok, 16) != port || !ok) continue;
    // The address as the kernel holds it, in network order read as a little-endian word.
    found.append(QHostAddress(qFromBigEndian(local[0].toUInt(&ok, 16))));
  }
  return found;
}

// The first address of an interface other than loopback, when the machine has one.
std::optional<QHostAddress> InterfaceAddress() {
  for (const QHostAddress& address : QNetworkInterface::allAddresses())
    if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) return address;
  return std::nullopt;
}

const QHostAddress kRelayHost("127.0.0.2");

struct Started {
  ServerProcess server;
  int base = 0;
  // The relay's socket; the server's own relay socket takes the same port number.
  QUdpSocket relay;
};

// Starts the server with one unit and value as "Listen Address" (none: the setting is absent).
void Start(Started& s, const std::optional<QString>& value) {
  s.base = ServerProcess::FreePortBase(1);
  ASSERT_NE(s.base, 0);
  ASSERT_TRUE(s.relay.bind(kRelayHost, 0, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
  QList<QPair<QString, QString>> settings = {{"PortBase", QString::number(s.base)},
                                             {"Mobile Units", "X0A0B0C0D0E0FVan~"},
                                             {"Relay Host", kRelayHost.toString()},
                                             {"Relay Port", QString::number(s.relay.localPort())}};
  if (value) settings.append({"Listen Address", *value});
  s.server.WriteSettings(settings);
  // No unit port to wait for here: each case waits for its own outcome.
  ASSERT_TRUE(s.server.Start(s.base, 0));
}

TEST(ListenAddressE2E, EmptyOrAbsentListensEverywhereAndAnAddressOfThisMachineConfinesEverySocket) {
  struct Case {
    std::optional<QString> value;
    QHostAddress boundTo;
  };
  QList<Case> cases = {{std::nullopt, QHostAddress(QHostAddress::AnyIPv4)},
                       {QString(), QHostAddress(QHostAddress::AnyIPv4)},
                       {QString("0.0.0.0"), QHostAddress(QHostAddress::AnyIPv4)},
                       {QString("127.0.0.1"), QHostAddress("127.0.0.1")},
                       // All of 127.0.0.0/8 is this machine's, though only 127.0.0.1 is on an interface.
                       {QString(" 127.0.0.3 "), QHostAddress("127.0.0.3")}};
  if (const auto address = InterfaceAddress()) cases.append({address->toString(), *address});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? ("\"" + c.value->toStdString() + "\"") : std::string("absent"));
    const QList<QHostAddress> expected = {c.boundTo};
    // A port of the free range taken by another program meanwhile (a busy machine) is no fault
    // of the setting: such a start is tried again on other ports.
    for (int attempt = 1;; ++attempt) {
      Started s;
      Start(s, c.value);
      auto allBound = [&] {
        QList<QHostAddress> relay = BoundAt("udp", s.relay.localPort());
        relay.removeOne(kRelayHost);
        return BoundAt("tcp", s.base - 2) == expected && BoundAt("tcp", s.base - 1) == expected &&
               BoundAt("udp", s.base) == expected && relay == expected;
      };
      QElapsedTimer timer;
      timer.start();
      bool bound = false;
      while (!(bound = allBound()) && timer.elapsed() < 30000 && !s.server.WaitForExit(50)) {
      }
      if (!bound && attempt < 3 && s.server.Stderr().contains("Address in use")) continue;
      EXPECT_TRUE(bound) << s.server.Stderr().toStdString();
      EXPECT_EQ(s.server.Terminate(10000), std::optional<int>(0));
      break;
    }
  }
}

TEST(ListenAddressE2E, AnyOtherValueStopsTheStartWithAMessageNamingTheSettingAndItsValue) {
  // An address kept for documentation, on no interface of this machine.
  const QHostAddress elsewhere("198.51.100.1");
  ASSERT_FALSE(QNetworkInterface::allAddresses().contains(elsewhere));
  for (const QString& value : QStringList{"localhost", "myhost.invalid", "::1", "::", "garbage", "300.1.1.1",
                                          "127.0.0.256", elsewhere.toString()}) {
    SCOPED_TRACE(value.toStdString());
    Started s;
    Start(s, value);
    EXPECT_EQ(s.server.WaitForExit(30000), std::optional<int>(1));
    const QString err = s.server.Stderr();
    EXPECT_TRUE(err.contains("wandorel_server: Error 822490/5 in frmMain.Form_Load:\nSetting \"Listen Address\" is \"" +
                             value + "\", which is not an IPv4 address of this machine"))
        << err.toStdString();
    EXPECT_FALSE(err.contains("relay port")) << err.toStdString();
    EXPECT_TRUE(s.server.LogLines().filter("Setting \"Listen Address\" not usable: \"" + value + "\"").size() == 1);
  }
}

}  // namespace
