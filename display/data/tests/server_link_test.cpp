#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include "data/link/link_formats.h"
#include "data/module1_data.h"
#include "data/unit_menus.h"
#include "display_fixture.h"
#include "dp_record.h"
#include "loopback_link_ends.h"
#include "settings_store.h"
#include "test_wait.h"

namespace {

constexpr char kUnit[] = "00A0C9000001";
const Hash::HashKeys kKeys;

QByteArray Reply(const QByteArray& body) { return Hash::HashCode(body, false, kKeys) + body; }

TEST(LinkFormatsTest, RelayRepliesAsTheDisplayReadsThem) {
  using K = LinkFormats::RelayReply;
  struct Case {
    QByteArray datagram;
    bool promptOpen;
    K::Kind kind;
    const char* address;
  };
  QByteArray wrongHash = Reply("C0A801054A3B");
  wrongHash[0] = static_cast<char>(wrongHash[0] ^ 1);
  const Case cases[] = {
      {Reply(""), false, K::NoMatch, ""},
      {Reply(""), true, K::NoAddress, ""},
      {Reply("C0A801054A3B"), false, K::Address, "192.168.1.5"},
      {Reply("7F0000014A3BC0A801054A3B"), false, K::Address, "127.0.0.1"},
      {Reply("C0A801054A3B12"), false, K::WrongLength, ""},
      {QByteArray("abc"), false, K::WrongLength, ""},
      {wrongHash, false, K::HashMismatch, ""},
      {Reply("C0A8G1054A3B"), false, K::WrongLength, ""},
  };
  for (const Case& c : cases) {
    const K read = LinkFormats::ReadRelayReply(c.datagram, c.promptOpen, kKeys);
    EXPECT_EQ(read.kind, c.kind) << c.datagram.toStdString();
    EXPECT_EQ(read.address, QString::fromLatin1(c.address));
  }
}

TEST(LinkFormatsTest, RequestDatesAreUtcInTheServersForm) {
  const QDateTime three(QDate(2026, 12, 14), QTime(3, 0), Qt::UTC);
  const QDateTime midnight(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC);
  EXPECT_EQ(LinkFormats::RequestDate(three, 300), "12/14/2026 8:00:00 AM");
  EXPECT_EQ(LinkFormats::RequestDate(midnight, 0), "12/14/2026");
  EXPECT_EQ(LinkFormats::RequestDate(QDateTime(QDate(2026, 12, 14), QTime(13, 5, 9), Qt::UTC), -60),
            "12/14/2026 12:05:09 PM");
  EXPECT_EQ(LinkFormats::DisplayRequest({"AAAAAAAAAAAA", "BBBBBBBBBBBB"}, three, three.addDays(1), 300),
            "AAAAAAAAAAAABBBBBBBBBBBB~12/14/2026 8:00:00 AM~12/15/2026 8:00:00 AM~~");
}

// A relay and a data server on loopback: the probe and display ports are the two below the
// port base.
class ServerLinkTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    Module1::ResetData();
    ASSERT_TRUE(ends_.Open());
    Library::InitSettings(SettingsStore::Variant::Display);
    Library::SaveStartup("Relay Host", "127.0.0.1");
    Library::SaveStartup("Relay Port", QString::number(ends_.RelayPort()));
    Module1::PortBase = ends_.PortBase();
    saved_ = UnitMenus();
    UnitMenus().entries = [] { return std::vector<UnitMenuEntry>{{QStringLiteral("x%1Car").arg(kUnit), {}, true}}; };
    UnitMenus().setFitToUnitItems = [](const QStringList&) {};
    form_ = &MakeMainForm();
    form_->lblCaption = new CaptionLabel(form_);
    form_->RetryAnswerer = [this](const QString& code, const QString& message) {
      prompts_.append({code, message});
      return false;
    };
    form_->EnumerateMUs();
    QObject::connect(&probe_, &QTcpServer::newConnection, [this] { order_ += "probe "; });
    QObject::connect(&data_, &QTcpServer::newConnection, [this] { order_ += "data "; });
  }
  void TearDown() override {
    form_->CloseServerLink();
    UnitMenus() = saved_;
    DisplayFixture::TearDown();
    Module1::ResetData();
  }

  QNetworkDatagram Lookup() {
    EXPECT_TRUE(TestWait::Until([this] { return relay_.hasPendingDatagrams(); }));
    return relay_.receiveDatagram();
  }
  void Answer(const QNetworkDatagram& lookup, const QByteArray& reply) {
    relay_.writeDatagram(reply, lookup.senderAddress(), static_cast<quint16>(lookup.senderPort()));
  }

  LoopbackLinkEnds ends_;
  QUdpSocket& relay_ = ends_.relay;
  QTcpServer &probe_ = ends_.probe, &data_ = ends_.data;
  UnitMenuAccess saved_;
  formMain* form_ = nullptr;
  QList<QPair<QString, QString>> prompts_;
  QString order_;
};

