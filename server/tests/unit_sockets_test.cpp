#include "unit_sockets.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUdpSocket>
#include <memory>

#include "port_range.h"
#include "run_error.h"
#include "server_process.h"

namespace {

// A unit that floods its port must not hold the program: timers and the other sockets get
// their turn between batches, and every datagram is still taken.
TEST(UnitSocketsTest, AFloodOnOnePortLetsTheEventLoopRunBetweenBatches) {
  constexpr int kDatagrams = 100;
  int handled = 0;
  int handledWhenTimerRan = -1;
  const auto handler = [&](const std::vector<UnitArrival>& batch, const UnitSockets::SendAcks&) {
    if (handled == 0) QTimer::singleShot(0, [&] { handledWhenTimerRan = handled; });
    handled += static_cast<int>(batch.size());
  };
  // A port found free may be taken by a test beside this one before it is bound: another is tried.
  std::unique_ptr<UnitSockets> sockets;
  const int base = PortRange::StartOnFreePorts(1, [&](int portBase) {
    sockets = std::make_unique<UnitSockets>(portBase, QHostAddress(QHostAddress::LocalHost), handler);
    try {
      sockets->Open(1);
      return PortRange::Start::Started;
    } catch (const RunError&) {
      return PortRange::Start::PortTaken;
    }
  });
  ASSERT_NE(base, 0);
  QUdpSocket unit;
  for (int i = 0; i < kDatagrams; ++i)
    ASSERT_EQ(unit.writeDatagram(QByteArray(20, 'x'), QHostAddress::LocalHost, static_cast<quint16>(base)), 20);
  QElapsedTimer clock;
  clock.start();
  while (handled < kDatagrams && clock.elapsed() < ServerProcess::kEventMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(handled, kDatagrams);
  EXPECT_GT(handledWhenTimerRan, 0);
  EXPECT_LT(handledWhenTimerRan, kDatagrams);
}

}  // namespace
