// The real program on loopback: acknowledgements, hour files, packet maps, log lines.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "server_process.h"
#include "test_records.h"
#include "unit_packet.h"

namespace {

// The id is twelve hex digits. The same text is the unit's entry in "Mobile Units", its folder
// under Data and the end of its Log_ folder's name.
constexpr char kUnitA[] = "0A0B0C0D0E0F";
constexpr char kUnitB[] = "00112233AABB";
const Hash::HashKeys kKeys;

// UnitPacketFields takes partial before packetNo, the other way round from the parameters here.
QByteArray Packet(const QString& unit, int packetNo, bool partial, uint8_t pass, const QList<DPRecord>& records) {
  return BuildUnitPacket(UnitPacketFields{unit, partial, packetNo, pass, records}, kKeys);
}

// What an hour file should hold: the records back to back, with no header or separator.
QByteArray Records(const QList<DPRecord>& records) {
  QByteArray bytes;
  for (const DPRecord& r : records) bytes += r.Bytes();
  return bytes;
}

class IntakeE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order of the entries sets the ports: the first unit is on base_, the second on base_ +
    // 1, the built-in one on base_ + 2. A leading X or - marks a unit enabled or disabled, and ~
    // ends the entry. In "SSIDs" each name follows its length in two digits: 03 abc, 05 "de fg".
    base_ = server_.StartOnFreePorts(
        3, {{"Mobile Units", QString("X") + kUnitA + "Van~-" + kUnitB + "Truck~X000000000001Demo~"},
            {"SSID_List_Mode", "Prohibited"},
            {"SSIDs", "03abc05de fg"}});
    ASSERT_NE(base_, 0) << server_.Stderr().toStdString();
  }
  // k counts from 1, so Port(1) is base_ itself.
  quint16 Port(int k) const { return static_cast<quint16>(base_ + k - 1); }

  ServerProcess server_;
  int base_ = 0;
};

TEST_F(IntakeE2E, FullAndPartialPacketsAreFiledMarkedLoggedAndAcknowledged) {
  UnitClient a(Port(1));
  // The records carry hour 15 and the log shows 10:04:05a, five hours less. The file name below
  // holds both hours: 24031015-24031010.
  const QList<DPRecord> records{MakeRecord(2024, 3, 10, 15, 4, 5, 100, 200),
                                MakeRecord(2024, 3, 10, 15, 4, 6, 101, 201)};
  a.Send(Packet(kUnitA, 12, false, 254, records));
  quint16 from = 0;
  const auto ack = ParseAckReply(a.Receive(2000, &from), kKeys);
  ASSERT_TRUE(ack);
  EXPECT_EQ(from, Port(1));  // the reply leaves from the unit's own socket
  EXPECT_TRUE(ack->longForm);
  // An entry is three bytes, the packet number high byte first and then the pass: 12 is 00 0C, and
  // 254 is FE.
  EXPECT_EQ(ack->ackList, (QList<QByteArray>{QByteArray("\x00\x0C\xFE", 3)}));
  EXPECT_EQ(ack->ssidList, QByteArray("\x01\nabc\nde fg\n\n\n"));

  EXPECT_EQ(server_.ReadFile(QString("Data/") + kUnitA + "/24031015-24031010_5"), Records(records));
  // The map has one byte for each packet number, FF where nothing has been marked. The full packet
  // 12 with pass 254 turns its byte to 0.
  QByteArray map(16384, '\xff');
  map[12] = '\0';
  EXPECT_EQ(server_.ReadFile(QString("Data/Log_") + kUnitA + "/Log"), map);

  // The disabled second unit is served like the others; its partial packet is not listed.
  UnitClient b(Port(2));
  const DPRecord last = MakeRecord(2024, 3, 10, 16, 0, 0, 5, 6, 0x0FFF);
  // The two records lie on either side of the hour, so they go to different files. The file read
  // below is the one for hour 16 and holds the second record alone.
  b.Send(Packet(kUnitB, 7, true, 0, {MakeRecord(2024, 3, 10, 15, 59, 59), last}));
  const auto ackB = ParseAckReply(b.Receive(), kKeys);
  ASSERT_TRUE(ackB);
  // The list is shared by the units: this reply to unit B names packet 12, which came from unit A.
  EXPECT_EQ(ackB->ackList, (QList<QByteArray>{QByteArray("\x00\x0C\xFE", 3)}));
  DPRecord stored = last;
  // The server clears this bit before it files a record, so the expected bytes are the sent ones
  // without it.
  stored.speedHeading &= ~kReceivedMarkBit;
  EXPECT_EQ(server_.ReadFile(QString("Data/") + kUnitB + "/24031016-24031011_5"), stored.Bytes());
  EXPECT_EQ(server_.ReadFile(QString("Data/Log_") + kUnitB + "/Log").at(7), '\xfe');

  // The built-in unit gets the short form.
  UnitClient demo(Port(3));
  demo.Send(Packet("000000000001", 1, false, 1, {MakeRecord(2024, 3, 10, 15, 0, 0)}));
  const QByteArray shortAck = demo.Receive();
  // After a zero byte come two entries, the newest first: 00 01 01 is this unit's packet 1 with
  // pass 1, and 00 0C FE is unit A's packet 12. The first six bytes are not compared.
  EXPECT_EQ(shortAck.mid(6), QByteArray("\x00\x00\x01\x01\x00\x0C\xFE", 7));

  const QStringList lines = server_.LogLines();
  ASSERT_EQ(lines.size(), 3);
  const QString now = R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d[ap])";
  // The log shows the pass as 255 less the value sent: 254 gives 001 here, and 0 gives 255 in the
  // next line.
  EXPECT_TRUE(QRegularExpression("^0001   03/10/24 10:04:05a - 03/10/24 10:04:06a   " + now +
                                 R"(   127\.000\.000\.001:\d{5}   01   001-00012   \*FULL\*$)")
                  .match(lines[0])
                  .hasMatch())
      << lines[0].toStdString();
  EXPECT_TRUE(QRegularExpression("^0002   03/10/24 10:59:59a - 03/10/24 11:00:00a   " + now +
                                 R"(   127\.000\.000\.001:\d{5}   02   255-00007 \+ 02/36 partial$)")
                  .match(lines[1])
                  .hasMatch())
      << lines[1].toStdString();
}

