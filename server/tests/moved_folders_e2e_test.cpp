// The real program while an operator moves a unit's folders away under it.
#include <gtest/gtest.h>
#include <stdio.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <atomic>
#include <thread>

#include "load_unit.h"
#include "server_process.h"

namespace {

constexpr char kUnit[] = "0A0B0C0D0E0F";

QByteArray Bytes(const QList<DPRecord>& records) {
  QByteArray bytes;
  for (const DPRecord& r : records) bytes += r.Bytes();
  return bytes;
}

QByteArray FolderBytes(const QString& folder) {
  QByteArray all;
  for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
    QFile f(file.filePath());
    if (f.open(QIODevice::ReadOnly)) all += f.readAll();
  }
  return all;
}

// The server with kUnit alone; its port base, or 0 when it did not start.
int StartWithOneUnit(ServerProcess& server) {
  return server.StartOnFreePorts(1, {{"Mobile Units", QString("X") + kUnit + "Van~"}});
}

// Records acknowledged after the move are filed under Data/<unit> as it stands now, the packet
// map is made anew beside them, and the moved folders keep what they held.
TEST(MovedFoldersE2E, RecordsAcknowledgedAfterAMoveGoToTheFolderAtThePath) {
  ServerProcess server;
  const int base = StartWithOneUnit(server);
  ASSERT_NE(base, 0) << server.Stderr().toStdString();
  UnitClient unit(static_cast<quint16>(base));
  const Hash::HashKeys keys;
  const auto send = [&](int packetNo, const QList<DPRecord>& records) {
    unit.Send(BuildUnitPacket({kUnit, false, packetNo, 1, records}, keys));
    return ParseAckReply(unit.Receive(3000), keys).has_value();
  };
  const QList<DPRecord> before{MakeRecord(2024, 3, 10, 15, 0, 1), MakeRecord(2024, 3, 10, 15, 0, 2)};
  ASSERT_TRUE(send(0, before));
  const QString data = server.Root() + "/Data/";
  const QString hour = QDir(data + kUnit).entryList(QDir::Files).value(0);
  ASSERT_FALSE(hour.isEmpty());
  const QByteArray mapBefore = server.ReadFile(QString("Data/Log_") + kUnit + "/Log");
  ASSERT_EQ(mapBefore.size(), 16384);

  ASSERT_TRUE(QDir(data).rename(kUnit, QString(kUnit) + "-away"));
  ASSERT_TRUE(QDir(data).rename(QString("Log_") + kUnit, QString("Log_") + kUnit + "-away"));
  const QList<DPRecord> sameHour{MakeRecord(2024, 3, 10, 15, 0, 3)};
  const QList<DPRecord> nextHour{MakeRecord(2024, 3, 10, 16, 0, 0)};
  ASSERT_TRUE(send(1, sameHour));
  ASSERT_TRUE(send(2, nextHour));

  EXPECT_EQ(FolderBytes(data + kUnit + "-away"), Bytes(before));
  EXPECT_EQ(server.ReadFile(QString("Data/Log_") + kUnit + "-away/Log"), mapBefore);
  EXPECT_EQ(FolderBytes(data + kUnit), Bytes(sameHour + nextHour));
  EXPECT_EQ(server.ReadFile(QString("Data/") + kUnit + "/" + hour), Bytes(sameHour));
  const QByteArray map = server.ReadFile(QString("Data/Log_") + kUnit + "/Log");
  ASSERT_EQ(map.size(), 16384);
  EXPECT_EQ(map.left(4).toHex(), "ff0101ff");  // rebuilt as never received, then marked
}

// An operator moves the unit's folders away and back every 2 ms while the unit sends: the
// server goes on, and every acknowledged record is in one of the folders.
TEST(MovedFoldersE2E, FoldersMovedAwayAndBackInALoopLeaveTheServerRunning) {
  ServerProcess server;
  const int base = StartWithOneUnit(server);
  ASSERT_NE(base, 0) << server.Stderr().toStdString();
  LoadUnit unit(kUnit, 1, static_cast<quint16>(base));
  const QString data = server.Root() + "/Data/";
  QElapsedTimer made;
  made.start();
  while (unit.ackedPackets.size() < 2) {  // both folders made
    ASSERT_LT(made.elapsed(), ServerProcess::kEventMs);
    unit.Pump();
    QThread::msleep(20);
  }

  std::atomic<bool> stop{false};
  std::atomic<int> moves{0};
  std::thread mover([&] {
    int kept = 0;
    while (!stop) {
      for (const QString& name : {QString(kUnit), QString("Log_") + kUnit}) {
        const QByteArray here = QFile::encodeName(data + name);
        const QByteArray away = QFile::encodeName(data + name + "-away");
        if (::rename(here.constData(), away.constData()) != 0) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The server may have made the folder anew meanwhile: the moved one is then kept aside.
        if (::rename(away.constData(), here.constData()) != 0)
          ::rename(away.constData(), QFile::encodeName(data + name + "-kept" + QString::number(++kept)).constData());
        ++moves;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  QElapsedTimer clock;
  clock.start();
  // Three seconds at least, and on a busy machine until enough moves and packets have been made.
  const auto enough = [&] { return clock.elapsed() >= 3000 && moves > 200 && unit.ackedPackets.size() > 20; };
  while (!enough() && clock.elapsed() < ServerProcess::kEventMs && !server.WaitForExit(0)) {
    unit.Pump();
    unit.client.Socket().waitForReadyRead(2);
  }
  stop = true;
  mover.join();
  clock.restart();
  while (unit.inFlight && clock.elapsed() < ServerProcess::kEventMs) {  // the last packet, with the folders left alone
    unit.Pump();
    QThread::msleep(10);
  }

  EXPECT_FALSE(server.WaitForExit(0).has_value()) << server.Stderr().toStdString();
  EXPECT_FALSE(server.Stderr().contains("Error 6737")) << server.Stderr().toStdString();
  EXPECT_GT(moves, 200);
  EXPECT_GT(unit.ackedPackets.size(), 20);
  QByteArray everything;
  for (const QString& folder : QDir(data).entryList({QString(kUnit) + "*"}, QDir::Dirs))
    everything += FolderBytes(data + folder);
  QSet<QByteArray> stored;
  for (qsizetype at = 0; at + kRecordSize <= everything.size(); at += kRecordSize)
    stored.insert(everything.mid(at, kRecordSize));
  int missing = 0;
  for (const DPRecord& record : unit.acked) missing += stored.contains(record.Bytes()) ? 0 : 1;
  EXPECT_EQ(missing, 0) << "of " << unit.acked.size() << " acknowledged records";
  std::printf("folder moves: %d, packets acknowledged: %lld\n", moves.load(),
              static_cast<long long>(unit.ackedPackets.size()));
}

}  // namespace