TEST_F(ServerLinkTest, LooksUpProbesThenRequestsAndTakesFrames) {
  form_->CreateDatePickers();
  form_->SetPickerValue(0, QDateTime(QDate(2026, 12, 14), QTime(3, 0), Qt::UTC));
  form_->SetPickerValue(1, QDateTime(QDate(2026, 12, 15), QTime(3, 0), Qt::UTC));
  Module1::UtcBias = 300;
  form_->ConnectServerLink();
  const QNetworkDatagram lookup = Lookup();
  EXPECT_EQ(lookup.data(), Reply(QByteArray("D") + kUnit));

  // A stranger's datagram is dropped without a prompt.
  QUdpSocket stranger;
  stranger.writeDatagram(Reply(""), lookup.senderAddress(), static_cast<quint16>(lookup.senderPort()));
  TestWait::Settle(100);
  EXPECT_TRUE(prompts_.isEmpty());

  Answer(lookup, Reply("7F0000014A3B"));
  ASSERT_TRUE(TestWait::Until([this] { return data_.hasPendingConnections(); }));
  EXPECT_EQ(order_, "probe data ");
  EXPECT_EQ(form_->lblCaption->text(),
            QStringLiteral("IP Address of Home Server = 127.0.0.1, Port Number = %1").arg(probe_.serverPort()));
  QTcpSocket* server = data_.nextPendingConnection();
  QByteArray request;
  ASSERT_TRUE(TestWait::Until([&] {
    request += server->readAll();
    return request.endsWith("~~");
  }));
  EXPECT_EQ(request, QByteArray(kUnit) + "~12/14/2026 8:00:00 AM~12/15/2026 8:00:00 AM~~");

  QByteArray frame = QByteArray(kUnit) + DPRecord{PackedTime{26, 12, 14, 8, 0, 0}.Pack(), 1, 2, 3}.Bytes();
  server->write(Hash::Frame(frame, true, kKeys));
  ASSERT_TRUE(TestWait::Until([] { return Module1::DPs[1].UBound() == 1; }));
  EXPECT_EQ(form_->lblCaption->text(), "wandorel: 1 Data Points");

  // The server dropping the connection is no error.
  server->abort();
  TestWait::Settle(100);
  EXPECT_TRUE(prompts_.isEmpty());
}

TEST_F(ServerLinkTest, FailuresBecomePrompts) {
  // Nobody listens on the probe port.
  probe_.close();
  form_->ConnectServerLink();
  Answer(Lookup(), Reply("7F0000014A3B"));
  ASSERT_TRUE(TestWait::Until([this] { return !prompts_.isEmpty(); }));
  EXPECT_EQ(prompts_[0].first, "855712/10061");
  EXPECT_TRUE(prompts_[0].second.startsWith("\r\nThe Wandorel Base Server is rejecting your messages.\r\n"));
  EXPECT_TRUE(prompts_[0].second.endsWith(
      "\r\n\r\nCheck the FAQs at \"http://127.0.0.1:18780/FAQs.html\" for more information."));

  // A relay that does not answer.
  prompts_.clear();
  Module1::LookupTimeoutMs = 100;
  form_->ConnectServerLink();
  Lookup();
  ASSERT_TRUE(TestWait::Until([this] { return !prompts_.isEmpty(); }));
  EXPECT_EQ(prompts_[0].first, "843898/10060");
}

TEST_F(ServerLinkTest, RelayPromptsComeOnceUntilRetried) {
  form_->ConnectServerLink();
  Answer(Lookup(), Reply(""));
  ASSERT_TRUE(TestWait::Until([this] { return !prompts_.isEmpty(); }));
  EXPECT_EQ(prompts_[0].first, "634298");
  EXPECT_TRUE(prompts_[0].second.startsWith("Wandorel server had no match for your base request.\r\n"));

  // "Stop Retrying" keeps the flag: a reload's empty reply is now a reply without an address.
  form_->ConnectServerLink();
  const QNetworkDatagram lookup = Lookup();
  Answer(lookup, Reply("7F0000014A3B12345678"));
  Answer(lookup, Reply(""));
  ASSERT_TRUE(TestWait::Until([this] { return !messages_->shown.isEmpty(); }));
  EXPECT_EQ(prompts_.size(), 1);
  EXPECT_TRUE(messages_->shown[0].text.startsWith("Error 501332: "));

  // A header that does not match only changes the caption.
  QByteArray wrong = Reply("7F0000014A3B");
  wrong[0] = static_cast<char>(wrong[0] ^ 1);
  form_->ConnectServerLink();
  Answer(Lookup(), wrong);
  ASSERT_TRUE(TestWait::Until([this] { return form_->lblCaption->text().startsWith("Error: HashCode mismatch"); }));
  EXPECT_FALSE(probe_.hasPendingConnections());
}

TEST_F(ServerLinkTest, AWrongLengthNamesItsSize) {
  form_->RetryAnswerer = [this](const QString& code, const QString& message) {
    prompts_.append({code, message});
    return prompts_.size() == 1;  // retry once
  };
  form_->ConnectServerLink();
  Answer(Lookup(), Reply("C0A801054A3B12"));
  ASSERT_TRUE(TestWait::Until([this] { return !prompts_.isEmpty(); }));
  EXPECT_EQ(prompts_[0].first, "166308");
  EXPECT_TRUE(prompts_[0].second.startsWith("Wrong string length; should be 18, not 20\r\n"));
  // "Retry" restarts the link: a new lookup comes.
  EXPECT_EQ(Lookup().data(), Reply(QByteArray("D") + kUnit));
}

}  // namespace
