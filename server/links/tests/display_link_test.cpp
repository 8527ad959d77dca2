#include "display_link.h"

#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QTemporaryDir>

#include "data_frame.h"
#include "links_test_support.h"

using LinksTest::Packed;
using LinksTest::Points;
using LinksTest::Record;
using TestWait::Until;

namespace {

const QString kUnitA = "0A1B2C3D4E5F";
const QString kUnitB = "ABCDEF012345";
const QHostAddress kLoopback(QHostAddress::LocalHost);

struct Frame {
  QString unitId;
  QByteArray records;
};

// A display as the wire sees it: reset probe, display connection, request, frames.
class RawDisplay {
 public:
  explicit RawDisplay(const DisplayLink& link) : link_(link) {}

  void Probe() {
    QTcpSocket probe;
    probe.connectToHost(kLoopback, link_.ResetPort());
    ASSERT_TRUE(probe.waitForConnected(TestWait::kEventMs));
    probe.abort();
  }
  // A probe that stays open, as the server may take its time to handle it.
  void ProbeAndGoOn() {
    probe_.connectToHost(kLoopback, link_.ResetPort());
    ASSERT_TRUE(probe_.waitForConnected(TestWait::kEventMs));
  }
  bool Connect() {
    socket_.connectToHost(kLoopback, link_.DisplayPort());
    return socket_.waitForConnected(TestWait::kEventMs);
  }
  void Send(const QByteArray& bytes) {
    socket_.write(bytes);
    socket_.flush();
  }
  // Connects, asks, and gives the unit ID of the first frame of the answer ("" for none).
  QString FirstUnitOf(const QByteArray& request) {
    if (!Connect()) return QString();
    Send(request);
    const auto frame = Next();
    return frame ? frame->unitId : QString();
  }
  // The next complete frame, checked against its hash; nullopt when none comes in time.
  std::optional<Frame> Next(int timeoutMs = TestWait::kEventMs) {
    Until(
        [&] {
          pending_ += socket_.readAll();
          return pending_.size() >= 8 && pending_.size() >= 8 + ReadU32(pending_.constData() + 4);
        },
        timeoutMs);
    if (pending_.size() < 8) return std::nullopt;
    const qsizetype length = ReadU32(pending_.constData() + 4);
    if (pending_.size() < 8 + length) return std::nullopt;
    const QByteArray frame = pending_.left(8 + length);
    pending_.remove(0, 8 + length);
    EXPECT_TRUE(Hash::CheckFrame(frame, true, Hash::HashKeys{}));
    return Frame{QString::fromLatin1(frame.mid(8, 12)), frame.mid(20)};
  }
  bool ClosedByServer(int timeoutMs = TestWait::kEventMs) {
    return Until([&] { return socket_.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
  }
  QTcpSocket& Socket() { return socket_; }

 private:
  const DisplayLink& link_;
  QTcpSocket probe_;
  QTcpSocket socket_;
  QByteArray pending_;
};

class DisplayLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestWait::EnsureCoreApp();
    folder_ = dir_.path() + "/";
    LinksTest::WriteHourFile(folder_, kUnitA, "26121408-26121403_5",
                             Record(Packed(2026, 12, 14, 8, 10, 0), 1) + Record(Packed(2026, 12, 14, 8, 20, 0), 2));
    link_ = std::make_unique<DisplayLink>(folder_, Hash::HashKeys{}, log_);
    link_->Listen(kLoopback, 0, 0);
  }

  static QByteArray Request(const QString& ids) { return (ids + "~12/14/2026 8:00:00 AM~12/15/2026~~").toLatin1(); }

