// A drag over the timeline reloads through the server link: the data server's next request
// carries the dragged range, in UTC.
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include "data/module1_data.h"
#include "data/timeline/timeline_strip.h"
#include "display_fixture.h"
#include "hash_code.h"
#include "loopback_link_ends.h"
#include "settings_store.h"
#include "test_wait.h"

namespace {

const Hash::HashKeys kKeys;
// Puts the body's hash, made with the default-constructed keys, in front of the body itself.
QByteArray Reply(const QByteArray& body) { return Hash::HashCode(body, false, kKeys) + body; }

class DragRequestTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    // The ends open before the settings are written, because the relay port and port base below
    // are read from them.
    ASSERT_TRUE(ends_.Open());
    WriteSettings({{"Demo Mode", "False"},
                   {"Mobile Units", "X00A0C9000001Car~"},
                   {"Relay Host", "127.0.0.1"},
                   {"Relay Port", QString::number(ends_.RelayPort())},
                   {"PortBase", QString::number(ends_.PortBase())}});
  }

  // Answers a relay lookup, if one comes, with the data server above and returns the next
  // request that server gets.
  QByteArray NextRequest() {
    // Either arrival ends the wait, since a request may come straight to the data server with no
    // lookup before it.
    EXPECT_TRUE(TestWait::Until([this] { return relay_.hasPendingDatagrams() || data_.hasPendingConnections(); }));
    if (relay_.hasPendingDatagrams()) {
      const QNetworkDatagram lookup = relay_.receiveDatagram();
      relay_.writeDatagram(Reply("7F0000014A3B"), lookup.senderAddress(), quint16(lookup.senderPort()));
    }
    EXPECT_TRUE(TestWait::Until([this] { return data_.hasPendingConnections(); }));
    QTcpSocket* server = data_.nextPendingConnection();
    // After a timed-out wait there is no connection, so an empty request goes back instead of a
    // null socket being read.
    if (!server) return {};
    QByteArray request;
    // TCP may deliver the request in pieces, so they are joined until the closing "~~" has
    // arrived.
    EXPECT_TRUE(TestWait::Until([&] {
      request += server->readAll();
      return request.endsWith("~~");
    }));
    return request;
  }

  LoopbackLinkEnds ends_;
  // These refer into ends_, so ends_ must stay declared before them.
  QUdpSocket& relay_ = ends_.relay;
  QTcpServer& data_ = ends_.data;
};

TEST_F(DragRequestTest, TheNextRequestCarriesTheDraggedRangeInUtc) {
  formMain& form = StartMainForm();
  ASSERT_FALSE(form.Unloaded());
  form.show();
  form.resize(296, 700);
  form.Form_Resize();
  // Takes the request made at startup, so that the later call sees the one the drag causes.
  NextRequest();
  Module1::UtcBias = 300;  // five hours west of UTC
  form.SetPickerValue(0, QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC));
  form.SetPickerValue(1, QDateTime(QDate(2026, 12, 15), QTime(0, 0), Qt::UTC));
  const int W = form.picData[1]->WidthTw();
  ASSERT_TRUE(W > 0 && W % 4 == 0);
  // TimelineMouse adds 15 twips to X, hence the subtraction: the press lands on W / 4, which is
  // 06:00 of the 24-hour range, and the release on W / 2, which is 12:00.
  form.TimelineMouse(1, 1, 0, float(W / 4 - 15), 0);
  form.TimelineMouse(2, 1, 0, float(W / 2 - 15), 0);
  EXPECT_EQ(Module1::StartDate, QDateTime(QDate(2026, 12, 14), QTime(6, 0), Qt::UTC));
  // The 300 minutes of bias turn 06:00 into 11:00 AM and 12:00 into 5:00 PM.
  EXPECT_EQ(NextRequest(), "00A0C9000001~12/14/2026 11:00:00 AM~12/14/2026 5:00:00 PM~~");
}

}  // namespace
