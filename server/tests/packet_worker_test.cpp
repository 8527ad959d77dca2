#include "packet_worker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "log_file.h"
#include "settings_store.h"
#include "test_records.h"
#include "unit_packet.h"
#include "unit_registry.h"

namespace {

constexpr char kUnitA[] = "0A0B0C0D0E0F";
constexpr char kUnitB[] = "00112233AABB";

struct RecordingLinks : ServerLinks, LiveForwardSink, AlertMailSink, BasePageSink {
  LiveForwardSink& Live() override { return *this; }
  AlertMailSink& Mail() override { return *this; }
  BasePageSink& BasePage() override { return *this; }
  bool Covers(const QString& unitId, const QDateTime& first, const QDateTime& last) override {
    return unitId == coveredUnit && first.isValid() && last.isValid();
  }
  void SendFrame(const QByteArray& frame) override { frames << frame; }
  bool QueueMail(const QString& to, const QString& subject, const QString& message) override {
    mails << to + "|" + subject + "|" + message;
    return true;
  }
  void WriteFreshReport(const QString& text) override { fresh << text; }
  QString coveredUnit;
  QList<QByteArray> frames;
  QStringList mails, fresh;
};

struct EveryPlaceAlerts : AlertTester {
  bool IsAlert(double lat, double) override {
    tested << lat;
    return true;
  }
  QString ChainText() const override { return "Yard\r\n"; }
  QList<double> tested;
};

// One worker over its own data folder and log, with recording links.
struct WorkerRig {
  // tempFolder: where the rig's own folder goes.
  explicit WorkerRig(const QString& tempFolder = QDir::tempPath()) : dir_(tempFolder + "/worker-XXXXXX") {
    module1_.DataFolder = dir_.path() + "/Data/";
    module1_.TotalBias = 300;
    module1_.BiasText = "5";
    module1_.AlertAddress = "ops@example.org";
    module1_.SSIDList = QByteArray("\1\nabc\n\n\n", 7);
    QDir().mkpath(module1_.DataFolder);
    units_ =
        UnitRegistry::Register(QString("X") + kUnitA + "Van~-" + kUnitB + "Truck~X000000000001Demo~", module1_.Keys,
                               [this](const QString& id) { QDir().mkpath(module1_.DataFolder + id); });
  }
  PacketWorker& Worker(bool reportFresh = true) {
    if (!worker_) {
      WorkerSetup setup{module1_, units_, reportFresh, store_, log_, links_, alerts_, {}, {}, {}, {}, {}, {}};
      setup.localNow = [] { return WallTime{}; };
      setup.notice = [this](const QString& text) { notices_ << text; };
      setup.monotonicMs = [this] { return nowMs_; };
      setup.fatal = [this](const QString& text) { onFatal_(text); };
      worker_ = std::make_unique<PacketWorker>(setup);
    }
    return *worker_;
  }
  // Hands one datagram to the worker; returns the reply (empty when none was sent).
  QByteArray Send(const QByteArray& datagram) {
    QByteArray reply;
    Worker().DataArrival(1, datagram, QHostAddress("127.0.0.1"), 4242, [&](const QByteArray& r) {
      reply = r;
      onReply_();
    });
    return reply;
  }
  QByteArray Packet(const QString& unit, int packetNo, bool partial, uint8_t pass, const QList<DPRecord>& records) {
    return BuildUnitPacket(UnitPacketFields{unit, partial, packetNo, pass, records}, module1_.Keys);
  }
  // Random bytes, or a packet of random records (some with bit 31 set or no valid time) for
  // any unit, often with bytes changed and framed again so that the hash still holds.
  QByteArray MutatedDatagram(QRandomGenerator& random) {
    const auto anyRecord = [&random] {
      DPRecord r = MakeRecord(2024, 2 + random.bounded(2), 28 + random.bounded(4), random.bounded(3),
                              random.bounded(60), random.bounded(60), random.generate(), random.generate(),
                              static_cast<uint16_t>(random.generate()));
      const int mutation = random.bounded(10);
      if (mutation == 0) r.time |= kFreshMark;
      if (mutation == 1) r.time = random.generate();
      return r;
    };
    const QString units[] = {kUnitA, kUnitB, "000000000001", "0F0F0F0F0F0F"};
    QByteArray datagram;
    const int kind = random.bounded(4);
    if (kind == 0) {
      datagram.resize(random.bounded(80));
      for (char& c : datagram) c = static_cast<char>(random.bounded(256));
      return datagram;
    }
    QList<DPRecord> records;
    for (int i = random.bounded(8); i > 0; --i) records << anyRecord();
    datagram = Packet(units[random.bounded(4)], random.bounded(32768), random.bounded(2), random.bounded(256), records);
    if (kind >= 2) {  // bytes changed, then framed again so that the hash still holds
      for (int i = random.bounded(4); i > 0; --i)
        datagram[6 + random.bounded(datagram.size() - 6)] = static_cast<char>(random.bounded(256));
      if (random.bounded(4) == 0) datagram.append(QByteArray(random.bounded(1, 20), '\x55'));
      const QByteArray body = datagram.mid(6);
      datagram = Hash::HashCode(body, false, module1_.Keys) + body;
    }
    return datagram;
  }
  QByteArray ReadFile(const QString& rel) {
    QFile f(module1_.DataFolder + rel);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QString Log() {
    QFile f(dir_.path() + "/LogFile.txt");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  QTemporaryDir dir_;
  Module1 module1_;
  UnitTable units_;
  DataStore store_{dir_.path() + "/Data/"};
  LogFile log_{dir_.path() + "/LogFile.txt", [] { return WallTime{}; }};
  RecordingLinks links_;
  EveryPlaceAlerts alerts_;
  QStringList notices_;
  qint64 nowMs_ = 1000;
  std::function<void()> onReply_ = [] {};
  std::function<void(const QString&)> onFatal_ = [](const QString& text) { FAIL() << text.toStdString(); };
  std::unique_ptr<PacketWorker> worker_;
};

class PacketWorkerTest : public ::testing::Test, protected WorkerRig {};

TEST_F(PacketWorkerTest, AcknowledgesOnlyAfterRecordsMapAndLogLineAreWritten) {
  const QString hourFile = QString(kUnitA) + "/24031015-24031010_5";
  bool checked = false;
  onReply_ = [&] {
    EXPECT_EQ(ReadFile(hourFile).size(), 2 * kRecordSize);
    EXPECT_EQ(ReadFile(QString("Log_") + kUnitA + "/Log").at(12), '\0');
    EXPECT_TRUE(Log().contains("-00012   *FULL*\r\n"));
    checked = true;
  };
  const QByteArray reply = Send(Packet(kUnitA, 12, false, 254, {RecordAt(5), RecordAt(6)}));
  EXPECT_TRUE(checked);
  const auto ack = ParseAckReply(reply, module1_.Keys);
  ASSERT_TRUE(ack);
  EXPECT_TRUE(ack->longForm);
  EXPECT_EQ(ack->ackList, (QList<QByteArray>{QByteArray("\x00\x0C\xFE", 3)}));
  EXPECT_EQ(ack->ssidList, module1_.SSIDList);
  EXPECT_EQ(Log(),
            "0001   03/10/24 10:00:05a - 03/10/24 10:00:06a   01/01/00 12:00:00a   127.000.000.001:04242   01   "
            "001-00012   *FULL*\r\n");
}

TEST_F(PacketWorkerTest, AckListHoldsTheLastFiveFullPacketsOfAnyUnit) {
  for (int n = 1; n <= 6; ++n) Send(Packet(kUnitA, n, false, 0, {RecordAt(n)}));
  const auto partial = ParseAckReply(Send(Packet(kUnitB, 9, true, 1, {RecordAt(30)})), module1_.Keys);
  ASSERT_TRUE(partial);
  ASSERT_EQ(partial->ackList.size(), 5);
  EXPECT_EQ(partial->ackList.first(), QByteArray("\x00\x06\x00", 3));
  EXPECT_EQ(partial->ackList.last(), QByteArray("\x00\x02\x00", 3));
  // The built-in short form: byte 0 and the list, nothing more.
  const QByteArray shortReply = Send(Packet("000000000001", 7, false, 1, {RecordAt(40)}));
  ASSERT_EQ(shortReply.size(), 6 + 1 + 15);
  EXPECT_EQ(shortReply.at(6), '\0');
  EXPECT_EQ(shortReply.mid(7, 3), QByteArray("\x00\x07\x01", 3));
}

TEST_F(PacketWorkerTest, PartialPacketGoesFreshToTheBasePageAndLiveNewestFirst) {
  links_.coveredUnit = kUnitA;
  DPRecord bad = RecordAt(20);
  bad.time = PackedTime{24, 13, 10, 15, 0, 20}.Pack();  // month 13
  const QByteArray reply = Send(Packet(kUnitA, 5, true, 0, {RecordAt(10), bad, RecordAt(30)}));
  ASSERT_FALSE(reply.isEmpty());
  EXPECT_EQ(links_.fresh.size(), 1);
  EXPECT_TRUE(links_.fresh[0].startsWith("+000.000050-000.000050Van,\r\n03/10/24 10:00:30a\r\n"));
  EXPECT_EQ(alerts_.tested.size(), 1);  // record 1 only: 2 is invalid, 3 went to the base page
  EXPECT_EQ(links_.mails, (QStringList{"ops@example.org|Wandorel Alert|Vehicle in alert zone:\r\nVan,\r\n"
                                       "03/10/24 10:00:10a,\r\nYard\r\n"}));
  ASSERT_EQ(links_.frames.size(), 1);
  const QByteArray frame = links_.frames[0];
  ASSERT_TRUE(Hash::CheckFrame(frame, true, module1_.Keys));
  EXPECT_EQ(frame.mid(8, 12), kUnitA);
  // The two filed records only: the one without a valid time is not on file, so not shown.
  ASSERT_EQ(frame.size(), 8 + 12 + 2 * kRecordSize);
  const DPRecord newest = DPRecord::Read(frame, 20);
  EXPECT_EQ(newest.time, RecordAt(30).time | kFreshMark);
  EXPECT_EQ(newest.speedHeading & kReceivedMarkBit, 0);
  EXPECT_EQ(DPRecord::Read(frame, 34).time, RecordAt(10).time);
  // Stored: two records, the last with its ReceivedMark cleared.
  const QByteArray stored = ReadFile(QString(kUnitA) + "/24031015-24031010_5");
  ASSERT_EQ(stored.size(), 2 * kRecordSize);
  EXPECT_EQ(DPRecord::Read(stored, 14).speedHeading & kReceivedMarkBit, 0);
  EXPECT_EQ(ReadFile(QString("Log_") + kUnitA + "/Log").at(5), '\xfe');
  EXPECT_TRUE(Log().startsWith("Invalid date/time: 13-10-24 15:00:20\r\n"));
  EXPECT_TRUE(Log().contains("255-00005 + 03/36 partial\r\n"));
}

// Live frames carry exactly the records the packet filed, newest first, so that a display holds
// live what a reload reads back: the first record of a second wins, within a packet and across.
TEST_F(PacketWorkerTest, LiveFramesCarryOnlyTheRecordsFiled) {
  links_.coveredUnit = kUnitA;
  const auto at = [](int second, int32_t lat) {
    DPRecord r = RecordAt(second);
    r.lat = lat;
    return r;
  };
  DPRecord marked = RecordAt(70);
  marked.time |= kFreshMark;
  const struct {
    const char* what;
    bool partial;
    QList<DPRecord> sent;
    QList<DPRecord> forwarded;  // newest first; none: no frame at all
    bool freshMark;
  } cases[] = {
      {"three fixes of one second, then one of the next",
       false,
       {at(10, 1), at(10, 2), at(10, 3), at(11, 4)},
       {at(11, 4), at(10, 1)},
       false},
      {"a second already on file from the packet before", false, {at(11, 9), at(12, 5)}, {at(12, 5)}, false},
      {"nothing new: no frame", false, {at(10, 7), at(12, 8)}, {}, false},
      {"partial, last record filed: it carries the mark", true, {at(20, 1), at(21, 2)}, {at(21, 2), at(20, 1)}, true},
      {"partial, last record a repeat of its second: no mark", true, {at(30, 1), at(30, 2)}, {at(30, 1)}, false},
      {"a record with bit 31 set is not filed", false, {at(40, 1), marked}, {at(40, 1)}, false},
  };
  int packetNo = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    links_.frames.clear();
    ASSERT_FALSE(Send(Packet(kUnitA, ++packetNo, c.partial, 0, c.sent)).isEmpty());
    if (c.forwarded.isEmpty()) {
      EXPECT_TRUE(links_.frames.isEmpty());
      continue;
    }
    ASSERT_EQ(links_.frames.size(), 1);
    const QByteArray frame = links_.frames[0];
    ASSERT_TRUE(Hash::CheckFrame(frame, true, module1_.Keys));
    ASSERT_EQ(frame.size(), 20 + c.forwarded.size() * kRecordSize);
    for (int r = 0; r < c.forwarded.size(); ++r) {
      const DPRecord got = DPRecord::Read(frame, 20 + r * kRecordSize);
      const bool mark = c.freshMark && r == 0;
      EXPECT_EQ(got.time, c.forwarded[r].time | (mark ? kFreshMark : 0u)) << r;
      EXPECT_EQ(got.lat, c.forwarded[r].lat) << r;
    }
  }
}

TEST_F(PacketWorkerTest, APartialPacketSentAgainIsMarkedAsTheSameInItsLine) {
  const struct {
    const char* unit;
    uint8_t pass;
    int records;
    const char* ending;
  } sends[] = {
      {kUnitA, 0, 1, " + 01/36 partial"},  // the first
      {kUnitA, 0, 1, "   01/36 partial"},  // the same again
      {kUnitA, 0, 2, " + 02/36 partial"},  // grown by a record
      {kUnitB, 0, 2, " + 02/36 partial"},  // the same numbers from another unit
      {kUnitA, 0, 2, "   02/36 partial"},  // each unit's last packet stands
      {kUnitA, 1, 2, " + 02/36 partial"},  // another pass
  };
  for (const auto& send : sends) {
    QList<DPRecord> records;
    for (int i = 0; i < send.records; ++i) records << RecordAt(10 + i);
    ASSERT_FALSE(Send(Packet(send.unit, 5, true, send.pass, records)).isEmpty());
  }
  const QStringList lines = Log().split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), std::size(sends));
  for (size_t i = 0; i < std::size(sends); ++i)
    EXPECT_TRUE(lines[i].endsWith(sends[i].ending)) << lines[i].toStdString();
}

