/*
 * Checks the status texts and dummy requests exchanged with the relay, first as plain message
 * functions, then through a live RelayLink on loopback sockets. In the live tests the fixture
 * plays both the relay, which receives statuses and sends requests, and the target a dummy should
 * reach. Each side uses the same default keys, so a frame built here passes the link's check. Most
 * live tests set one-minute intervals, which keep statuses out of the way while requests are
 * tested.
 */
#include "relay_link.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>

#include "links_test_support.h"
#include "relay_messages.h"
#include "run_error.h"

using TestWait::Until;

namespace {

const QHostAddress kLoopback(QHostAddress::LocalHost);
const Hash::HashKeys kKeys;

// The unit list entry of unit k, "0A:00:00:00:hh:ll_", and a list of count of them from 1 on.
QString UnitMac(int k) {
  // The number is split into two bytes, so unit 600 (hex 258) ends in "02:58_". QString writes hex
  // digits in lower case, hence the final toUpper.
  return QStringLiteral("0A:00:00:00:%1:%2_")
      .arg(k / 256, 2, 16, QLatin1Char('0'))
      .arg(k % 256, 2, 16, QLatin1Char('0'))
      .toUpper();
}

QString UnitMacList(int count) {
  QString list;
  for (int k = 1; k <= count; ++k) list += UnitMac(k);
  return list;
}

// Drops the 6-byte frame header, leaving the text from "S" on. A refused build or an index past
// the end gives an empty array, so the comparison fails instead of reading out of range.
QByteArray StatusText(const std::optional<QList<QByteArray>>& statuses, int index = 0) {
  return statuses && index < statuses->size() ? statuses->at(index).mid(6) : QByteArray();
}

TEST(RelayMessages, StatusTextField) {
  // One unit written in lower case, on port 18801, and a 20-character address.
  const auto one = RelayMessages::BuildStatuses("ab:cd:ef:01:23:45_", 18801, "alerts@example.inval", kKeys);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1);
  // "S", count 01, address length 14 (hex for 20), then the unit without colons and in its own
  // case, port 4971 (hex for 18801), "1" and the address.
  EXPECT_EQ(StatusText(one), QByteArray("S0114abcdef01234549711alerts@example.inval"));
  EXPECT_TRUE(Hash::CheckFrame(one->first(), false, kKeys));

  EXPECT_EQ(StatusText(RelayMessages::BuildStatuses("", 18801, "a@b", kKeys)), QByteArray("S0003a@b"));
  // Each unit's port is the base plus its place in the list, so the second unit lands on FFFF, the
  // highest port that fits. One higher base is refused below.
  EXPECT_EQ(StatusText(RelayMessages::BuildStatuses("0A:00:00:00:00:01_0A:00:00:00:00:02_", 65534, "", kKeys)),
            QByteArray("S02000A0000000001FFFE10A0000000002FFFF1"));

  // Fields that would not hold the value: nothing is sent.
  EXPECT_FALSE(RelayMessages::BuildStatuses("0A:00:00:00:00:01_0A:00:00:00:00:02_", 65535, "", kKeys));
  // The length has two hex digits, so 255 characters is the limit and 256 is refused.
  EXPECT_FALSE(RelayMessages::BuildStatuses("", 18801, QString(256, 'a'), kKeys));
  // The 300th unit would get port 65237 + 299 = 65536. It belongs to the second status, yet the
  // whole list is refused, not just that part.
  EXPECT_FALSE(RelayMessages::BuildStatuses(UnitMacList(300), 65535 - 298, "", kKeys));
}

