#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "relay_service.h"
#include "test_wait.h"

namespace {

const QHostAddress kLoopback(QHostAddress::LocalHost);

TEST(RelayMessages, StatusFieldsParseOrRefuse) {
  // One unit written in lower case on port 18801 (0x4971) with a 20-character address.
  const QByteArray good =
      "S0114abcdef0123454971"
      "1"
      "alerts@example.inval";
  const auto info = ParseRelayStatus(good);
  ASSERT_TRUE(info);
  ASSERT_EQ(info->units.size(), 1);
  EXPECT_EQ(info->units[0].unitId, "abcdef012345");
  EXPECT_EQ(info->units[0].port, 18801);
  EXPECT_EQ(info->alertAddress, "alerts@example.inval");

  const auto empty = ParseRelayStatus("S0003abc");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->units.isEmpty());

  for (const QByteArray& bad : {QByteArray("S0114abcdef0123454971"
                                           "1"
                                           "short"),  // address shorter than counted
                                QByteArray("S01"), QByteArray("SZZ00"),
                                QByteArray("S0100xbcdef01234549711"),     // ID not hex
                                QByteArray("S0100abcdef0123454G711")}) {  // port not hex
    EXPECT_FALSE(ParseRelayStatus(bad)) << bad.constData();
  }
  EXPECT_FALSE(ParseRelayLookup("D0000000001"));
  EXPECT_EQ(ParseRelayLookup("D")->size(), 0);
}

class RelayServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { TestWait::EnsureCoreApp(); }

  void StartRelay(std::optional<RelayTarget> dummy = std::nullopt) {
    RelayService::Options options;
    options.bindAddress = kLoopback;
    options.port = 0;
    options.keys = keys_;
    options.expiryMs = 180000;
    options.dummyTarget = dummy;
    relay_ = std::make_unique<RelayService>(
        options, [this] { return nowMs_; }, [](const QString&) {});
    ASSERT_TRUE(relay_->Start());
  }

  void SendFrom(QUdpSocket& socket, const QByteArray& bytes) {
    socket.writeDatagram(bytes, kLoopback, relay_->LocalPort());
  }

  // The next datagram on socket, or an empty one after the timeout.
  QByteArray Receive(QUdpSocket& socket, int timeoutMs = TestWait::kEventMs) {
    if (!TestWait::Until([&] { return socket.hasPendingDatagrams(); }, timeoutMs)) return {};
    return socket.receiveDatagram().data();
  }

  std::optional<QList<RelayTarget>> Lookup(const QStringList& ids) {
    QUdpSocket display;
    display.bind(kLoopback, 0);
    SendFrom(display, BuildRelayLookup(ids, keys_));
    return ParseLookupReply(Receive(display), keys_);
  }

  void Report(QUdpSocket& server, const QList<RelayUnit>& units) {
    SendFrom(server, BuildRelayStatus({units, "alerts@example.invalid"}, keys_));
    TestWait::Settle(50);
  }

  Hash::HashKeys keys_;
  int64_t nowMs_ = 1000;
  std::unique_ptr<RelayService> relay_;
};

TEST_F(RelayServiceTest, LookupFindsReportingServerUntilItStopsReporting) {
  StartRelay();
  QUdpSocket server;
  ASSERT_TRUE(server.bind(kLoopback, 0));
  Report(server, {{"00000000A001", 18801}, {"00000000a002", 18802}});

  auto reply = Lookup({"00000000A002"});  // case differs from the status
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->size(), 1);
  EXPECT_EQ(reply->at(0).address, kLoopback);
  EXPECT_EQ(reply->at(0).port, 18802);

  reply = Lookup({"0000000000FF"});
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->isEmpty());  // exactly the 6-byte "no match"

  nowMs_ += 170000;  // still inside the expiry, and a new report renews the entry
  Report(server, {{"00000000A001", 18801}});
  nowMs_ += 170000;
  EXPECT_EQ(Lookup({"00000000A001"})->size(), 1);
  nowMs_ += 10000;
  EXPECT_TRUE(Lookup({"00000000A001"})->isEmpty());
}

// Units first..last of a fleet, unit k with the ID 0000000Bkkkk (hex) on port 20000 + k.
QList<RelayUnit> Fleet(int first, int last) {
  QList<RelayUnit> units;
  for (int k = first; k <= last; ++k)
    units.append({QStringLiteral("0000000B%1").arg(k, 4, 16, QLatin1Char('0')), static_cast<quint16>(20000 + k)});
  return units;
}

QString FleetId(int k) { return Fleet(k, k).first().unitId; }

