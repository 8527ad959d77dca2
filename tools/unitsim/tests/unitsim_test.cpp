/*
 * Tests the simulator from the inside out: first the track, then a single session fed with
 * hand-made replies, then the whole simulator over loopback UDP against a fake server. AckReply
 * builds the replies for both the session test and the fake server. The last test also takes the
 * acknowledged packets through the list file and back.
 */
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cmath>

#include "acknowledged_list.h"
#include "test_wait.h"
#include "unit_simulator.h"

namespace {

// Half a minute before a full hour, so a track with 5-second steps crosses the hour after six
// records.
const QDateTime kStart(QDate(2026, 12, 17), QTime(3, 59, 30), Qt::UTC);

TEST(TrackGenerator, MovesPlausiblyInTimeOrder) {
  TrackGenerator track(7, kStart, 5);
  DPRecord previous = track.Next();
  EXPECT_EQ(previous.Time().UtcText(), "12-17-26 03:59:30");
  for (int i = 0; i < 500; ++i) {
    const DPRecord record = track.Next();
    ASSERT_TRUE(record.Time().IsValid());
    ASSERT_GT(record.time, previous.time);  // across the hour and day boundaries too
    EXPECT_EQ(record.speedHeading & (kReceivedMarkBit | kNotReceivedMarkBit), kReceivedMarkBit | kNotReceivedMarkBit);
    // At most 70 knots for 5 seconds: under 0.1 nautical mile, 1/600 degree of latitude.
    EXPECT_LE(std::abs(record.lat - previous.lat), 1000);
    // The cap of 70 knots is 70 / 0.3 = 233.3 steps, stored as 233.
    EXPECT_LE(record.Speed(), 234);
    previous = record;
  }
  // 3.0 knots are 10 steps of 0.3, and 90 degrees are point 4 of 16, held in the top four bits.
  EXPECT_EQ(TrackGenerator::SpeedHeadingWord(3.0, 90.0), 10 | kReceivedMarkBit | kNotReceivedMarkBit | (4 << 12));
  // 355 / 22.5 rounds to 16, which must wrap to point 0.
  EXPECT_EQ(TrackGenerator::SpeedHeadingWord(0.0, 355.0) >> 12, 0);  // rounds to north
}

// Builds a framed reply from 3-byte entries in the given order, with their count ahead of them.
// The tail needs its explicit length of 5, as it starts with a zero byte that would otherwise end
// the string. The keys are the same default ones the sessions under test use.
QByteArray AckReply(const QList<QByteArray>& entries) {
  QByteArray payload(1, '\x01');
  payload += static_cast<char>(entries.size());
  for (const QByteArray& entry : entries) payload += entry;
  payload += QByteArray("\x00\n\n\n\n", 5);
  return Hash::Frame(payload, false, Hash::HashKeys{});
}

TEST(TrackGenerator, SeveralFixesShareEachSecondAndStillMove) {
  TrackGenerator track(1, kStart, 1, 3);
  QList<DPRecord> fixes;
  for (int i = 0; i < 6; ++i) fixes << track.Next();
  // i / 3 is integer division: fixes 0 to 2 carry the start second, 3 to 5 the next one.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(fixes[i].time, TrackGenerator::PackTime(kStart.addSecs(i / 3))) << i;
  // Either coordinate may do, since a course close to due north or due east can leave the other
  // one unchanged after rounding.
  EXPECT_TRUE(fixes[0].lat != fixes[1].lat || fixes[0].lon != fixes[1].lon);
}

// The plan starts at the last number of a pass, so its two packets also cover the wrap: 16383 with
// PassByte 255, then 0 with 254. With partialEvery = 2 only the second packet gets a preview.
TEST(UnitSession, NumbersPassesPartialsAndMatchesItsOwnAcknowledgement) {
  PacketPlan plan;
  plan.recordsPerPacket = 4;
  plan.partialEvery = 2;
  plan.partialRecords = 1;
  plan.packetCount = 2;
  plan.firstPacketNo = 16383;
  plan.firstPassByte = 255;
  UnitSession session("0000000000AB", 1, plan, TrackGenerator(1, kStart, 5), Hash::HashKeys{});

  const OutgoingPacket* first = session.Start();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->fields.packetNo, 16383);
  EXPECT_FALSE(first->fields.partial);
  EXPECT_EQ(first->datagram.size(), 6 + 13 + 4 * kRecordSize);
  // A well-formed reply, but its first entry is packet 5, so packet 16383 stays in flight.
  EXPECT_EQ(session.OnReply(AckReply({QByteArray("\x00\x05\xFF", 3)}), false), UnitSession::Reply::Ignored);
  QByteArray forged = AckReply({QByteArray("\x3F\xFF\xFF", 3)});
  // One bit is flipped after framing: the entry would match, but the frame no longer checks out.
  forged[3] = static_cast<char>(forged[3] ^ 1);
  EXPECT_EQ(session.OnReply(forged, false), UnitSession::Reply::Ignored);
  // 0x3FFF is 16383 and 0xFF the PassByte 255. The two ignored replies must not have cleared the
  // packet, or this one would be ignored too.
  EXPECT_EQ(session.OnReply(AckReply({QByteArray("\x3F\xFF\xFF", 3)}), false), UnitSession::Reply::Acknowledged);

