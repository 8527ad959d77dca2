// The real program under a low limit of open files, with more units than data files it can
// keep open.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "fleet.h"
#include "server_process.h"

namespace {

constexpr int kRounds = 4;  // each in another hour: four hour files and a packet map per unit

QList<DPRecord> RecordsOf(int round, int unit) {
  return {MakeRecord(2024, 3, 10, 10 + round, unit / 60 % 60, unit % 60), MakeRecord(2024, 3, 10, 10 + round, 59, 59)};
}

struct LimitCase {
  int files;
  int units;
};

class DescriptorLimit : public ::testing::TestWithParam<LimitCase> {};

// Every packet is acknowledged and filed, and the server goes on, whatever the limit leaves
// for its data files once the unit sockets are bound.
TEST_P(DescriptorLimit, MoreUnitsThanHeldFilesAreAllServed) {
  const LimitCase c = GetParam();
  ServerProcess server;
  server.SetFileLimit(c.files);
  // Hundreds of ports found free can be taken by a test running beside this one before the
  // server binds them: then another range is tried.
  std::unique_ptr<Fleet> ports;
  const int base = PortRange::StartOnFreePorts(c.units, [&](int portBase) {
    ports = std::make_unique<Fleet>(portBase, c.units);
    server.WriteSettings({{"PortBase", QString::number(portBase)}, {"Mobile Units", ports->UnitList()}});
    return server.StartOutcome(portBase, c.units);
  });
  ASSERT_NE(base, 0) << server.Stderr().toStdString();
  Fleet& fleet = *ports;

  for (int round = 0; round < kRounds; ++round) {
    ASSERT_EQ(fleet.Round(round, [round](int unit) { return RecordsOf(round, unit); }), c.units)
        << "round " << round << "\n"
        << server.Stderr().toStdString();
  }
  EXPECT_FALSE(server.WaitForExit(0).has_value()) << server.Stderr().toStdString();

  for (int unit = 0; unit < c.units; ++unit) {
    const QString id = fleet.ids[unit];
    const QStringList hours = QDir(server.Root() + "/Data/" + id).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(hours.size(), kRounds) << id.toStdString();
    for (int round = 0; round < kRounds; ++round) {
      QByteArray expected;
      for (const DPRecord& r : RecordsOf(round, unit)) expected += r.Bytes();
      EXPECT_EQ(server.ReadFile("Data/" + id + "/" + hours[round]), expected) << id.toStdString();
    }
    const QByteArray map = server.ReadFile("Data/Log_" + id + "/Log");
    ASSERT_EQ(map.size(), 16384) << id.toStdString();
    EXPECT_EQ(map.left(kRounds + 1), QByteArray(kRounds, '\0') + '\xFF') << id.toStdString();
  }
  for (const QString& line : server.LogLines()) EXPECT_FALSE(line.contains("Error")) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(LowLimits, DescriptorLimit,
                         ::testing::Values(LimitCase{64, 40}, LimitCase{256, 200}, LimitCase{1024, 700}),
                         [](const auto& info) {
                           return QString("Files%1Units%2").arg(info.param.files).arg(info.param.units).toStdString();
                         });

// A limit that cannot hold the unit sockets stops the start-up with a message that says so.
TEST(DescriptorLimitStartUp, ALimitBelowTheSocketsIsRefusedClearly) {
  ServerProcess server;
  server.SetFileLimit(64);
  // A port that a test beside this one takes first ends the start with "Address in use": then
  // it is tried on another range, until the limit is what stops it.
  const int started = server.StartOnFreePorts(100, {{"Mobile Units", Fleet(0, 100).UnitList()}});
  EXPECT_EQ(started, 0);
  EXPECT_TRUE(server.WaitForExit(ServerProcess::kEventMs).has_value());
  EXPECT_TRUE(server.Stderr().contains("Error 822490/75 in frmMain.Form_Load:")) << server.Stderr().toStdString();
  EXPECT_TRUE(
      server.Stderr().contains("Too many open files: the limit of 64 open files cannot hold the 100 unit sockets"))
      << server.Stderr().toStdString();
}

}  // namespace