TEST_F(PacketWorkerTest, WithoutRecipientTheFreshRecordIsAlertTestedAndNoMailGoesOut) {
  module1_.AlertAddress = kNoRecipientAddress;
  Send(Packet(kUnitA, 5, true, 0, {RecordAt(10), RecordAt(30)}));
  EXPECT_TRUE(links_.fresh.isEmpty());
  EXPECT_EQ(alerts_.tested.size(), 2);
  EXPECT_TRUE(links_.mails.isEmpty());
}

TEST_F(PacketWorkerTest, RefusedPacketsGetNoAnswerAndTheirTextsPrecedeTheNextPacketLine) {
  const QByteArray good = Packet(kUnitA, 3, false, 1, {RecordAt(1)});
  QByteArray bigSize = good;
  bigSize[4] = '\x80';  // PacketSize 32768 and more
  DPRecord marked = RecordAt(2);
  marked.time |= kFreshMark;
  DPRecord invalid = RecordAt(3);
  invalid.time = 0;
  const QByteArray refused[] = {
      good.left(18),                                       // shorter than the header
      bigSize,                                             //
      good.left(good.size() - 1),                          // shorter than PacketSize
      good + QByteArray(1, 'x'),                           // hash covers a different length
      Packet("0F0F0F0F0F0F", 3, false, 1, {RecordAt(1)}),  // unknown unit
      Packet(kUnitA, 4, false, 1, {marked}),               // no record left with a valid time
      Packet(kUnitA, 4, false, 1, {invalid}),
  };
  for (const QByteArray& datagram : refused) EXPECT_TRUE(Send(datagram).isEmpty());
  EXPECT_EQ(notices_.size(), 1);
  EXPECT_TRUE(notices_[0].contains("Error: MAC Address \"\\0F\\0F\\0F\\0F\\0F\\0F\" not recognized"));
  EXPECT_FALSE(QFile::exists(module1_.DataFolder + QString("Log_") + kUnitA + "/Log"));
  ASSERT_FALSE(Send(good).isEmpty());
  const QStringList lines = Log().split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 10) << Log().toStdString();
  EXPECT_EQ(lines[0],
            "Error: Record time with bit 31 set: " + QString("%1").arg(marked.time, 8, 16, QChar('0')).toUpper());
  EXPECT_TRUE(lines[1].startsWith("Error: Packet without a record with a valid time: 254-00004"));
  EXPECT_EQ(lines[2], "Invalid date/time: 00-00-00 00:00:00");
  // The refused packets' texts wait for the next packet line.
  EXPECT_EQ(lines[4], "Error: Packet size (18) is less than the packet header (19)");
  EXPECT_EQ(lines[5], "Error: PacketSize value (32795) is above 32767");
  EXPECT_EQ(lines[6], "Error: Packet size (32) is less than PacketSize value (27)");
  EXPECT_EQ(lines[7], "Error: Hash codes don't match: 254-00003 *FULL*27");
  EXPECT_EQ(lines[8], "001   01/01/00 12:00:00a   Error: MAC Address \"\\0F\\0F\\0F\\0F\\0F\\0F\" not recognized");
  EXPECT_TRUE(lines[9].startsWith("0002   "));
}