// A server of more than 255 units reports in several statuses: each is kept beside the others,
// a lookup counts them all, and a unit the server stops reporting is gone once its status is
// replaced or expires.
TEST_F(RelayServiceTest, StatusesOfOneServerAreKeptSideBySide) {
  StartRelay();
  QUdpSocket server, other;
  ASSERT_TRUE(server.bind(kLoopback, 0));
  ASSERT_TRUE(other.bind(kLoopback, 0));
  Report(server, Fleet(1, 255));
  Report(server, Fleet(256, 510));
  Report(server, Fleet(511, 600));
  nowMs_ += 10;
  Report(other, Fleet(600, 601));  // holds two of the three asked for below, but is newer
  EXPECT_EQ(relay_->Table().LiveEntries().size(), 4);

  for (const int k : {1, 256, 510, 511, 600}) {
    SCOPED_TRACE(k);
    const auto reply = Lookup({FleetId(k).toLower()});
    ASSERT_TRUE(reply && !reply->isEmpty());
    EXPECT_EQ(reply->first().port, 20000 + k);
  }
  // One group per server, the server holding the most first, with the first asked unit's port.
  auto reply = Lookup({FleetId(601), FleetId(600), FleetId(1), FleetId(256)});
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->size(), 2);
  EXPECT_EQ(reply->at(0).port, 20600);
  EXPECT_EQ(reply->at(1).port, 20601);

  // The server shrinks to 300 units: the second status now ends at 300, the third is not renewed.
  nowMs_ += 100000;
  Report(server, Fleet(1, 255));
  Report(server, Fleet(256, 300));
  EXPECT_EQ(Lookup({FleetId(300)})->size(), 1);
  EXPECT_TRUE(Lookup({FleetId(301)})->isEmpty());
  EXPECT_EQ(Lookup({FleetId(520)})->size(), 1);  // until the third status expires
  nowMs_ += 80000;
  EXPECT_TRUE(Lookup({FleetId(520)})->isEmpty());
  EXPECT_EQ(relay_->Table().LiveEntries().size(), 2);
  reply = Lookup({FleetId(600), FleetId(1)});
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->size(), 1);
  EXPECT_EQ(reply->first().port, 20001);
}

TEST_F(RelayServiceTest, BestMatchingServerComesFirst) {
  StartRelay();
  QUdpSocket serverA, serverB;
  ASSERT_TRUE(serverA.bind(kLoopback, 0));
  ASSERT_TRUE(serverB.bind(kLoopback, 0));
  Report(serverA, {{"000000000001", 20001}});
  nowMs_ += 10;
  Report(serverB, {{"000000000001", 30001}, {"000000000002", 30002}});
  const auto reply = Lookup({"000000000002", "000000000001"});
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->size(), 2);
  EXPECT_EQ(reply->at(0).port, 30002);
  EXPECT_EQ(reply->at(1).port, 20001);
}

TEST_F(RelayServiceTest, ForgedOrMalformedMessagesAreDropped) {
  StartRelay();
  QUdpSocket peer;
  ASSERT_TRUE(peer.bind(kLoopback, 0));
  Hash::HashKeys other;
  other.mask ^= 1;
  SendFrom(peer, BuildRelayStatus({{{"000000000001", 20001}}, ""}, other));  // wrong keys
  QByteArray cut = BuildRelayLookup({"000000000001"}, keys_);
  cut.chop(1);
  SendFrom(peer, cut);                                        // truncated
  SendFrom(peer, Hash::Frame("D00000000000", false, keys_));  // not whole IDs
  SendFrom(peer, Hash::Frame("S0100", false, keys_));         // missing unit entry
  SendFrom(peer, QByteArray(3, 'x'));
  SendFrom(peer, QByteArray());
  EXPECT_TRUE(Receive(peer, 200).isEmpty());
  EXPECT_TRUE(relay_->Table().LiveEntries().isEmpty());
  EXPECT_TRUE(Lookup({"000000000001"})->isEmpty());  // the relay still answers
}

// The reply's bytes as a display reads them: its own lookup text behind a short header, then a
// reply of the header and 12-character groups whose first 8 hex digits are the server's address.
TEST_F(RelayServiceTest, LookupReplyBytesAreWhatTheDisplayReads) {
  StartRelay();
  QUdpSocket server;
  ASSERT_TRUE(server.bind(kLoopback, 0));
  Report(server, {{"0123456789AB", 18801}});

  const auto ask = [this](const QByteArray& body) {
    QUdpSocket display;
    display.bind(kLoopback, 0);
    SendFrom(display, Hash::HashCode(body, false, keys_) + body);
    return Receive(display);
  };
  struct Case {
    QByteArray body;
    qsizetype replyBytes;
  };
  for (const Case& c :
       {Case{"D0123456789ab", 18}, Case{"D00000000BEEF0123456789AB", 18}, Case{"D", 6}, Case{"D00000000BEEF", 6}}) {
    SCOPED_TRACE(c.body.constData());
    const QByteArray reply = ask(c.body);
    ASSERT_EQ(reply.size(), c.replyBytes);
    const QByteArray body = reply.mid(6);
    EXPECT_EQ(reply.left(6), Hash::HashCode(body, false, keys_));
    if (c.replyBytes == 18) {
      EXPECT_EQ(body, "7F000001" + QByteArray::number(18801, 16).toUpper());
    }
  }
}

TEST_F(RelayServiceTest, ReportingServerIsAskedForDummy) {
  StartRelay(RelayTarget{QHostAddress("192.168.1.5"), 8080});
  QUdpSocket server;
  ASSERT_TRUE(server.bind(kLoopback, 0));
  SendFrom(server, BuildRelayStatus({{{"0000000000AB", 18801}}, ""}, keys_));
  const QByteArray request = Receive(server);
  ASSERT_TRUE(Hash::CheckFrame(request, false, keys_));
  EXPECT_EQ(request.at(6), 'M');
  EXPECT_EQ(request.mid(19, 8), "C0A80105");
  EXPECT_EQ(request.mid(27, 4), "1F90");
}

}  // namespace