  const OutgoingPacket* partial = session.Start();  // second packet: a new pass, previewed
  ASSERT_TRUE(partial);
  EXPECT_TRUE(partial->fields.partial);
  EXPECT_EQ(partial->fields.packetNo, 0);
  EXPECT_EQ(partial->fields.passByte, 254);
  EXPECT_EQ(partial->fields.records.size(), 1);
  // The list still leads with the previous packet; for a partial any reply that parses is enough,
  // as its own entry is not expected there.
  EXPECT_EQ(session.OnReply(AckReply({QByteArray("\x3F\xFF\xFF", 3)}), false), UnitSession::Reply::PartialAnswered);
  const OutgoingPacket* full = session.Start();
  ASSERT_TRUE(full);
  EXPECT_FALSE(full->fields.partial);
  EXPECT_EQ(full->fields.packetNo, 0);
  EXPECT_EQ(full->fields.records.size(), 4);
  session.MarkSent(0);
  // One send of two allowed, so the packet stays in flight; after the second the same call drops
  // it.
  EXPECT_TRUE(session.RetryOrDrop(2));
  session.MarkSent(1);
  EXPECT_FALSE(session.RetryOrDrop(2));  // given up after two sends
  // A dropped packet counts as begun, so the plan of two is used up and Start has nothing left.
  EXPECT_TRUE(session.Done());
  EXPECT_FALSE(session.Start());
}