TEST_F(IntakeE2E, RefusedPacketsAreLoggedWithTheNextLineAndIntakeGoesOn) {
  UnitClient a(Port(1));
  QByteArray broken = Packet(kUnitA, 1, false, 0, {RecordAt(1)});
  // One bit flipped after the packet was framed, so its hash no longer fits its content.
  broken[30] = static_cast<char>(broken[30] ^ 0x40);
  a.Send(broken);
  a.Send(QByteArray(5, 'x'));
  a.Send(Packet("0F0F0F0F0F0F", 2, false, 0, {RecordAt(2)}));  // not in the unit list
  EXPECT_TRUE(a.Receive(300).isEmpty());
  a.Send(Packet(kUnitA, 3, false, 0, {RecordAt(3)}));
  // The socket hands over datagrams in order, so this reply also means that the three refused ones
  // were dealt with before the log is read.
  ASSERT_TRUE(ParseAckReply(a.Receive(), kKeys));
  EXPECT_TRUE(server_.Stderr().contains("Error: MAC Address \"\\0F\\0F\\0F\\0F\\0F\\0F\" not recognized"));
  const QStringList lines = server_.LogLines();
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].startsWith("Error: Hash codes don't match: 255-00001 *FULL*27"));
  EXPECT_TRUE(lines[1].startsWith("Error: Packet size (5)"));
  EXPECT_TRUE(lines[2].startsWith("001   "));
  EXPECT_TRUE(lines[3].startsWith("0002   "));
}

// Anyone can frame packets for a unit that is not listed: a flood of them neither floods the
// output nor holds a listed unit.
TEST_F(IntakeE2E, AFloodOfUnknownUnitsKeepsTheOutputSmallAndTheUnitsAnswered) {
  UnitClient stranger(Port(1));
  for (int i = 0; i < 3000; ++i) {
    stranger.Send(Packet("0F0F0F0F0F0F", i % 16000, false, 1, {MakeRecord(2024, 3, 10, 15, 0, 0)}));
    if (i % 200 == 199) QThread::msleep(5);  // within what a socket buffer takes
  }
  // Sent like a unit sends: again after a while without an answer (a full socket drops it).
  UnitClient a(Port(1));
  // The clock starts once the flood has been sent, so the time printed leaves out the sending.
  QElapsedTimer answered;
  answered.start();
  bool acknowledged = false;
  while (!acknowledged && answered.elapsed() < ServerProcess::kEventMs) {
    a.Send(Packet(kUnitA, 1, false, 1, {MakeRecord(2024, 3, 10, 15, 0, 1)}));
    acknowledged = ParseAckReply(a.Receive(300), kKeys).has_value();
  }
  EXPECT_TRUE(acknowledged);
  std::printf("acknowledged %lld ms after the flood\n", static_cast<long long>(answered.elapsed()));
  // For 3000 refused packets this is less than one character each, so a message for every packet
  // would not fit.
  EXPECT_LT(server_.Stderr().size(), 2000) << server_.Stderr().size();
  EXPECT_TRUE(server_.Stderr().contains("not recognized"));
}

