// The server is killed (SIGKILL) several times while units report; afterwards every
// acknowledged record is on disk, every hour file is whole and sorted, every packet map whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include "load_unit.h"
#include "server_process.h"
#include "test_records.h"
#include "unit_packet.h"

namespace {

const QStringList kUnits{"0A0B0C0D0E01", "0A0B0C0D0E02", "0A0B0C0D0E03", "0A0B0C0D0E04"};

TEST(CrashE2E, KilledDuringLoadLosesNoAcknowledgedRecordAndLeavesWholeFiles) {
  ServerProcess server;
  QString list;
  for (const QString& id : kUnits) list += "X" + id + "~";
  int base = server.StartOnFreePorts(kUnits.size(), {{"Mobile Units", list}});
  ASSERT_NE(base, 0) << server.Stderr().toStdString();

  std::vector<std::unique_ptr<LoadUnit>> units;
  for (int k = 0; k < kUnits.size(); ++k)
    units.push_back(std::make_unique<LoadUnit>(kUnits[k], k + 1, static_cast<quint16>(base + k)));
  // Load for at least ms and until the units have had packets more packets acknowledged, so
  // that a kill falls amid the load however slow the machine is.
  const auto acknowledged = [&] {
    int n = 0;
    for (const auto& unit : units) n += unit->next;
    return n;
  };
  const auto load = [&](int ms, int packets) {
    const int until = acknowledged() + packets;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms || acknowledged() < until) {
      if (timer.elapsed() > ServerProcess::kEventMs) return false;
      for (auto& unit : units) unit->Pump();
      QThread::usleep(200);
    }
    return true;
  };

  // While the server is down a test running beside this one may take one of its ports: then
  // it starts on another range, and the units follow it (their data is filed by unit ID).
  const auto restart = [&] {
    const PortRange::Start outcome = server.StartOutcome(base, kUnits.size());
    if (outcome != PortRange::Start::PortTaken) return outcome == PortRange::Start::Started;
    base = server.StartOnFreePorts(kUnits.size(), {{"Mobile Units", list}});
    for (int k = 0; k < kUnits.size(); ++k) units[k]->client.SetServerPort(static_cast<quint16>(base + k));
    return base != 0;
  };

  for (int round = 0; round < 4; ++round) {
    if (round > 0) {
      ASSERT_TRUE(restart()) << server.Diagnosis(base, kUnits.size()).toStdString();
    }
    ASSERT_TRUE(load(150 + static_cast<int>(QRandomGenerator::global()->bounded(250)), 5))
        << "round " << round << ": " << acknowledged() << " packets acknowledged\n"
        << server.Diagnosis(base, kUnits.size()).toStdString();
    server.Kill9();
  }
  ASSERT_TRUE(restart()) << server.Diagnosis(base, kUnits.size()).toStdString();  // recovery runs before the ports open
  ASSERT_TRUE(load(100, 0)) << server.Diagnosis(base, kUnits.size()).toStdString();
  ASSERT_EQ(server.Terminate(), std::optional<int>(0)) << server.Stderr().toStdString();

  int ackedRecords = 0;
  for (const auto& unit : units) {
    const QString folder = server.Root() + "/Data/" + unit->id;
    QSet<QByteArray> stored;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
      ASSERT_FALSE(name.startsWith(".")) << name.toStdString();
      const QByteArray bytes = server.ReadFile("Data/" + unit->id + "/" + name);
      ASSERT_EQ(bytes.size() % kRecordSize, 0) << name.toStdString();
      for (qsizetype i = kRecordSize; i < bytes.size(); i += kRecordSize)
        ASSERT_LT(HourKey16(ReadU32(bytes.constData() + i - kRecordSize)), HourKey16(ReadU32(bytes.constData() + i)))
            << name.toStdString();
      for (qsizetype i = 0; i < bytes.size(); i += kRecordSize) stored.insert(bytes.mid(i, kRecordSize));
    }
    for (const DPRecord& record : unit->acked) {
      ASSERT_TRUE(stored.contains(record.Bytes()))
          << unit->id.toStdString() << " " << record.Time().UtcText().toStdString();
    }
    ackedRecords += unit->acked.size();
    const QByteArray map = server.ReadFile("Data/Log_" + unit->id + "/Log");
    ASSERT_EQ(map.size(), 16384);
    for (int n : unit->ackedPackets) ASSERT_EQ(map.at(n), static_cast<char>(n & 1)) << n;
  }
  EXPECT_GE(ackedRecords, 36 * 5 * 4);  // the load did run in every round
  std::printf("acknowledged records checked: %d\n", ackedRecords);
}

}  // namespace
