// The real program against what a peer or a stranger may do to it, on loopback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpSocket>
#include <QThread>

#include "data_journal.h"
#include "dp_record.h"
#include "load_unit.h"
#include "server_process.h"
#include "test_records.h"
#include "unit_packet.h"

namespace {

constexpr char kUnit[] = "0A0B0C0D0E0F";
constexpr char kDemo[] = "000000000001";
const Hash::HashKeys kKeys;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // freed memory is held back on purpose: no memory figure
#else
constexpr bool kSanitized = false;
#endif

QByteArray Records(const QList<DPRecord>& records) {
  QByteArray bytes;
  for (const DPRecord& r : records) bytes += r.Bytes();
  return bytes;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A display's history request for one unit; the records of its frame (newest first).
QByteArray History(int base, const QString& unit, const QString& from, const QString& to) {
  QTcpSocket probe, display;
  probe.connectToHost(QHostAddress::LocalHost, base - 2);
  if (!probe.waitForConnected(ServerProcess::kEventMs)) return "no reset port";
  probe.abort();
  display.connectToHost(QHostAddress::LocalHost, base - 1);
  if (!display.waitForConnected(ServerProcess::kEventMs)) return "no display port";
  display.write((unit + "~" + from + "~" + to + "~~").toLatin1());
  QByteArray frame;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ServerProcess::kEventMs &&
         (frame.size() < 8 || frame.size() < 8 + ReadU32(frame.constData() + 4))) {
    display.waitForReadyRead(50);
    frame += display.readAll();
  }
  return frame.mid(8 + 12);
}

// Start-up repairs only what the server itself was writing; files an operator puts in place or
// rewrites while the server runs are used as they are, not shadowed or overwritten.
TEST(AttacksE2E, FilesOfOthersAndOfTheOperatorAreKept) {
  ServerProcess server;
  const QString unitFolder = server.Root() + "/Data/" + kUnit + "/";
  const QByteArray odd = Records({MakeRecord(2024, 3, 10, 14, 0, 1), MakeRecord(2024, 3, 10, 14, 0, 2)}) + "torn!";
  WriteFile(unitFolder + "notes.txt", "not a record, 21 bytes");
  WriteFile(unitFolder + "24031014-24031009_5", odd);
  WriteFile(server.Root() + "/Data/0F0F0F0F0F0F/24031014-x", QByteArray(17, 'x'));  // a unit no longer listed
  const int base = server.StartOnFreePorts(1, {{"Mobile Units", QString("X") + kUnit + "Van~"}});
  ASSERT_NE(base, 0) << server.Stderr().toStdString();
  EXPECT_EQ(server.ReadFile(QString("Data/") + kUnit + "/notes.txt"), "not a record, 21 bytes");
  EXPECT_EQ(server.ReadFile(QString("Data/") + kUnit + "/24031014-24031009_5"), odd);
  EXPECT_EQ(server.ReadFile("Data/0F0F0F0F0F0F/24031014-x"), QByteArray(17, 'x'));
  EXPECT_EQ(History(base, kUnit, "3/10/2024 2:00:00 PM", "3/10/2024 2:59:59 PM").size(), 2 * kRecordSize);
  EXPECT_TRUE(server.LogLines().contains("Error: Incorrect file length for file \"24031014-24031009_5\" (length = 33"))
      << server.LogLines().join("\n").toStdString();

  UnitClient unit(static_cast<quint16>(base));
  int packetNo = 0;
  const auto send = [&](const DPRecord& record) {
    unit.Send(BuildUnitPacket({kUnit, false, ++packetNo, 1, {record}}, kKeys));
    return ParseAckReply(unit.Receive(), kKeys).has_value();
  };
  ASSERT_TRUE(send(MakeRecord(2024, 3, 10, 16, 0, 0)));  // the server has listed the folder
  const QString byHand = "24031015-placed_by_hand";
  WriteFile(unitFolder + byHand, Records({MakeRecord(2024, 3, 10, 15, 0, 0), MakeRecord(2024, 3, 10, 15, 0, 2)}));
  ASSERT_TRUE(send(MakeRecord(2024, 3, 10, 15, 0, 1)));
  EXPECT_EQ(QDir(unitFolder).entryList({"24031015-*"}), QStringList{byHand});
  EXPECT_EQ(History(base, kUnit, "3/10/2024 3:00:00 PM", "3/10/2024 3:59:59 PM").size(), 3 * kRecordSize);

  QThread::msleep(30);  // file times move in ticks of the kernel's coarse clock
  const QByteArray rewritten = Records(
      {MakeRecord(2024, 3, 10, 15, 10, 0), MakeRecord(2024, 3, 10, 15, 10, 1), MakeRecord(2024, 3, 10, 15, 10, 2)});
  WriteFile(unitFolder + byHand, rewritten);  // the same length
  ASSERT_TRUE(send(MakeRecord(2024, 3, 10, 15, 20, 0)));
  EXPECT_EQ(server.ReadFile(QString("Data/") + kUnit + "/" + byHand),
            rewritten + MakeRecord(2024, 3, 10, 15, 20, 0).Bytes());
}

// An hour file renamed by hand to another bias suffix (as a restore from another server's
// backup names it) is still the hour's file: found by its UTC part, it gets the later records,
// before and after a restart, and no second file is made for the hour.
TEST(AttacksE2E, AnHourFileRenamedToAnotherSuffixKeepsTheWholeHour) {
  ServerProcess server;
  const int base = server.StartOnFreePorts(1, {{"Mobile Units", QString("X") + kUnit + "Van~"}});
  ASSERT_NE(base, 0) << server.Stderr().toStdString();
  const QString unitFolder = server.Root() + "/Data/" + kUnit + "/";
  UnitClient unit(static_cast<quint16>(base));
  int packetNo = 0;
  QList<DPRecord> sent;
  const auto send = [&](int minute) {
    sent << MakeRecord(2024, 3, 10, 15, minute, 0);
    unit.Send(BuildUnitPacket({kUnit, false, ++packetNo, 1, {sent.last()}}, kKeys));
    return ParseAckReply(unit.Receive(), kKeys).has_value();
  };
  ASSERT_TRUE(send(0));
  ASSERT_EQ(QDir(unitFolder).entryList({"24031015-*"}), QStringList{"24031015-24031010_5"});
  // Renamed right after the server's write (within the folder's time tick) and again later.
  ASSERT_TRUE(QFile::rename(unitFolder + "24031015-24031010_5", unitFolder + "24031015-24031010_4"));
  ASSERT_TRUE(send(1));
  QThread::msleep(30);
  ASSERT_TRUE(QFile::rename(unitFolder + "24031015-24031010_4", unitFolder + "24031015-24031011_3"));
  ASSERT_TRUE(send(2));
  EXPECT_EQ(QDir(unitFolder).entryList({"24031015-*"}), QStringList{"24031015-24031011_3"});
  EXPECT_EQ(server.ReadFile(QString("Data/") + kUnit + "/24031015-24031011_3"), Records(sent));

  ASSERT_EQ(server.Terminate(), std::optional<int>(0));
  ASSERT_TRUE(server.Start(base, 1)) << server.Stderr().toStdString();
  ASSERT_TRUE(send(3));
  EXPECT_EQ(QDir(unitFolder).entryList({"24031015-*"}), QStringList{"24031015-24031011_3"});
  EXPECT_EQ(server.ReadFile(QString("Data/") + kUnit + "/24031015-24031011_3"), Records(sent));
}

// A journal is trusted for the data folder's own files only: one that names "../" paths stops
// the start-up, changes nothing outside, and stays for the operator.
TEST(AttacksE2E, ACraftedJournalStopsTheStartUpAndChangesNothingOutside) {
  ServerProcess server;
  const int base = ServerProcess::FreePortBase(1);
  ASSERT_NE(base, 0);
  server.WriteSettings({{"PortBase", QString::number(base)}, {"Mobile Units", QString("X") + kUnit + "Van~"}});
  const QString outside = server.Root() + "/../outside.txt";
  WriteFile(outside, "keep me");
  FileChange overwrite;
  overwrite.kind = FileChange::Kind::kReplace;
  overwrite.path = "../../outside.txt";
  overwrite.bytes = "overwritten";
  FileChange cut;
  cut.kind = FileChange::Kind::kAppend;
  cut.path = "../Registry.txt";
  const QByteArray journal = DataJournal::Encode({overwrite, cut});
  WriteFile(server.Root() + "/Data/.journal", journal);
  const QByteArray registry = server.ReadFile("Registry.txt");

  EXPECT_FALSE(server.Start(base, 1));
  EXPECT_TRUE(server.Stderr().contains("Error 822490/")) << server.Stderr().toStdString();
  EXPECT_TRUE(server.Stderr().contains("../../outside.txt")) << server.Stderr().toStdString();
  QFile kept(outside);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "keep me");
  EXPECT_EQ(server.ReadFile("Registry.txt"), registry);
  EXPECT_EQ(server.ReadFile("Data/.journal"), journal);
}