// Anyone can frame packets for units that are not listed: the operator is told once per unit
// and minute (with the count left unsaid), a few units a minute at most, and the intake goes on.
TEST_F(PacketWorkerTest, AFloodOfUnknownUnitsIsToldPacedAndHoldsNoUnit) {
  const QByteArray unknown = Packet("0F0F0F0F0F0F", 3, false, 1, {RecordAt(1)});
  for (int i = 0; i < 3000; ++i) EXPECT_TRUE(Send(unknown).isEmpty());
  ASSERT_EQ(notices_.size(), 1);
  EXPECT_LT(notices_[0].size(), 200);
  for (int u = 0; u < 40; ++u)
    Send(Packet(QString("1F0F0F0F0F%1").arg(u, 2, 10, QChar('0')), 3, false, 1, {RecordAt(1)}));
  EXPECT_EQ(notices_.size(), UnknownUnitNotices::kUnitsPerMinute);
  EXPECT_FALSE(Send(Packet(kUnitA, 1, false, 1, {RecordAt(1)})).isEmpty());

  nowMs_ += UnknownUnitNotices::kWindowMs;
  Send(unknown);
  ASSERT_EQ(notices_.size(), UnknownUnitNotices::kUnitsPerMinute + 1);
  EXPECT_TRUE(
      notices_.last().contains("not recognized\r\n(2999 more packets of this unit not shown)\r\n"
                               "(25 packets of other unknown units not shown)"))
      << notices_.last().toStdString();
  // The log keeps every refusal line, its pending part bounded.
  EXPECT_FALSE(Send(Packet(kUnitA, 2, false, 1, {RecordAt(2)})).isEmpty());
  EXPECT_LT(QFileInfo(dir_.path() + "/LogFile.txt").size(), 200000);
  EXPECT_TRUE(Log().contains("0F\" not recognized\r\n"));
}