  QTemporaryDir dir_;
  QString folder_;
  LinksTest::RecordingLog log_;
  std::unique_ptr<DisplayLink> link_;
};

TEST_F(DisplayLinkTest, HistoryReplyThenLiveFrames) {
  RawDisplay display(*link_);
  display.Probe();
  ASSERT_TRUE(display.Connect());
  // In two pieces; 25 ID characters serve two units, the 25th is ignored.
  display.Send((kUnitA + kUnitB + "X~12/14/2026 8:00:00 AM").toLatin1());
  TestWait::Settle(50);
  display.Send("~12/15/2026~~");

  const auto a = display.Next();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->unitId, kUnitA);
  const auto points = Points(a->records);
  ASSERT_EQ(points.size(), 2);
  EXPECT_EQ(points[0].second, 2);  // newest first
  const auto b = display.Next();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->unitId, kUnitB);
  EXPECT_TRUE(b->records.isEmpty());  // a unit without records still gets its frame

  const QDateTime first(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
  const QDateTime last(QDate(2026, 12, 14), QTime(9, 1), Qt::UTC);
  EXPECT_TRUE(link_->Covers(kUnitB, first, last));
  EXPECT_FALSE(link_->Covers("0C3D4E5F" + kUnitB.left(4), first, last));  // not at a 12-character boundary
  EXPECT_FALSE(link_->Covers(kUnitA.toLower(), first, last));             // exact case
  EXPECT_FALSE(link_->Covers(kUnitA, first, QDateTime(QDate(2026, 12, 15), QTime(0, 0), Qt::UTC)));
  EXPECT_FALSE(link_->Covers(kUnitA, QDateTime(QDate(2026, 12, 14), QTime(7, 59, 59), Qt::UTC), last));

  const QByteArray live =
      DataFrame::Build(kUnitB.toLatin1(), Record(Packed(2026, 12, 14, 9, 1, 0), 7), Hash::HashKeys{});
  link_->SendFrame(live);
  const auto liveFrame = display.Next();
  ASSERT_TRUE(liveFrame);
  EXPECT_EQ(Points(liveFrame->records).value(0).second, 7);
  EXPECT_TRUE(log_.lines.isEmpty());
}

TEST_F(DisplayLinkTest, ResetDropsTheDisplayAndANewOneConnectsAtOnce) {
  RawDisplay first(*link_);
  first.Probe();
  ASSERT_EQ(first.FirstUnitOf(Request(kUnitA)), kUnitA);

  // The next display connects to the reset port and at once to the display port, without
  // waiting for the server to handle the reset: it must not be refused.
  RawDisplay second(*link_);
  second.ProbeAndGoOn();
  EXPECT_EQ(second.FirstUnitOf(Request(kUnitA)), kUnitA);
  EXPECT_TRUE(first.ClosedByServer());
}

TEST_F(DisplayLinkTest, OneDisplayAtATimeUntilTheNextReset) {
  RawDisplay first(*link_);
  ASSERT_EQ(first.FirstUnitOf(Request(kUnitA)), kUnitA);

  RawDisplay waiting(*link_);
  ASSERT_TRUE(waiting.Connect());  // taken into the backlog, not served
  waiting.Send(Request(kUnitA));
  EXPECT_FALSE(waiting.Next(300));

  // The served display closes its end: still nobody else until a reset.
  first.Socket().disconnectFromHost();
  EXPECT_FALSE(waiting.Next(300));
  EXPECT_FALSE(link_->DisplayConnected());

  first.Probe();
  const auto frame = waiting.Next();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->unitId, kUnitA);
}

TEST_F(DisplayLinkTest, AfterAResetTheNewestWaitingDisplayWins) {
  RawDisplay served(*link_);
  ASSERT_EQ(served.FirstUnitOf(Request(kUnitA)), kUnitA);

  // One display waits in the backlog; a newer one probes and connects before the server
  // handles either: the reset must let the newer one in, not refuse it.
  RawDisplay stale(*link_);
  ASSERT_TRUE(stale.Connect());
  RawDisplay newest(*link_);
  newest.ProbeAndGoOn();
  EXPECT_EQ(newest.FirstUnitOf(Request(kUnitB)), kUnitB);
  EXPECT_TRUE(served.ClosedByServer());
  EXPECT_TRUE(stale.ClosedByServer());
}

TEST_F(DisplayLinkTest, UnreadableRequestIsLoggedAndTheServerListensAgain) {
  RawDisplay bad(*link_);
  ASSERT_TRUE(bad.Connect());
  bad.Send(QByteArray("0A1B2C3D4E5F~31/12/2026~1/1/2027~~"));
  EXPECT_TRUE(bad.ClosedByServer());
  ASSERT_EQ(log_.lines.size(), 1);
  EXPECT_TRUE(log_.lines[0].startsWith("Error 476934/13 in frmMain.WS_Server_C.DataArrival:"))
      << log_.lines[0].toStdString();
  EXPECT_TRUE(log_.lines[0].contains("31/12/2026"));

  // An incomplete rest left by a display does not become the start of the next one's request.
  RawDisplay partial(*link_);
  ASSERT_TRUE(partial.Connect());
  partial.Send("ABCDEF~12/1");
  TestWait::Settle(50);
  partial.Probe();
  RawDisplay next(*link_);
  EXPECT_EQ(next.FirstUnitOf(Request(kUnitA)), kUnitA);
  EXPECT_EQ(log_.lines.size(), 1);
}

