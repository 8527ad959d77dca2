#include "unit_sockets.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUdpSocket>

#include "server_process.h"

namespace {

// A unit that floods its port must not hold the program: timers and the other sockets get
// their turn between batches, and every datagram is still taken.
TEST(UnitSocketsTest, AFloodOnOnePortLetsTheEventLoopRunBetweenBatches) {
  const int base = ServerProcess::FreePortBase(1);
  ASSERT_NE(base, 0);
  constexpr int kDatagrams = 100;
  int handled = 0;
  int handledWhenTimerRan = -1;
  UnitSockets sockets(base, QHostAddress(QHostAddress::LocalHost),
                      [&](const std::vector<UnitArrival>& batch, const UnitSockets::SendAcks&) {
                        if (handled == 0) QTimer::singleShot(0, [&] { handledWhenTimerRan = handled; });
                        handled += static_cast<int>(batch.size());
                      });
  sockets.Open(1);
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