TEST_F(PacketWorkerTest, PacketNumbersPastTheMapAreLoggedAndLeaveItAlone) {
  Send(Packet(kUnitA, 1, false, 1, {RecordAt(1)}));
  const QByteArray before = ReadFile(QString("Log_") + kUnitA + "/Log");
  EXPECT_FALSE(Send(Packet(kUnitA, 20000, false, 0, {RecordAt(2)})).isEmpty());
  EXPECT_EQ(ReadFile(QString("Log_") + kUnitA + "/Log"), before);
  EXPECT_TRUE(Log().contains("Error: PacketNo 20000 has no place in the packet map of unit 0A0B0C0D0E0F\r\n0002"));
}

TEST_F(PacketWorkerTest, FilesRemovedByHandWhileRunningAreMadeAnewWithTheNextPacket) {
  const QString hourFile = QString(kUnitA) + "/24031015-24031010_5";
  const QString map = QString("Log_") + kUnitA + "/Log";
  ASSERT_FALSE(Send(Packet(kUnitA, 1, false, 1, {RecordAt(1), RecordAt(2)})).isEmpty());
  ASSERT_TRUE(QFile::remove(module1_.DataFolder + hourFile));
  ASSERT_TRUE(QDir(module1_.DataFolder + "Log_" + kUnitA).removeRecursively());
  ASSERT_FALSE(Send(Packet(kUnitA, 2, false, 1, {RecordAt(3)})).isEmpty());
  // The acknowledged record is on disk, alone: no write into the removed file, no hole.
  EXPECT_EQ(ReadFile(hourFile), RecordAt(3).Bytes());
  const QByteArray marks = ReadFile(map);
  ASSERT_EQ(marks.size(), PacketMaps::kMapSize);
  EXPECT_EQ(marks.at(1), '\xff');
  EXPECT_EQ(marks.at(2), '\1');

  // The whole unit folder too.
  ASSERT_TRUE(QDir(module1_.DataFolder + kUnitA).removeRecursively());
  ASSERT_FALSE(Send(Packet(kUnitA, 3, false, 1, {RecordAt(4)})).isEmpty());
  EXPECT_EQ(ReadFile(hourFile), RecordAt(4).Bytes());
}