// A display asks a demo unit for 2001-2031: every hour of the range is served from the unit's
// hour-of-day files, some 77 MB (15 MB in the checked build). The server sends the reply while holding only a bounded
// part of it, and units are answered meanwhile: the reply is read only between acknowledgements,
// so a server that served the reply before the units would never answer. The times print.
TEST(AttacksE2E, AHistoryReplyOfDecadesHoldsNeitherMemoryNorTheIntake) {
  ServerProcess server;
  constexpr int kPerHour = kSanitized ? 4 : 20;  // the checked build is slow; its memory figure is not kept
  QDir().mkpath(server.Root() + "/Data/" + kDemo);
  for (int h = 0; h < 24; ++h) {
    QByteArray bytes;
    for (int i = 0; i < kPerHour; ++i) bytes += MakeRecord(2001, 1, 1, h, i, i, h, i).Bytes();
    QFile file(server.Root() + "/Data/" + kDemo + QString("/010101%1-x").arg(h, 2, 10, QChar('0')));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  const int base = server.StartOnFreePorts(2, {{"Mobile Units", QString("X") + kUnit + "Van~X" + kDemo + "Demo~"}});
  ASSERT_NE(base, 0) << server.Stderr().toStdString();
  const qint64 rssBefore = server.StatusKb("VmRSS");

  QTcpSocket probe, display;
  probe.connectToHost(QHostAddress::LocalHost, base - 2);
  ASSERT_TRUE(probe.waitForConnected(ServerProcess::kEventMs));
  probe.abort();
  display.connectToHost(QHostAddress::LocalHost, base - 1);
  ASSERT_TRUE(display.waitForConnected(ServerProcess::kEventMs));
  display.write(QByteArray(kDemo) + "~1/1/2001 12:00:00 AM~12/31/2031 11:59:59 PM~~");

  constexpr qint64 kHours = 31LL * 12 * 31 * 24;  // every day 1-31 of every month is walked
  constexpr qint64 kFrameSize = 8 + 12 + kHours * kPerHour * kRecordSize;
  UnitClient unit(static_cast<quint16>(base));
  QElapsedTimer clock;
  clock.start();
  qint64 received = 0, slowestAck = 0, totalAckMs = 0, nextPacketAt = 0;
  int packets = 0;
  QByteArray head;
  uint32_t hash = kKeys.seed;
  while (received < kFrameSize && clock.elapsed() < 4 * ServerProcess::kEventMs) {
    if (clock.elapsed() >= nextPacketAt && packets < 200) {
      QElapsedTimer ack;
      ack.start();
      unit.Send(BuildUnitPacket({kUnit, false, packets + 1, 1, {MakeRecord(2024, 3, 10, 15, 0, packets % 60)}}, kKeys));
      ++packets;
      ASSERT_FALSE(unit.Receive().isEmpty()) << "packet " << packets << " unanswered while the reply is sent";
      slowestAck = std::max(slowestAck, ack.elapsed());
      totalAckMs += ack.elapsed();
      nextPacketAt = clock.elapsed() + 20;
    }
    display.waitForReadyRead(5);
    const QByteArray bytes = display.readAll();
    if (head.size() < 8) head += bytes.left(8 - head.size());
    if (received + bytes.size() > 8) {
      const qsizetype skip = std::max<qint64>(0, 8 - received);
      hash = Hash::RawHashFrom(hash, QByteArrayView(bytes).sliced(skip), kKeys);
    }
    received += bytes.size();
  }
  ASSERT_EQ(received, kFrameSize);
  EXPECT_EQ(ReadU32(head.constData() + 4), kFrameSize - 8);
  EXPECT_EQ(ReadU32(head.constData()), hash);  // the planned header is the header of the bytes sent
  EXPECT_GT(packets, 5);
  std::printf(
      "reply of %lld bytes in %lld ms; %d packets acknowledged meanwhile, in %.1f ms on average, %lld ms at most\n",
      kFrameSize, static_cast<long long>(clock.elapsed()), packets, double(totalAckMs) / std::max(packets, 1),
      static_cast<long long>(slowestAck));
  const qint64 peak = server.StatusKb("VmHWM");
  std::printf("server memory: %lld kB before the request, peak %lld kB\n", static_cast<long long>(rssBefore),
              static_cast<long long>(peak));
  if (!kSanitized) {
    EXPECT_LT(peak - rssBefore, 64 * 1024) << "peak " << peak << " kB, before the request " << rssBefore << " kB";
  }
}

// Hour files cut by hand at odd lengths while units report: before the server writes into a
// file with a torn tail it cuts the file back to whole records, so after a restart every file
// is whole, sorted, holds only records the units sent, and every record of a packet sent
// after the last cut of its unit is there.
TEST(AttacksE2E, HourFilesCutByHandAtOddLengthsUnderLoadStayWholeAndSorted) {
  QStringList ids;
  for (int k = 1; k <= 16; ++k) ids << QString("0A0B0C0D0E%1").arg(k, 2, 16, QChar('0')).toUpper();
  ServerProcess server;
  QString list;
  for (const QString& id : ids) list += "X" + id + "~";
  const int base = server.StartOnFreePorts(ids.size(), {{"Mobile Units", list}});
  ASSERT_NE(base, 0) << server.Stderr().toStdString();

  std::vector<std::unique_ptr<LoadUnit>> units;
  for (int k = 0; k < ids.size(); ++k)
    units.push_back(std::make_unique<LoadUnit>(ids[k], k + 1, static_cast<quint16>(base + k)));
  std::vector<int> lastCut(units.size(), -1);  // per unit: packets above this were sent after its last cut
  QRandomGenerator random(20261217);
  int cuts = 0;
  QElapsedTimer clock;
  clock.start();
  const auto pumpAll = [&] {
    for (auto& unit : units) unit->Pump();
    QThread::usleep(50);
  };
  // A packet is 72 s of records, an hour 50 packets: the file of a unit's present hour is cut
  // only while at least ten more packets of the same hour follow, so it is written after.
  while (clock.elapsed() < 3000 || cuts < 40) {
    ASSERT_LT(clock.elapsed(), 2 * ServerProcess::kEventMs) << "cuts made: " << cuts;
    pumpAll();
    if (random.bounded(8) != 0) continue;
    const size_t k = random.bounded(static_cast<quint32>(units.size()));
    LoadUnit& unit = *units[k];
    if (unit.next % 50 > 38) continue;
    const QString hour = unit.RecordsOf(unit.next).first().Time().HourKeyText();
    const QString folder = server.Root() + "/Data/" + unit.id + "/";
    const QStringList names = QDir(folder).entryList({hour + "-*"}, QDir::Files);
    if (names.isEmpty()) continue;
    // Cut through a descriptor of its own, as an editor would: never past the file's end.
    const int fd = ::open(QFile::encodeName(folder + names.first()).constData(), O_RDWR);
    if (fd < 0) continue;
    const qint64 size = ::lseek(fd, 0, SEEK_END);
    const qint64 cutTo = size - random.bounded(1, static_cast<int>(std::clamp<qint64>(size, 2, 200)));
    const bool cut = size >= 2 * kRecordSize && cutTo % kRecordSize != 0 && ::lseek(fd, 0, SEEK_END) == size &&
                     ::ftruncate(fd, cutTo) == 0;
    ::close(fd);
    if (!cut) continue;
    lastCut[k] = unit.next;
    ++cuts;
  }
  // Every unit has twelve packets acknowledged after its last cut, then the server is killed
  // and started again.
  constexpr int kPacketsAfterCut = 12;
  for (bool more = true; more;) {
    ASSERT_LT(clock.elapsed(), 3 * ServerProcess::kEventMs);
    pumpAll();
    more = false;
    for (size_t k = 0; k < units.size(); ++k) more = more || units[k]->next <= lastCut[k] + kPacketsAfterCut;
  }
  server.Kill9();
  ASSERT_TRUE(server.Start(base, ids.size())) << server.Stderr().toStdString();
  ASSERT_EQ(server.Terminate(), std::optional<int>(0));

  QByteArray log;  // the log with its rotated parts
  for (const QString& name : QDir(server.Root() + "/LogFiles").entryList(QDir::Files))
    log += server.ReadFile("LogFiles/" + name);
  EXPECT_TRUE(log.contains("ended in a torn record: cut from"));
  int checked = 0;
  for (size_t k = 0; k < units.size(); ++k) {
    const LoadUnit& unit = *units[k];
    QSet<QByteArray> sent, stored;
    for (int n = 0; n <= unit.next; ++n)
      for (const DPRecord& record : unit.RecordsOf(n)) sent.insert(record.Bytes());
    const QString folder = server.Root() + "/Data/" + unit.id;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
      const QByteArray bytes = server.ReadFile("Data/" + unit.id + "/" + name);
      ASSERT_EQ(bytes.size() % kRecordSize, 0) << unit.id.toStdString() << "/" << name.toStdString();
      for (qsizetype i = 0; i < bytes.size(); i += kRecordSize) {
        ASSERT_TRUE(sent.contains(bytes.mid(i, kRecordSize)))
            << name.toStdString() << " at " << i << ": " << bytes.mid(i, kRecordSize).toHex(' ').toStdString()
            << "\nthe file's log lines:\n"
            << QString::fromLatin1(log).split("\r\n").filter(unit.id + "/" + name.left(8)).join("\n").toStdString();
        if (i > 0) {
          ASSERT_LT(HourKey16(ReadU32(bytes.constData() + i - kRecordSize)), HourKey16(ReadU32(bytes.constData() + i)))
              << name.toStdString() << " at " << i;
        }
        stored.insert(bytes.mid(i, kRecordSize));
      }
    }
    for (int i = 0; i < unit.ackedPackets.size(); ++i) {
      const int n = unit.ackedPackets[i];
      if (n <= lastCut[k]) continue;
      for (const DPRecord& record : unit.RecordsOf(n)) {
        ASSERT_TRUE(stored.contains(record.Bytes()))
            << unit.id.toStdString() << " packet " << n << " " << record.Time().UtcText().toStdString();
        ++checked;
      }
    }
  }
  EXPECT_GE(checked, 36 * kPacketsAfterCut * static_cast<int>(units.size()));
}

}  // namespace