TEST_F(IntakeE2E, ABurstOnEveryUnitSocketIsAnsweredInFull) {
  // Many packets at once on all three sockets: none is lost while the worker is busy.
  QList<std::shared_ptr<UnitClient>> clients;
  const char* units[] = {kUnitA, kUnitB, "000000000001"};
  for (int k = 1; k <= 3; ++k) clients << std::make_shared<UnitClient>(Port(k));
  constexpr int kPerUnit = 60;
  for (int n = 0; n < kPerUnit; ++n) {
    for (int k = 0; k < 3; ++k) {
      QList<DPRecord> records;
      // n * 36 + r runs from 0 to 2159, so the remainder never wraps and no second is sent twice.
      // A repeated second would not be stored, and the file size below would come out smaller.
      for (int r = 0; r < 36; ++r) records << RecordAt((n * 36 + r) % 3600);
      clients[k]->Send(Packet(units[k], n, false, 1, records));
    }
  }
  for (int k = 0; k < 3; ++k) {
    int replies = 0;
    while (replies < kPerUnit && !clients[k]->Receive().isEmpty()) ++replies;
    // With every reply counted, a further one would mean that a packet was answered twice.
    EXPECT_TRUE(clients[k]->Receive(50).isEmpty());
    EXPECT_EQ(replies, kPerUnit) << "unit " << k + 1;
  }
  // This comes to 30240 bytes: 60 packets of 36 records make 2160 records of 14 bytes.
  EXPECT_EQ(server_.ReadFile(QString("Data/") + kUnitA + "/24031015-24031010_5").size(),
            3600 * 14 * kPerUnit * 36 / 3600);
}

TEST_F(IntakeE2E, ALoneDatagramAfterSimultaneousArrivalsIsStillAnswered) {
  // Two sockets ready at once, then one socket alone: the lone datagram must not wait unseen
  // for traffic on another socket.
  UnitClient a(Port(1)), b(Port(2));
  for (int n = 0; n < 20; ++n) {
    a.Send(Packet(kUnitA, 2 * n, false, 1, {RecordAt(2 * n)}));
    b.Send(Packet(kUnitB, 2 * n, false, 1, {RecordAt(2 * n)}));
    // Both replies are read before the lone datagram goes out, so the next one b receives can only
    // be the answer to that.
    ASSERT_FALSE(a.Receive().isEmpty()) << n;
    ASSERT_FALSE(b.Receive().isEmpty()) << n;
    b.Send(Packet(kUnitB, 2 * n + 1, false, 1, {RecordAt(2 * n + 1)}));
    ASSERT_FALSE(b.Receive().isEmpty()) << "lone datagram " << n;
  }
}

TEST_F(IntakeE2E, EndsCleanlyOnSigterm) {
  const auto code = server_.Terminate();
  ASSERT_TRUE(code);
  // A process that leaves SIGTERM to its default action is killed by it, so a 0 here means the
  // server ended by itself.
  EXPECT_EQ(*code, 0);
}

TEST_F(IntakeE2E, ASecondServerOnTheSameDataFolderEndsBeforeItTouchesAnything) {
  UnitClient unit(Port(1));
  unit.Send(Packet(kUnitA, 1, false, 1, {RecordAt(1)}));
  // The reply shows that the first server is up and at work on the folder before the second one
  // starts.
  ASSERT_FALSE(unit.Receive().isEmpty());

  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The variable takes the folder above Root(), which leads the second server to the same data
  // folder as the first.
  env.insert("WANDOREL_COMMON_APPDATA", QFileInfo(server_.Root()).path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("TZ", "EST5");
  second.setProcessEnvironment(env);
  second.start(ServerProcess::Program(), {});
  ASSERT_TRUE(second.waitForFinished(ServerProcess::kEventMs));
  EXPECT_EQ(second.exitCode(), 1);
  const QString err = QString::fromUtf8(second.readAllStandardError());
  EXPECT_TRUE(err.contains("Error 822490/75 in frmMain.Form_Load:")) << err.toStdString();
  EXPECT_TRUE(err.contains("in use by another data server")) << err.toStdString();

  // The first one goes on, its files untouched.
  unit.Send(Packet(kUnitA, 2, false, 1, {RecordAt(2)}));
  ASSERT_FALSE(unit.Receive().isEmpty());
  EXPECT_EQ(server_.ReadFile(QString("Data/") + kUnitA + "/24031015-24031010_5"), Records({RecordAt(1), RecordAt(2)}));
}

TEST(IntakeStartupE2E, APortHeldElsewhereEndsStartUpWithItsMessage) {
  ServerProcess server;
  const int base = ServerProcess::FreePortBase(2);
  server.WriteSettings(
      {{"PortBase", QString::number(base)}, {"Mobile Units", QString("X") + kUnitA + "Van~X" + kUnitB + "~"}});
  QUdpSocket holder;
  // base + 1 is the port of the second unit in the list. DontShareAddress keeps the server from
  // binding it as well.
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, static_cast<quint16>(base + 1), QAbstractSocket::DontShareAddress));
  // Start's port check may see the holder's port beside the server's first one before the
  // server ends, so only the exit decides.
  server.Start(base, 2);
  EXPECT_EQ(server.WaitForExit(ServerProcess::kEventMs), std::optional<int>(1));
  EXPECT_TRUE(server.Stderr().contains("Error 822490/")) << server.Stderr().toStdString();
}

}  // namespace