// A stand-in for the data server's intake: acknowledges full packets with one server-wide
// list, and leaves every third first sending of a full packet unanswered.
class FakeIntake {
 public:
  // Needs a run of adjacent free ports, one per unit. If one bind fails, all sockets are released
  // and another random base from 20000 to 59999 is tried, up to 50 times.
  explicit FakeIntake(int units) {
    for (int attempt = 0; attempt < 50 && sockets_.empty(); ++attempt) {
      portBase_ = 20000 + QRandomGenerator::global()->bounded(40000);
      for (int k = 0; k < units; ++k) {
        auto socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(QHostAddress::LocalHost, static_cast<quint16>(portBase_ + k))) {
          sockets_.clear();
          break;
        }
        sockets_.push_back(std::move(socket));
      }
    }
    for (auto& socket : sockets_) {
      QUdpSocket* s = socket.get();
      QObject::connect(s, &QUdpSocket::readyRead, [this, s] { Read(s); });
    }
  }
  int PortBase() const { return portBase_; }
  int Received() const { return received_; }

 private:
  void Read(QUdpSocket* socket) {
    while (socket->hasPendingDatagrams()) {
      const QNetworkDatagram datagram = socket->receiveDatagram();
      const QByteArray bytes = datagram.data();
      ++received_;
      // The entry is cut from bytes 16 to 18, so a datagram needs at least 19.
      if (!Hash::CheckFrame(bytes, false, Hash::HashKeys{}) || bytes.size() < 19) continue;
      const QByteArray entry = bytes.mid(16, 3);
      const bool partial = (static_cast<uint8_t>(entry[0]) & 0x80) != 0;
      if (!partial) {
        // Counts distinct full packets: those arriving when 0, 3, 6 and so on are already known
        // get no answer. The repeat is found in seen_ and is answered, so no packet is held back
        // twice.
        if (!seen_.contains(bytes) && seen_.size() % 3 == 0) {
          seen_.insert(bytes);
          continue;  // lost on the way: the unit must send it again
        }
        seen_.insert(bytes);
        // The session looks only at the first entry, so the packet being answered must lead; older
        // entries, perhaps of other units, follow, up to five in all.
        ackList_.prepend(entry);
        ackList_ = ackList_.first(std::min<qsizetype>(5, ackList_.size()));
      }
      socket->writeDatagram(AckReply(ackList_), datagram.senderAddress(), datagram.senderPort());
    }
  }

  std::vector<std::unique_ptr<QUdpSocket>> sockets_;
  int portBase_ = 0;
  int received_ = 0;
  QSet<QByteArray> seen_;
  QList<QByteArray> ackList_;
};

TEST(UnitSimulator, SendsAgainUntilEveryFullPacketIsAcknowledged) {
  TestWait::EnsureCoreApp();
  FakeIntake intake(3);
  ASSERT_GT(intake.PortBase(), 0);
  SimulatorOptions options;
  options.portBase = intake.PortBase();
  options.units = {{"000000000101", 1}, {"000000000102", 2}, {"000000000103", 3}};
  options.plan.packetCount = 6;
  options.plan.partialEvery = 3;
  options.plan.partialRecords = 5;
  options.startUtc = kStart;
  // Short, so that the unanswered packets are repeated quickly, but still longer than the
  // simulator's 10 ms tick.
  options.ackTimeoutMs = 40;
  UnitSimulator simulator(options);
  ASSERT_TRUE(simulator.Start());
  ASSERT_TRUE(TestWait::Until([&] { return simulator.Finished(); }));

  const SimulatorStats& stats = simulator.Stats();
  EXPECT_EQ(stats.packetsAcknowledged, 18);
  EXPECT_EQ(stats.recordsAcknowledged, 18 * 36);
  // Packets 3 and 6 of each of the three units are previewed: 2 * 3 = 6.
  EXPECT_EQ(stats.partialsAnswered, 6);
  EXPECT_EQ(stats.packetsDropped, 0);
  EXPECT_GT(stats.retransmissions, 0);
  // A datagram is the first send of a full packet, the first send of a partial one, or a repeat.
  EXPECT_EQ(stats.datagramsSent, 18 + 6 + stats.retransmissions);

  QTemporaryDir dir;
  const QString path = dir.filePath("acked.txt");
  ASSERT_TRUE(AcknowledgedList::Write(path, simulator.Acknowledged()));
  const auto list = AcknowledgedList::Read(path);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 18);
  // The list mixes the units in order of acknowledgement, so numbers are grouped by unit; within a
  // unit they must rise without gaps, as it has one packet in flight.
  QMap<QString, QList<int>> numbers;
  for (qsizetype i = 0; i < list->size(); ++i) {
    const AcknowledgedPacket& packet = list->at(i);
    numbers[packet.unitId].append(packet.packetNo);
    ASSERT_EQ(packet.records.size(), 36);
    // The last record has the largest offset in the hex text, so a wrong record size would show
    // here.
    EXPECT_EQ(packet.records.last().Bytes(), simulator.Acknowledged()[i].records.last().Bytes());
  }
  for (const QList<int>& unitNumbers : numbers) EXPECT_EQ(unitNumbers, QList<int>({0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(simulator.SummaryLine().contains("acknowledged=18 records=648"));
}

}  // namespace