// More units than the count's two digits hold: as many whole statuses of at most 255 units as
// the list needs, in list order, each with the address.
TEST(RelayMessages, LongUnitListIsSplitIntoWholeStatuses) {
  struct Case {
    int units;
    QList<int> counts;
  };
  // 9999 units make 39 full statuses (9945 units) and one of 54.
  for (const Case& c :
       {Case{255, {255}}, Case{256, {255, 1}}, Case{600, {255, 255, 90}}, Case{9999, QList<int>(39, 255) << 54}}) {
    SCOPED_TRACE(c.units);
    const auto statuses = RelayMessages::BuildStatuses(UnitMacList(c.units), 18801, "ops@x", kKeys);
    ASSERT_TRUE(statuses);
    ASSERT_EQ(statuses->size(), c.counts.size());
    // Place in the whole list of the current status's first unit. It runs on across statuses: with
    // 256 units, the second status starts at place 256 and port 19056, not at 18801 again.
    int k = 1;
    for (int i = 0; i < c.counts.size(); ++i) {
      const QByteArray text = StatusText(statuses, i);
      ASSERT_TRUE(Hash::CheckFrame(statuses->at(i), false, kKeys));
      const int count = c.counts[i];
      // Five characters of head, 17 per unit (12 unit digits, 4 port digits, the "1") and the five
      // of "ops@x".
      ASSERT_EQ(text.size(), 5 + 17 * count + 5);
      EXPECT_EQ(text.left(5), "S" + QByteArray::number(count, 16).toUpper().rightJustified(2, '0') + "05");
      EXPECT_TRUE(text.endsWith("ops@x"));
      // The first and the last unit of this status, with their places' ports.
      for (const int at : {0, count - 1}) {
        const QByteArray entry = text.mid(5 + 17 * at, 17);
        const int place = k + at;
        EXPECT_EQ(entry.left(12), UnitMac(place).left(17).remove(':').toLatin1());
        EXPECT_EQ(entry.mid(12, 4).toInt(nullptr, 16), 18801 + place - 1);
        EXPECT_EQ(entry.at(16), '1');
      }
      k += count;
    }
  }
}

TEST(RelayMessages, HexToIP) {
  EXPECT_EQ(Library::HexToIP("0A000001"), "10.0.0.1");
  EXPECT_EQ(Library::HexToIP("c0a80105"), "192.168.1.5");
  EXPECT_FALSE(Library::HexToIP("C0A8010G"));
  EXPECT_FALSE(Library::HexToIP("C0A801"));
  // Eight characters, but a sign is no hex digit, although number parsers commonly accept one.
  EXPECT_FALSE(Library::HexToIP("+0A80105"));
}

TEST(RelayMessages, AnyDatagramIsReadWithoutHarm) {
  // The fixed seed repeats the same datagrams on each run, so a failure can be reproduced.
  QRandomGenerator random(20261217);
  const QByteArray alphabet = "M0123456789abcdefABCDEFgG \x00\xff";
  for (int round = 0; round < 5000; ++round) {
    QByteArray body(random.bounded(40), '\0');
    for (char& c : body) c = alphabet.at(random.bounded(int(alphabet.size())));
    if (!body.isEmpty() && random.bounded(2)) body[0] = 'M';
    // Half framed right, half raw bytes.
    const QByteArray datagram = random.bounded(2) ? Hash::Frame(body, false, kKeys) : body;
    RelayMessages::DummyTarget target;
    if (RelayMessages::ParseDummyRequest(datagram, kKeys, &target) != RelayMessages::DummyParse::Ok) continue;
    // The shortest request that can be read: 6 header bytes, "M", 12 unit digits, 8 address digits
    // and 4 port digits. The address therefore starts at 19 and the port at 27.
    ASSERT_GE(datagram.size(), 31);
    EXPECT_EQ(target.address.toString(), Library::HexToIP(QString::fromLatin1(datagram.mid(19, 8))).value());
    EXPECT_EQ(target.port, datagram.mid(27, 4).toUInt(nullptr, 16));
  }
}

// With an 8-digit address and a 4-digit port this gives 35 bytes, the size the caption test
// expects. The "tail" after the port must not stop a request from being obeyed.
QByteArray DummyRequest(const QByteArray& address, const QByteArray& port) {
  return Hash::Frame("M" + QByteArray("0A1B2C3D4E5F") + address + port + "tail", false, kKeys);
}

class RelayLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestWait::EnsureCoreApp();
    ASSERT_TRUE(relay_.bind(kLoopback, 0));
    ASSERT_TRUE(target_.bind(kLoopback, 0));
  }

  // Both callbacks and the caption connection use the fixture, so the link must be destroyed
  // before it; the tests hold it in a local variable. Local port 0 lets the system choose, and
  // LocalPort() tells where to send requests.
  std::unique_ptr<RelayLink> Start(const QString& relayHost, int firstMs, int intervalMs,
                                   const QString& unitMacList = "0a:1b:2c:3d:4e:5f_") {
    RelayLink::Config config;
    config.relayHost = relayHost;
    config.relayPort = relay_.localPort();
    config.localAddress = kLoopback;
    config.localPort = 0;
    config.firstIntervalMs = firstMs;
    config.intervalMs = intervalMs;
    auto link = std::make_unique<RelayLink>(
        config, unitMacList, [] { return 18801; }, [this] { return address_; }, kKeys, &log_);
    QObject::connect(link.get(), &RelayLink::CaptionChanged, [this](const QString& c) { caption_ = c; });
    link->Start();
    return link;
  }

  // Next datagram on socket, or an invalid one.
  static QNetworkDatagram Receive(QUdpSocket& socket, int timeoutMs = TestWait::kEventMs) {
    if (!Until([&] { return socket.hasPendingDatagrams(); }, timeoutMs)) return {};
    return socket.receiveDatagram();
  }

  // Loopback address and target port in the request's form; the port is padded to four digits
  // because the fields are found by position. Tests take right(4) to combine the port with another
  // address.
  QByteArray TargetHex() const {
    return "7F000001" + QByteArray::number(target_.localPort(), 16).toUpper().rightJustified(4, '0');
  }

  QUdpSocket relay_;
  QUdpSocket target_;
  QString address_ = "ops@example.invalid";
  QString caption_;
  LinksTest::RecordingLog log_;
};

TEST_F(RelayLinkTest, StatusAfterTheFirstIntervalThenEveryIntervalWithTheAddressOfTheMoment) {
  QElapsedTimer clock;
  clock.start();
  auto link = Start("127.0.0.1", 100, 400);
  const QNetworkDatagram first = Receive(relay_);
  ASSERT_TRUE(first.isValid());
  const qint64 firstAt = clock.elapsed();
  // The 10 ms below the interval allow for a timer firing slightly early.
  EXPECT_GE(firstAt, 90);
  EXPECT_EQ(first.data().mid(6), QByteArray("S01130a1b2c3d4e5f49711ops@example.invalid"));
  EXPECT_EQ(first.senderPort(), link->LocalPort());  // from the relay socket, where requests arrive

  address_ = "x@example.invalid";
  const QNetworkDatagram second = Receive(relay_);
  ASSERT_TRUE(second.isValid());
  // An interval after the first status, itself sent after the first interval. Counted from the
  // start: a busy machine may show the first one late, never the second one early.
  EXPECT_GE(clock.elapsed(), 90 + 350);
  EXPECT_EQ(second.data().mid(6), QByteArray("S01110a1b2c3d4e5f49711x@example.invalid"));
}

TEST_F(RelayLinkTest, LongUnitListGoesOutInSeveralStatusesEveryInterval) {
  // The interval leaves the gaps between a tick's statuses room on a busy machine.
  auto link = Start("127.0.0.1", 50, 2000, UnitMacList(600));
  int sent = 0;
  QObject::connect(link.get(), &RelayLink::StatusSent, [&sent] { ++sent; });
  for (int tick = 0; tick < 2; ++tick) {
    SCOPED_TRACE(tick);
    for (const QByteArray& head : {QByteArray("SFF13"), QByteArray("SFF13"), QByteArray("S5A13")}) {
      const QNetworkDatagram status = Receive(relay_);
      ASSERT_TRUE(status.isValid());
      EXPECT_EQ(status.data().mid(6, 5), head);
      EXPECT_TRUE(status.data().endsWith("ops@example.invalid"));
    }
  }
  // The signal comes once per datagram, not once per tick: two ticks of three statuses.
  EXPECT_EQ(sent, 6);
}

