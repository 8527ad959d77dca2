// The real program's hour files while an operator works on them: resends into a file out of time
// order, and files renamed or replaced while the server is paused (SIGSTOP) at random moments of
// its work under load.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

#include "load_unit.h"
#include "server_process.h"
#include "test_records.h"

namespace {

constexpr char kUnit[] = "0A0B0C0D0E0F";

QByteArray Records(const QList<int>& seconds) {
  QByteArray bytes;
  for (int s : seconds) bytes += RecordAt(s).Bytes();
  return bytes;
}

// Runs the server with units 0A0B0C0D0E01.. (or kUnit alone); its port base, or 0.
int StartWith(ServerProcess& server, const QStringList& units) {
  QString list;
  for (const QString& id : units) list += "X" + id + "Van~";
  return server.StartOnFreePorts(static_cast<int>(units.size()), {{"Mobile Units", list}});
}

// A file left out of order (by an older server's scan, or by hand) gets the seconds sent again
// once each, and is written back in order.
TEST(HourFilesE2E, SecondsSentAgainIntoAFileOutOfOrderAreStoredOnce) {
  ServerProcess server;
  const int base = StartWith(server, {kUnit});
  ASSERT_NE(base, 0) << server.Stderr().toStdString();
  const QString hourFile = QString("Data/") + kUnit + "/24031015-24031010_5";
  {
    QDir().mkpath(server.Root() + "/Data/" + kUnit);
    QFile f(server.Root() + "/" + hourFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Records({10, 5, 40, 50}));
  }
  UnitClient unit(static_cast<quint16>(base));
  const Hash::HashKeys keys;
  int packetNo = 0;
  const auto send = [&](const QList<int>& seconds) {
    QList<DPRecord> records;
    for (int s : seconds) records << RecordAt(s);
    unit.Send(BuildUnitPacket({kUnit, false, packetNo++, 1, records}, keys));
    return ParseAckReply(unit.Receive(30000), keys).has_value();
  };
  ASSERT_TRUE(send({5, 10, 40, 50, 60}));
  EXPECT_EQ(server.ReadFile(hourFile).toHex(), Records({5, 10, 40, 50, 60}).toHex());

  // Two of the last records swapped by hand (a clock tick after the server's write, so the file's
  // time tells), then the same seconds sent again.
  QList<int> all{5, 10, 40, 50, 60};
  QList<int> more;
  for (int s = 61; s <= 108; ++s) more << s;
  ASSERT_TRUE(send(more.mid(0, 36)));
  ASSERT_TRUE(send(more.mid(36)));
  all += more;
  QThread::msleep(30);
  QByteArray swapped = Records(all);
  const qsizetype a = 49 * kRecordSize, b = 51 * kRecordSize;
  const QByteArray recordA = swapped.mid(a, kRecordSize);
  swapped.replace(a, kRecordSize, swapped.mid(b, kRecordSize));
  swapped.replace(b, kRecordSize, recordA);
  {
    QFile f(server.Root() + "/" + hourFile);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(swapped);
  }
  ASSERT_TRUE(send({all[49], all[50], all[51]}));
  EXPECT_EQ(server.ReadFile(hourFile).toHex(), Records(all).toHex());
  EXPECT_EQ(server.LogLines().filter("was out of time order: written again in order").size(), 2);
  EXPECT_EQ(QDir(server.Root() + "/Data/" + kUnit).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

enum class Operator { kRename, kReplace };

// 16 units load the server; again and again it is paused at a random moment, one unit's newest
// hour file is renamed to the other bias suffix or replaced by a copy (every third copy with a
// record of the operator's own added), and it goes on. Afterwards each hour has one file, in
// order with one record per second, and every acknowledged record is in it (or, for a second the
// operator filled first, the operator's record).
void PausedAtRandom(Operator what) {
  QStringList ids;
  for (int k = 1; k <= 16; ++k) ids << QString("0A0B0C0D0E%1").arg(k, 2, 16, QLatin1Char('0')).toUpper();
  ServerProcess server;
  const int base = StartWith(server, ids);
  ASSERT_NE(base, 0) << server.Stderr().toStdString();
  const pid_t pid = static_cast<pid_t>(server.Pid());
  std::vector<std::unique_ptr<LoadUnit>> units;
  for (int k = 0; k < ids.size(); ++k)
    units.push_back(std::make_unique<LoadUnit>(ids[k], k + 1, static_cast<quint16>(base + k)));
  const QString data = server.Root() + "/Data/";
  const auto pump = [&](int ms) {
    QElapsedTimer clock;
    clock.start();
    do {
      for (auto& unit : units) unit->Pump();
      QThread::usleep(200);
    } while (clock.elapsed() < ms);
  };
  const auto stopped = [pid] {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "T";
  };

  QRandomGenerator random(20261218);
  QSet<QByteArray> operatorRecords;
  int done = 0;
  QElapsedTimer clock;
  clock.start();
  pump(200);
  while (done < 150 && clock.elapsed() < 60000) {
    pump(static_cast<int>(random.bounded(12)));
    const QString folder = data + ids[static_cast<int>(random.bounded(static_cast<int>(ids.size())))] + "/";
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    QElapsedTimer wait;
    wait.start();
    while (!stopped() && wait.elapsed() < 30000) QThread::usleep(100);
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    if (!names.isEmpty()) {
      const QString name = names.last();
      if (what == Operator::kRename) {
        const QString suffix = name.mid(name.lastIndexOf('_') + 1);
        const QString renamed = name.left(name.lastIndexOf('_') + 1) + (suffix == "5" ? "7" : "5");
        if (::rename(QFile::encodeName(folder + name).constData(), QFile::encodeName(folder + renamed).constData()) ==
            0)
          ++done;
      } else {
        QFile file(folder + name);
        QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        bytes.truncate(bytes.size() - bytes.size() % kRecordSize);
        if (done % 3 == 2 && !bytes.isEmpty()) {  // a record of the operator's own, one second after one there
          DPRecord own =
              DPRecord::Read(bytes, static_cast<int>(random.bounded(bytes.size() / kRecordSize)) * kRecordSize);
          PackedTime t = own.Time();
          own.lat = 999999;
          if (t.second < 59) {
            ++t.second;
            own.time = t.Pack();
            qsizetype at = 0;
            while (at < bytes.size() && HourKey16(ReadU32(bytes.constData() + at)) < HourKey16(own.time))
              at += kRecordSize;
            if (at == bytes.size() || HourKey16(ReadU32(bytes.constData() + at)) != HourKey16(own.time)) {
              bytes.insert(at, own.Bytes());
              operatorRecords.insert(own.Bytes());
            }
          }
        }
        QFile copy(folder + "copy");
        if (copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size()) {
          copy.close();
          if (::rename(QFile::encodeName(folder + "copy").constData(), QFile::encodeName(folder + name).constData()) ==
              0)
            ++done;
        }
      }
    }
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
  }
  for (int i = 0; i < 100 && std::any_of(units.begin(), units.end(), [](auto& u) { return u->inFlight; }); ++i)
    pump(20);  // the packets in flight, with the files left alone
  EXPECT_EQ(server.Terminate(30000), std::optional<int>(0)) << server.Stderr().toStdString();
  EXPECT_FALSE(server.Stderr().contains("Error 6737")) << server.Stderr().toStdString();

  int acked = 0, hours = 0;
  for (const auto& unit : units) {
    const QString folder = data + unit->id + "/";
    QHash<QString, QString> hourFiles;     // UTC hour -> its file
    QHash<QByteArray, QByteArray> stored;  // a record's time -> the record on file
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
      ASSERT_FALSE(hourFiles.contains(name.left(9)))
          << "two files for one hour: " << hourFiles[name.left(9)].toStdString() << " and " << name.toStdString();
      hourFiles.insert(name.left(9), name);
      QFile f(folder + name);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const QByteArray bytes = f.readAll();
      ASSERT_EQ(bytes.size() % kRecordSize, 0) << name.toStdString();
      for (qsizetype i = 0; i < bytes.size(); i += kRecordSize) {
        if (i > 0) {
          ASSERT_LT(HourKey16(ReadU32(bytes.constData() + i - kRecordSize)), HourKey16(ReadU32(bytes.constData() + i)))
              << name.toStdString();
        }
        stored.insert(bytes.mid(i, 4), bytes.mid(i, kRecordSize));
      }
    }
    hours += hourFiles.size();
    for (const DPRecord& record : unit->acked) {
      const QByteArray bytes = record.Bytes();
      const QByteArray onFile = stored.value(bytes.left(4));
      ASSERT_TRUE(onFile == bytes || operatorRecords.contains(onFile))
          << unit->id.toStdString() << " " << record.Time().UtcText().toStdString()
          << " on file: " << onFile.toHex().toStdString()
          << "\nfiles: " << QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(" ").toStdString()
          << "\nlog:\n"
          << server.LogLines()
                 .filter(QRegularExpression("Hour file|System Error|" + unit->id))
                 .join("\n")
                 .toStdString();
    }
    acked += unit->acked.size();
  }
  EXPECT_EQ(done, 150);
  EXPECT_GT(acked, 16 * 36 * 3);  // the load ran throughout
  std::printf("%s: %d, acknowledged records: %d, hour files: %d\n",
              what == Operator::kRename ? "renames" : "replacements", done, acked, hours);
}

TEST(HourFilesE2E, HourFilesRenamedWhileTheServerIsPausedAtRandomKeepOneFilePerHour) {
  PausedAtRandom(Operator::kRename);
}

TEST(HourFilesE2E, HourFilesReplacedWhileTheServerIsPausedAtRandomLoseNoAcknowledgedRecord) {
  PausedAtRandom(Operator::kReplace);
}

}  // namespace