// Random and mutated datagrams, most of them framed so that they pass the hash check and reach
// the deeper steps: the worker answers a good packet afterwards, and every file it wrote is
// well formed (hour files sorted, one record a second, all of their hour; maps of 16384 bytes).
TEST_F(PacketWorkerTest, RandomAndMutatedDatagramsLeaveTheWorkerAliveAndTheFilesWellFormed) {
  QRandomGenerator random(20261217);
  for (int n = 0; n < 1000; ++n) {
    const QByteArray datagram = MutatedDatagram(random);
    Send(datagram);
  }
  ASSERT_FALSE(Send(Packet(kUnitA, 1, false, 1, {RecordAt(1)})).isEmpty());

  for (const QString& unit : {QString(kUnitA), QString(kUnitB), QString("000000000001")}) {
    for (const QFileInfo& file : QDir(module1_.DataFolder + unit).entryInfoList(QDir::Files | QDir::Hidden)) {
      const QByteArray bytes = ReadFile(unit + "/" + file.fileName());
      ASSERT_EQ(bytes.size() % kRecordSize, 0) << file.fileName().toStdString();
      int previousKey = -1;
      for (qsizetype at = 0; at < bytes.size(); at += kRecordSize) {
        const DPRecord record = DPRecord::Read(bytes, at);
        EXPECT_EQ(record.time & kFreshMark, 0u);
        EXPECT_TRUE(record.Time().IsValid());
        EXPECT_TRUE(file.fileName().startsWith(record.Time().HourKeyText() + "-")) << file.fileName().toStdString();
        EXPECT_GT(HourKey16(record.time), previousKey) << file.fileName().toStdString();
        previousKey = HourKey16(record.time);
      }
    }
    const QByteArray map = ReadFile("Log_" + unit + "/Log");
    if (map.isEmpty()) continue;
    ASSERT_EQ(map.size(), PacketMaps::kMapSize);
    for (char c : map) EXPECT_TRUE(c == '\0' || c == '\1' || c == '\xfe' || c == '\xff');
  }
  EXPECT_FALSE(QDir(module1_.DataFolder + "0F0F0F0F0F0F").exists());
}