TEST_F(RelayLinkTest, DummyRequestFromTheRelayIsObeyedAndCounted) {
  auto link = Start("127.0.0.1", 60000, 60000);
  relay_.writeDatagram(DummyRequest("7F000001", TargetHex().right(4)), kLoopback, link->LocalPort());
  const QNetworkDatagram dummy = Receive(target_);
  ASSERT_TRUE(dummy.isValid());
  EXPECT_EQ(dummy.data(), QByteArray("Dummy"));
  EXPECT_NE(dummy.senderPort(), link->LocalPort());  // from a unit socket of its own
  EXPECT_EQ(caption_, "1: 35 byte(s) received");

  // A wrong header, or another letter: counted, nothing sent.
  QByteArray forged = DummyRequest("7F000001", TargetHex().right(4));
  // One flipped bit in the header is enough to make the frame check fail.
  forged[0] = forged[0] ^ 1;
  relay_.writeDatagram(forged, kLoopback, link->LocalPort());
  relay_.writeDatagram(Hash::Frame("S00", false, kKeys), kLoopback, link->LocalPort());
  // The third datagram is 6 header bytes plus "S00". Waiting for its caption shows that both bad
  // ones were handled before the target is checked for silence.
  EXPECT_TRUE(Until([&] { return caption_ == "3: 9 byte(s) received"; }));
  EXPECT_FALSE(Receive(target_, 200).isValid());
  EXPECT_TRUE(log_.lines.isEmpty());
}

TEST_F(RelayLinkTest, DummyRequestIsRefusedWithBadDigitsOrFromAnotherHost) {
  {
    auto link = Start("127.0.0.1", 60000, 60000);
    // One bad digit in the address here, one in the port below; each must add its own log line.
    relay_.writeDatagram(DummyRequest("7F00000G", TargetHex().right(4)), kLoopback, link->LocalPort());
    relay_.writeDatagram(DummyRequest("7F000001", "1F9Z"), kLoopback, link->LocalPort());
    EXPECT_TRUE(Until([&] { return log_.lines.size() == 2; }));
    EXPECT_TRUE(log_.lines[0].contains("not hexadecimal"));
  }
  log_.lines.clear();
  // The relay lives elsewhere (no status is sent in this test): a request from here is refused.
  auto link = Start("192.0.2.1", 60000, 60000);
  relay_.writeDatagram(DummyRequest("7F000001", TargetHex().right(4)), kLoopback, link->LocalPort());
  EXPECT_TRUE(Until([&] { return log_.lines.size() == 1; }));
  EXPECT_TRUE(log_.lines[0].contains("not from the relay host"));
  EXPECT_FALSE(Receive(target_, 200).isValid());
}

}  // namespace

TEST(RelayLinkStart, RelayPortInUseIsReportedNotACrash) {
  TestWait::EnsureCoreApp();
  QUdpSocket holder;
  // Without DontShareAddress some platforms could let the link bind the same port too, and Start
  // would not fail. The holder must stay open until then.
  ASSERT_TRUE(holder.bind(kLoopback, 0, QAbstractSocket::DontShareAddress));
  RelayLink::Config config;
  config.relayHost = "127.0.0.1";
  config.localAddress = kLoopback;
  config.localPort = holder.localPort();
  RelayLink link(
      config, "", [] { return 18801; }, [] { return QString(); }, kKeys);
  EXPECT_THROW(link.Start(), RunError);
}