TEST_F(DisplayLinkTest, OversizedRequestIsLoggedAndDropped) {
  RawDisplay flood(*link_);
  ASSERT_TRUE(flood.Connect());
  flood.Send(QByteArray(RequestBuffer::kMaxBytes + 100, 'A'));
  EXPECT_TRUE(flood.ClosedByServer());
  ASSERT_EQ(log_.lines.size(), 1);
  EXPECT_TRUE(log_.lines[0].contains("longer than"));
}

TEST_F(DisplayLinkTest, TwoRequestsInOneSendAreAnsweredInOrderAndTheLastSetsLiveForwarding) {
  RawDisplay display(*link_);
  ASSERT_TRUE(display.Connect());
  display.Send(Request(kUnitA) + Request(kUnitB));
  EXPECT_EQ(display.Next()->unitId, kUnitA);
  EXPECT_EQ(display.Next()->unitId, kUnitB);
  const QDateTime t(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
  EXPECT_FALSE(link_->Covers(kUnitA, t, t));
  EXPECT_TRUE(link_->Covers(kUnitB, t, t));
}

TEST_F(DisplayLinkTest, SendToAVanishedDisplayNeitherCrashesNorLeavesTheServerDeaf) {
  RawDisplay gone(*link_);
  ASSERT_EQ(gone.FirstUnitOf(Request(kUnitA)), kUnitA);
  gone.Socket().abort();  // reset by peer
  const QDateTime t(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
  // Live frames until the server notices; it must neither crash nor stay deaf.
  Until([&] {
    if (link_->Covers(kUnitA, t, t))
      link_->SendFrame(DataFrame::Build(kUnitA.toLatin1(), QByteArray(14 * 1000, 'x'), {}));
    return !link_->DisplayConnected();
  });
  EXPECT_FALSE(link_->DisplayConnected());
  RawDisplay next(*link_);
  next.Probe();
  EXPECT_EQ(next.FirstUnitOf(Request(kUnitA)), kUnitA);
}

TEST_F(DisplayLinkTest, AskingForOneUnitThousandsOfTimesOverThirtyYearsIsAnsweredAtOnce) {
  // 20,000 IDs (240 KB) over every hour from 2001 to 2031: the reply must not cost IDs x hours.
  RawDisplay display(*link_);
  ASSERT_TRUE(display.Connect());
  QString ids;
  for (int i = 0; i < 20000; ++i) ids += kUnitA;
  display.Send((ids + "~1/1/2001~12/31/2031 11:00:00 PM~~").toLatin1());
  for (int i = 0; i < 20000; ++i) {
    const auto frame = display.Next();
    ASSERT_TRUE(frame) << i;
    ASSERT_EQ(Points(frame->records).size(), 2) << i;
  }
}

TEST_F(DisplayLinkTest, DisplayThatStopsReadingIsDroppedOnceItsLiveBacklogIsFull) {
  RawDisplay stalled(*link_);
  ASSERT_EQ(stalled.FirstUnitOf(Request(kUnitA)), kUnitA);
  // The display reads no more; live frames pile up behind what the socket holds.
  const QDateTime t(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
  const QByteArray live = DataFrame::Build(kUnitA.toLatin1(), QByteArray(14 * 10000, 'x'), {});
  qint64 sent = 0;
  while (link_->Covers(kUnitA, t, t) && sent < 4 * DisplayLink::kMaxLiveWaiting) {
    link_->SendFrame(live);
    sent += live.size();
  }
  EXPECT_FALSE(link_->DisplayConnected());
  ASSERT_EQ(log_.lines.size(), 1);
  EXPECT_TRUE(log_.lines[0].contains("has not read")) << log_.lines[0].toStdString();

  RawDisplay next(*link_);  // the port listens again
  EXPECT_EQ(next.FirstUnitOf(Request(kUnitA)), kUnitA);
}

}  // namespace