TEST_F(PacketWorkerTest, AMapThatCannotBeWrittenEndsTheServerWithItsOwnNumberAndNoAnswer) {
  QStringList fatal;
  onFatal_ = [&fatal](const QString& text) { fatal << text; };
  QDir().mkpath(module1_.DataFolder + "Log_" + kUnitA + "/Log");  // a folder where the map belongs
  EXPECT_TRUE(Send(Packet(kUnitA, 1, false, 1, {RecordAt(1)})).isEmpty());
  ASSERT_EQ(fatal.size(), 1);
  EXPECT_TRUE(fatal[0].startsWith("Error 673763/75 in frmMain.DataArrival:\r\n")) << fatal[0].toStdString();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Files and texts a worker leaves: every data file and log file, by relative path.
QMap<QString, QByteArray> FilesUnder(const QString& root) {
  QMap<QString, QByteArray> files;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.endsWith("/.journal")) continue;  // the redo record of the last commit, not data
    QFile file(path);
    files.insert(QDir(root).relativeFilePath(path), file.open(QIODevice::ReadOnly) ? file.readAll() : "unreadable");
  }
  return files;
}

// The same datagrams taken one at a time and in batches of many sizes leave the same bytes:
// hour files, packet maps, log lines across a rotation, replies and live frames. The table
// holds packets in order, backwards, repeated, partial then full, across two hours, a second
// twice, refused ones of each kind, a map of the wrong length rebuilt and then marked in the
// same batch, and an hour file with a torn tail; then random and mutated datagrams.
TEST(PacketWorkerBatchTest, BatchesWriteWhatOneAtATimeWrites) {
  WorkerRig single, batched;
  QByteArray badHash = single.Packet(kUnitA, 9, false, 1, {RecordAt(90)});
  badHash[20] = static_cast<char>(badHash[20] ^ 1);
  DPRecord noTime = RecordAt(91);
  noTime.time = PackedTime{24, 13, 40, 15, 0, 0}.Pack();
  QList<QByteArray> datagrams = {
      single.Packet(kUnitA, 1, false, 1, {RecordAt(10), RecordAt(50)}),
      single.Packet(kUnitA, 2, false, 1, {RecordAt(40), RecordAt(5)}),
      single.Packet(kUnitA, 2, false, 1, {RecordAt(40), RecordAt(5)}),
      single.Packet(kUnitB, 3, true, 0, {RecordAt(60), RecordAt(61)}),
      single.Packet(kUnitB, 3, true, 0, {RecordAt(60), RecordAt(61)}),
      single.Packet(kUnitB, 3, false, 0, {RecordAt(60), RecordAt(61), RecordAt(62)}),
      single.Packet(kUnitA, 4, false, 1, {RecordAt(3599), MakeRecord(2024, 3, 10, 16, 0, 0)}),
      single.Packet(kUnitA, 5, false, 1, {RecordAt(7), RecordAt(7)}),
      badHash,
      QByteArray(10, 'x'),
      single.Packet("0F0F0F0F0F0F", 6, false, 1, {RecordAt(92)}),
      single.Packet(kUnitA, 7, false, 1, {noTime, RecordAt(93)}),
      single.Packet(kUnitA, 8, false, 1, {noTime}),
      single.Packet(kUnitB, 20000, false, 0, {RecordAt(94)}),
      single.Packet("000000000001", 10, false, 1, {RecordAt(95)}),
      single.Packet(kUnitB, 11, false, 0, {MakeRecord(2024, 3, 10, 14, 0, 0)}),
      single.Packet(kUnitB, 12, false, 0, {MakeRecord(2024, 3, 10, 14, 0, 1)}),
  };
  QRandomGenerator random(4711);
  for (int n = 0; n < 600; ++n) datagrams << single.MutatedDatagram(random);
  for (int n = 0; n < 600; ++n)
    datagrams << single.Packet(n % 2 ? kUnitA : kUnitB, 100 + n, false, 1, {RecordAt(n * 5)});

  for (WorkerRig* rig : {&single, &batched}) {
    WriteBytes(rig->module1_.DataFolder + "Log_" + kUnitB + "/Log", QByteArray(8192, '\0'));
    WriteBytes(rig->module1_.DataFolder + kUnitB + "/24031014-24031009_5",
               MakeRecord(2024, 3, 10, 14, 0, 0).Bytes() + "torn!");
    WriteBytes(rig->dir_.path() + "/LogFile.txt", QByteArray(64000, '.'));
    rig->links_.coveredUnit = kUnitA;
  }
  QList<QByteArray> singleReplies;
  for (const QByteArray& datagram : datagrams) singleReplies << single.Send(datagram);

  QList<QByteArray> batchedReplies;
  const int sizes[] = {1, 2, 3, 5, 8, 13, 40, 256};
  for (int at = 0, turn = 0; at < datagrams.size(); ++turn) {
    std::vector<UnitArrival> batch;
    for (int i = 0; i < sizes[turn % 8] && at < datagrams.size(); ++i, ++at)
      batch.push_back({1, datagrams[at], 0x7F000001, 4242});
    QList<QByteArray> replies(static_cast<qsizetype>(batch.size()));
    batched.Worker().DataArrival(batch, [&](const std::vector<UnitAck>& acks) {
      for (const UnitAck& ack : acks) replies[ack.arrival] = ack.reply;
    });
    batchedReplies += replies;
  }

  EXPECT_EQ(batchedReplies, singleReplies);
  EXPECT_EQ(batched.links_.frames, single.links_.frames);
  EXPECT_EQ(batched.links_.fresh, single.links_.fresh);
  EXPECT_EQ(batched.links_.mails, single.links_.mails);
  const QMap<QString, QByteArray> singleFiles = FilesUnder(single.dir_.path());
  const QMap<QString, QByteArray> batchedFiles = FilesUnder(batched.dir_.path());
  EXPECT_EQ(batchedFiles.keys(), singleFiles.keys());
  for (auto it = singleFiles.cbegin(); it != singleFiles.cend(); ++it)
    EXPECT_TRUE(batchedFiles.value(it.key()) == it.value()) << it.key().toStdString();
  // The table reached what it is there for.
  EXPECT_GT(singleFiles.size(), 6);
  EXPECT_TRUE(singleFiles.contains("LogFile_000101-000000_2.txt")) << singleFiles.keys().join(" ").toStdString();
  QString log;
  for (auto it = singleFiles.cbegin(); it != singleFiles.cend(); ++it)
    if (it.key().startsWith("LogFile")) log += QString::fromLatin1(it.value());
  EXPECT_TRUE(log.contains("System Error #1"));
  EXPECT_TRUE(log.contains("cut from 19 to 14 bytes"));
  EXPECT_EQ(singleFiles.value(QString("Data/") + kUnitB + "/24031014-24031009_5").size(), 2 * kRecordSize);
}

// Thirty packets whose every record lies in another hour, taken as one batch: with 2,339
// records a packet (the most it holds) more file changes than 16 bits count. Killed before or
// inside the journal write, or between or inside the files' writes (the write seam ends the
// commit as a kill would, a torn write leaving half its bytes), the next start has every packet
// whole or not at all, and not one empty file. The 70,000 files of the large batch are made in
// memory (/dev/shm) where there is one: on a busy disk they take minutes.
TEST(PacketWorkerCrashTest, AHugeBatchKilledInsideItsWritesRecoversEveryPacketWholeOrNotAtAll) {
  constexpr int kPackets = 30;
  struct Crash {};
  const auto writes = [](int records) { return 1 + qint64{kPackets} * records + kPackets; };  // journal, hours, maps
  const struct {
    int records;   // a packet's
    qint64 write;  // 1-based, in the order of the commit
    bool torn;
    bool journalWhole;
  } points[] = {{40, 1, false, false},         {40, 1, true, false},
                {40, 2, false, true},          {40, writes(40) / 2, true, true},
                {40, writes(40), false, true}, {2339, writes(2339) / 2, true, true}};
  const QString shm = QFileInfo("/dev/shm").isWritable() ? "/dev/shm" : QDir::tempPath();

  const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
  for (const auto& point : points) {
    SCOPED_TRACE(testing::Message() << point.records << " records a packet, crash at write " << point.write
                                    << (point.torn ? " (torn)" : ""));
    const int kRecords = point.records;
    WorkerRig rig(kRecords > 1000 ? shm : QDir::tempPath());
    rig.module1_.AlertAddress = kNoRecipientAddress;
    std::vector<UnitArrival> batch;
    QList<QList<DPRecord>> sent;
    for (int p = 0; p < kPackets; ++p) {
      QList<DPRecord> records;
      for (int r = 0; r < kRecords; ++r) {
        const QDateTime t = start.addSecs(3600 * (qint64{p} * kRecords + r) + 60 * (r % 60) + p);
        records << MakeRecord(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                              t.time().second(), p, r);
      }
      sent << records;
      batch.push_back({1, rig.Packet(p % 2 ? kUnitB : kUnitA, p, false, 1, records), 0x7F000001, 4242});
    }
    qint64 writes = 0;
    const QString data = rig.module1_.DataFolder;
    rig.store_.beforeWrite = [&](const QString& relPath, qint64 offset, const QByteArray& bytes) {
      if (++writes < point.write) return;
      if (point.torn) {
        QFile file(data + relPath);
        if (file.open(QIODevice::ReadWrite) && file.seek(offset)) file.write(bytes.left(bytes.size() / 2));
      }
      throw Crash{};
    };
    bool acknowledged = false;
    EXPECT_THROW(rig.Worker().DataArrival(batch, [&](const std::vector<UnitAck>&) { acknowledged = true; }), Crash);
    EXPECT_FALSE(acknowledged);

    DataStore restarted(data);
    restarted.Recover();
    QSet<QByteArray> stored;
    const QMap<QString, QByteArray> files = FilesUnder(data);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
      const std::string name = file.key().toStdString();
      ASSERT_FALSE(file->isEmpty()) << name;
      ASSERT_FALSE(QFileInfo(file.key()).fileName().startsWith('.')) << name;
      if (file.key().endsWith("/Log")) continue;
      ASSERT_EQ(file->size() % kRecordSize, 0) << name;
      for (qsizetype i = 0; i < file->size(); i += kRecordSize) stored.insert(file->mid(i, kRecordSize));
    }
    for (int p = 0; p < kPackets; ++p) {
      const int found = static_cast<int>(std::count_if(sent[p].cbegin(), sent[p].cend(),
                                                       [&](const DPRecord& r) { return stored.contains(r.Bytes()); }));
      EXPECT_EQ(found, point.journalWhole ? kRecords : 0) << "packet " << p;
      const QByteArray map = files.value(QString("Log_") + (p % 2 ? kUnitB : kUnitA) + "/Log");
      EXPECT_EQ(map.isEmpty() ? '\xff' : map.at(p), point.journalWhole ? '\1' : '\xff') << "packet " << p;
    }
    EXPECT_EQ(files.size(), point.journalWhole ? kPackets * kRecords + 2 : 0);
  }
}

}  // namespace
