#include <sys/socket.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkDatagram>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include "data/intake/intake_state.h"
#include "data/link/link_formats.h"
#include "data/link/link_notice.h"
#include "data/link/server_link_state.h"
#include "data/module1_data.h"
#include "data/retry/form_retry_after_error.h"
#include "data/retry/retry_prompt.h"
#include "data/unit_menus.h"
#include "display_fixture.h"
#include "dp_record.h"
#include "loopback_link_ends.h"
#include "server_process.h"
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
    RetryWindow().Unload();
    UnitMenus() = saved_;
    DisplayFixture::TearDown();
    Module1::ResetData();
  }

  // Every lookup from now on is answered with this machine's address.
  void AnswerEveryLookup() {
    QObject::connect(&relay_, &QUdpSocket::readyRead, [this] {
      while (relay_.hasPendingDatagrams()) Answer(relay_.receiveDatagram(), Reply("7F0000014A3B"));
    });
  }
  // The next data connection, once its request is in.
  QTcpSocket* AcceptRequest(QByteArray* request = nullptr) {
    if (!TestWait::Until([this] { return data_.hasPendingConnections(); })) return nullptr;
    QTcpSocket* server = data_.nextPendingConnection();
    QByteArray text;
    if (!TestWait::Until([&] { return (text += server->readAll()).endsWith("~~"); })) return nullptr;
    if (request) *request = text;
    return server;
  }
  void UseUnits(const QStringList& tags) {
    UnitMenus().entries = [tags] {
      std::vector<UnitMenuEntry> entries;
      for (const QString& tag : tags) entries.push_back({tag, tag.mid(1, 12) + " - " + tag.mid(13), true});
      return entries;
    };
    form_->EnumerateMUs();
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

  // The server dropping the connection after its whole reply is told, not retried.
  server->abort();
  ASSERT_TRUE(TestWait::Until([this] { return LinkNotice::Shown(*form_); }));
  EXPECT_TRUE(prompts_.isEmpty()) << prompts_.value(0).first.toStdString();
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

QByteArray FrameOf(const char* unit, int hour) {
  return Hash::Frame(QByteArray(unit) + DPRecord{PackedTime{26, 12, 14, hour, 0, 0}.Pack(), 1, 2, 3}.Bytes(), true,
                     kKeys);
}

// The reply is timed while it is outstanding: no byte yet, a frame begun and not ended, a
// history reply that owes frames; a byte restarts the time.
TEST_F(ServerLinkTest, AReplyOrFrameThatStallsIsAFailure) {
  constexpr char kSecond[] = "00A0C9000002";
  UseUnits({QStringLiteral("X%1Car").arg(kUnit), QStringLiteral("X%1Van").arg(kSecond)});
  AnswerEveryLookup();
  const QByteArray first = FrameOf(kUnit, 8), second = FrameOf(kSecond, 8), live = FrameOf(kUnit, 9);
  struct Case {
    const char* name;
    QByteArray sent;
    bool stalls;
  };
  const Case cases[] = {
      {"no byte", {}, true},
      {"a frame but its last 5 bytes", first.first(first.size() - 5), true},
      {"half a header", first.first(4), true},
      {"one of two units' frames", first, true},
      {"the whole reply", first + second, false},
      {"the whole reply, then a live frame but its last byte", first + second + live.first(live.size() - 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Short where the watch must end the wait, long where a busy machine must not end it.
    Module1::ReplyTimeoutMs = c.stalls ? 300 : TestWait::kEventMs;
    prompts_.clear();
    form_->ConnectServerLink();
    QTcpSocket* server = AcceptRequest();
    ASSERT_TRUE(server);
    server->write(c.sent);
    // A batch's end looks at the socket too; finding nothing there keeps the reply timed.
    form_->WS_Client_C_DataArrival();
    if (c.stalls) {
      ASSERT_TRUE(TestWait::Until([this] { return !prompts_.isEmpty(); }));
      EXPECT_EQ(prompts_[0].first, "855713/10060");
    } else {
      // The whole reply ends the watch: live data may pause as long as it likes.
      ASSERT_TRUE(TestWait::Until([this] { return !form_->Link->dataTimer->isActive(); }));
      EXPECT_TRUE(prompts_.isEmpty()) << prompts_.value(0).first.toStdString();
    }
  }

  // A frame that trickles in is no stall: every read starts the watch anew (its time left grows
  // back), and the whole reply ends it. The watch is long here, so a busy machine's pauses
  // between the pieces cannot end it; its time left shows each restart.
  Module1::ReplyTimeoutMs = TestWait::kEventMs;
  prompts_.clear();
  form_->ConnectServerLink();
  QTcpSocket* server = AcceptRequest();
  ASSERT_TRUE(server);
  QTimer* watch = form_->Link->dataTimer;
  // Its time left to the millisecond: the type takes effect at the next start, and a coarse
  // watch's time left can read seconds long, above what any restart gives.
  watch->setTimerType(Qt::PreciseTimer);
  ASSERT_TRUE(watch->isActive());
  watch->start();
  const QByteArray reply = first + second;
  for (qsizetype k = 0; k < reply.size(); k += 8) {
    SCOPED_TRACE(k);
    TestWait::Settle(300);
    const int left = watch->remainingTime();
    ASSERT_GT(left, 0);
    server->write(reply.mid(k, 8));
    const bool last = k + 8 >= reply.size();
    ASSERT_TRUE(TestWait::Until([&] { return last ? !watch->isActive() : watch->remainingTime() > left; }));
  }
  EXPECT_EQ(Module1::DPs[2].UBound(), 1);
  EXPECT_TRUE(prompts_.isEmpty()) << prompts_.value(0).first.toStdString();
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

TEST_F(ServerLinkTest, IdsThatAreNotTwelveHexDigitsStayOutOfTheRequests) {
  const QString bytesFF(12, QChar(0xFF));
  const QStringList tags = {"X",
                            "Xshort",
                            "X" + bytesFF,
                            "X0000000000A1ok",
                            "X00000000000Gbad digit",
                            "X00a0c9000002lower case",
                            "X 0000000000A3blank"};
  UseUnits(tags);
  EXPECT_EQ(Module1::MUCount, tags.size()) << "every enabled entry keeps its slot";
  form_->ConnectServerLink();
  const QNetworkDatagram lookup = Lookup();
  EXPECT_EQ(lookup.data(), Reply("D0000000000A100a0c9000002"));
  Answer(lookup, Reply("7F0000014A3B"));
  QByteArray request;
  ASSERT_TRUE(AcceptRequest(&request));
  EXPECT_TRUE(request.startsWith("0000000000A100a0c9000002~")) << request.constData();

  // Said once, naming every entry left out; a reload with the same list says nothing again.
  const auto leftOutMessages = [this] { return MessageTexts().filter(QStringLiteral("left out of the requests")); };
  ASSERT_TRUE(TestWait::Until([&] { return !leftOutMessages().isEmpty(); }));
  EXPECT_EQ(leftOutMessages()[0],
            "These mobile units are left out of the requests: their IDs are not 12 hex digits.\r\n"
            "\"X\"\r\n\"Xshort\"\r\n\"X" +
                bytesFF + "\"\r\n\"X00000000000Gbad digit\"\r\n\"X 0000000000A3blank\"");
  form_->EnumerateMUs();
  TestWait::Settle(100);
  EXPECT_EQ(leftOutMessages().size(), 1);
}

// A message box that stays open, as a user would leave it, while the test does its part.
class HeldMessageSink : public MessageSink {
 public:
  MsgAnswer Show(const MessageRequest& request) override {
    shown.append(request);
    if (whileOpen) whileOpen();
    return MsgAnswer::Ok;
  }
  QList<MessageRequest> shown;
  std::function<void()> whileOpen;
};

TEST_F(ServerLinkTest, AFloodWhileAFrameErrorIsShownWaitsInBoundedBuffersAndIsMergedAfter) {
  auto held = std::make_shared<HeldMessageSink>();
  SetMessageSink(held);
  int merged = 0;
  form_->IntakeActions = {[](int) {}, [](double, double) {}, [] {}, [&](int, const DataPointArray&) { ++merged; }};
  AnswerEveryLookup();
  form_->ConnectServerLink();
  QTcpSocket* server = AcceptRequest();
  ASSERT_TRUE(server);

  // Good frames of 500 records each; the same times every time, so merging stays cheap.
  QByteArray body = kUnit;
  for (int r = 0; r < 500; ++r) body += DPRecord{PackedTime{26, 12, 14, 8, r / 60, r % 60}.Pack(), 1, 2, 3}.Bytes();
  const QByteArray good = Hash::Frame(body, true, kKeys);
  QByteArray bad = Hash::Frame(QByteArray(kUnit) + QByteArray(15, 'x'), true, kKeys);
  ASSERT_EQ(bad.size(), 8 + 27);

  int flooded = 0;
  qint64 floodedBytes = 0, buffered = 0;
  bool heldBack = false;
  held->whileOpen = [&] {
    // Fill the fake's write buffer until the kernel takes no more of it for half a second.
    int stillRounds = 0;
    while (floodedBytes < (256 << 20) && stillRounds < 10) {
      while (server->bytesToWrite() < (1 << 20)) {
        server->write(good);
        ++flooded;
        floodedBytes += good.size();
      }
      const qint64 before = server->bytesToWrite();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(50);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      stillRounds = server->bytesToWrite() == before ? stillRounds + 1 : 0;
    }
    heldBack = stillRounds >= 10;
    buffered = form_->Intake->buffer.size() + form_->Intake->pending.size() + form_->WS_Client_C->bytesAvailable();
  };
  server->write(bad);
  ASSERT_TRUE(TestWait::Until([&] { return !held->shown.isEmpty(); }));
  EXPECT_EQ(held->shown[0].text, "Error: Packet size of 27 is not a multiple of 14");
  EXPECT_TRUE(heldBack) << floodedBytes << " bytes flooded";
  EXPECT_LE(buffered, 8 << 20) << "of " << floodedBytes << " bytes flooded";

  // Once the box is closed, every frame that came after the bad one is merged.
  EXPECT_TRUE(TestWait::Until([&] { return merged == flooded; })) << merged << " of " << flooded;
  EXPECT_EQ(held->shown.size(), 1);
  EXPECT_EQ(Module1::DPs[1].UBound(), 500);
}

TEST_F(ServerLinkTest, AllOfTheLargestUnitListIsLookedUpAndRequested) {
  const QString relayBin = qEnvironmentVariable("WANDOREL_BIN_DIR", QCoreApplication::applicationDirPath()) +
                           QStringLiteral("/wandorel_relay");
  if (!QFileInfo(relayBin).isExecutable()) GTEST_SKIP() << "wandorel_relay not built";
  const quint16 relayPort = LocalPorts::FreeUdpPort();
  QProcess relay;
  relay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  relay.start(relayBin, {"--listen", "127.0.0.1:" + QString::number(relayPort)});
  ASSERT_TRUE(relay.waitForStarted(TestWait::kEventMs));
  Library::SaveStartup("Relay Port", QString::number(relayPort));

  QStringList tags, ids;
  for (int k = 1; k <= 9999; ++k) {
    ids << QStringLiteral("%1").arg(0xB00000 + k, 12, 16, QLatin1Char('0')).toUpper();
    tags << "X" + ids.last() + "Car";
  }
  UseUnits(tags);
  // The fake server has told the relay of one unit, which only the last datagram names.
  QUdpSocket status;
  status.bind(QHostAddress::LocalHost, 0);
  const QByteArray text = "S0100" + ids.last().toLatin1() + "4A3B1";
  const auto relayKnows = [&] {
    status.writeDatagram(Hash::Frame(text, false, kKeys), QHostAddress::LocalHost, relayPort);
    QUdpSocket ask;
    ask.bind(QHostAddress::LocalHost, 0);
    ask.writeDatagram(LinkFormats::RelayLookup("D" + ids.last(), kKeys), QHostAddress::LocalHost, relayPort);
    return TestWait::Until([&] { return ask.hasPendingDatagrams(); }, 500) && ask.receiveDatagram().data().size() > 6;
  };
  ASSERT_TRUE(TestWait::Until(relayKnows));

  form_->ConnectServerLink();
  QByteArray request;
  ASSERT_TRUE(AcceptRequest(&request)) << prompts_.size();
  EXPECT_TRUE(request.startsWith(ids.join(QString()).toLatin1() + "~"));
  EXPECT_TRUE(prompts_.isEmpty()) << prompts_.value(0).first.toStdString();

  // A datagram the network cannot carry is one failure, reported once.
  form_->SendServerLink(QByteArray(LinkFormats::kMaxDatagram + 1, 'D'));
  ASSERT_TRUE(TestWait::Until([this] { return !prompts_.isEmpty(); }));
  TestWait::Settle(200);
  ASSERT_EQ(prompts_.size(), 1);
  EXPECT_TRUE(prompts_[0].first.startsWith("90722/"));
  relay.terminate();
  relay.waitForFinished(3000);
}

// Closes the far end of a data connection as a server does: with a FIN, or with a reset.
void CloseFromServer(QTcpSocket* server, bool reset) {
  if (reset) {
    const linger now{1, 0};
    setsockopt(static_cast<int>(server->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    server->abort();
  } else {
    server->disconnectFromHost();
  }
}

// The server ends the data connection after its whole reply, as it does when another display
// connects: a notice in the window, no prompt, no lookup and no probe until the user reloads.
TEST_F(ServerLinkTest, AConnectionClosedAfterItsReplyWaitsForAReload) {
  int probes = 0;
  QObject::connect(&probe_, &QTcpServer::newConnection, [&] { ++probes; });
  AnswerEveryLookup();
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    form_->ConnectServerLink();
    QTcpSocket* server = AcceptRequest();
    ASSERT_TRUE(server);
    EXPECT_FALSE(LinkNotice::Shown(*form_));
    server->write(FrameOf(kUnit, reset ? 9 : 8));
    ASSERT_TRUE(server->waitForBytesWritten(TestWait::kEventMs));
    ASSERT_TRUE(TestWait::Until([&] { return Module1::DPs[1].UBound() == (reset ? 2 : 1); }));
    const int probesBefore = probes;
    CloseFromServer(server, reset);

    ASSERT_TRUE(TestWait::Until([this] { return LinkNotice::Shown(*form_); }));
    TestWait::Settle(1500);
    EXPECT_TRUE(prompts_.isEmpty()) << prompts_.value(0).first.toStdString();
    EXPECT_EQ(probes, probesBefore);
    EXPECT_FALSE(data_.hasPendingConnections());
    EXPECT_TRUE(form_->isEnabled());
    EXPECT_EQ(Module1::DPs[1].UBound(), reset ? 2 : 1) << "the data stays";
  }
  // A click on the notice reloads: the server is taken back and the notice ends.
  QTest::mouseClick(form_->Link->notice, Qt::LeftButton);
  ASSERT_TRUE(AcceptRequest());
  EXPECT_FALSE(LinkNotice::Shown(*form_));
}

// The notice is the only sign that live data stopped: whole at every width the window takes,
// also after the window was made narrower than the notice's one line.
TEST_F(ServerLinkTest, TheNoticeStaysWholeAtEveryWidth) {
  form_->resize(1200, 700);
  form_->show();
  AnswerEveryLookup();
  form_->ConnectServerLink();
  QTcpSocket* server = AcceptRequest();
  ASSERT_TRUE(server);
  server->write(FrameOf(kUnit, 8));
  ASSERT_TRUE(TestWait::Until([] { return Module1::DPs[1].UBound() == 1; }));
  server->disconnectFromHost();
  ASSERT_TRUE(TestWait::Until([this] { return LinkNotice::Shown(*form_); }));
  auto* notice = qobject_cast<QLabel*>(form_->Link->notice.data());
  ASSERT_TRUE(notice);
  int lines = 0;
  for (const int width : {1200, 420, 200, 640, 500, 1200}) {
    SCOPED_TRACE(width);
    form_->resize(width, 500);
    // Placed after the window has laid itself out for the new size.
    ASSERT_TRUE(TestWait::Until([&] { return notice->width() <= std::max(form_->width(), 100); }));
    TestWait::Settle(50);
    const QRect room =
        notice->contentsRect().adjusted(notice->margin(), notice->margin(), -notice->margin(), -notice->margin());
    const QRect text = notice->fontMetrics().boundingRect(QRect(room.topLeft(), QSize(room.width(), 10000)),
                                                          Qt::TextWordWrap, notice->text());
    EXPECT_LE(text.height(), room.height()) << "the wrapped text is cut";
    EXPECT_LE(text.width(), room.width());
    EXPECT_TRUE(form_->rect().contains(notice->geometry()));
    lines = std::max(lines, text.height() / notice->fontMetrics().lineSpacing());
  }
  EXPECT_GE(lines, 2) << "a narrow window wraps the notice";
}

// A fleet's live frames come one a unit, each in a read of its own: all are merged, and the
// batch ends (caption, alert, drawing) come at most twice a second.
TEST_F(ServerLinkTest, LiveFramesEndAFewBatchesASecond) {
  int ends = 0;
  form_->IntakeActions.alert = [&] { ++ends; };
  AnswerEveryLookup();
  form_->ConnectServerLink();
  QTcpSocket* server = AcceptRequest();
  ASSERT_TRUE(server);
  server->write(FrameOf(kUnit, 1));
  ASSERT_TRUE(TestWait::Until([&] { return ends == 1; }));

  constexpr int kLive = 150;
  QElapsedTimer clock;
  clock.start();
  for (int k = 0; k < kLive; ++k) {
    const uint32_t time = PackedTime{26, 12, 14, 2, k / 60, k % 60}.Pack();
    server->write(Hash::Frame(QByteArray(kUnit) + DPRecord{time, 1, 2, 3}.Bytes(), true, kKeys));
    server->flush();
    QTest::qWait(8);
  }
  ASSERT_TRUE(TestWait::Until([&] { return form_->lblCaption->text() == "wandorel: 151 Data Points"; }));
  // Ends are at least the spacing apart, over the whole time the frames took to come and be
  // merged, however long a busy machine makes it.
  const qint64 merging = clock.elapsed();
  EXPECT_GE(ends, 2);
  EXPECT_LE(ends, 3 + merging / Module1::BatchEndSpacingMs) << "over " << merging << " ms";
}

// A frame read whole is counted, alerted and drawn within the spacing of batch ends, whatever
// comes after it: half of the next frame waits for its rest, however late, or for ever (the
// stalled-frame prompt), without holding the whole frame back.
TEST_F(ServerLinkTest, AWholeFrameIsShownWhileTheNextIsHalfRead) {
  int ends = 0;
  form_->IntakeActions.alert = [&] { ++ends; };
  AnswerEveryLookup();
  const auto caption = [] { return QStringLiteral("wandorel: %1 Data Points").arg(Module1::DPs[1].UBound()); };
  struct Case {
    const char* name;
    bool oneWrite;  // B and half of C in one write, so mostly in one read
    bool restComes;
  };
  const Case cases[] = {
      {"B, then half of C, the rest after B is shown", false, true},
      {"B with half of C, the rest after B is shown", true, true},
      {"B, then half of C for good", false, false},
  };
  int hour = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the stalled frame's prompt is waited for; elsewhere it would be a failure.
    Module1::ReplyTimeoutMs = c.restComes ? 120000 : 2000;
    form_->ConnectServerLink();
    QTcpSocket* server = AcceptRequest();
    ASSERT_TRUE(server);
    ends = 0;
    const int base = Module1::DPs[1].UBound();
    const QByteArray a = FrameOf(kUnit, hour++), b = FrameOf(kUnit, hour++), cut = FrameOf(kUnit, hour++);
    const QByteArray half = cut.first(cut.size() / 2);
    server->write(a);
    ASSERT_TRUE(TestWait::Until([&] { return ends == 1; }));
    // B comes within the spacing after A's end, so its end is owed.
    if (c.oneWrite) {
      server->write(b + half);
    } else {
      server->write(b);
      ASSERT_TRUE(TestWait::Until([&] { return Module1::DPs[1].UBound() == base + 2; }));
      server->write(half);
      ASSERT_TRUE(TestWait::Until([&] { return form_->Intake->Available() == half.size(); }));
    }
    ASSERT_TRUE(TestWait::Until([&] { return ends == 2; })) << "B is held back by half of C";
    EXPECT_EQ(Module1::DPs[1].UBound(), base + 2);
    EXPECT_EQ(form_->lblCaption->text(), caption());
    EXPECT_EQ(form_->Intake->Available(), half.size()) << "the half frame waits untouched";
    if (c.restComes) {
      server->write(cut.mid(half.size()));
      ASSERT_TRUE(TestWait::Until([&] { return ends == 3; }));
      EXPECT_EQ(Module1::DPs[1].UBound(), base + 3);
      EXPECT_EQ(form_->lblCaption->text(), caption());
      EXPECT_TRUE(prompts_.isEmpty()) << prompts_.value(0).first.toStdString();
    } else {
      ASSERT_TRUE(TestWait::Until([&] { return !prompts_.isEmpty(); }));
      EXPECT_EQ(prompts_[0].first, "855713/10060");
      EXPECT_EQ(ends, 2);
      EXPECT_EQ(Module1::DPs[1].UBound(), base + 2) << "B stays shown";
    }
  }
}

// A connection closed or reset before the reply is whole is a failure: the retry prompt counts
// down and its retry brings the data back.
TEST_F(ServerLinkTest, AConnectionClosedWithinItsReplyIsRetried) {
  constexpr char kSecond[] = "00A0C9000002";
  UseUnits({QStringLiteral("X%1Car").arg(kUnit), QStringLiteral("X%1Van").arg(kSecond)});
  form_->RetryAnswerer = nullptr;  // the real retry window
  QStringList seen;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (!RetryWindow().IsLoaded() || !RetryWindow()->isVisible()) return;
    seen << RetryWindow()->lblL->text();
    RetryWindow()->cmdRetryNow->click();
  });
  user.start(50);
  AnswerEveryLookup();
  const QByteArray first = FrameOf(kUnit, 8);
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    Module1::DPs[1] = Module1::EmptyDPs;
    Module1::DPs[2] = Module1::EmptyDPs;
    form_->ConnectServerLink();
    QTcpSocket* server = AcceptRequest();
    ASSERT_TRUE(server);
    server->write(first + FrameOf(kSecond, 8).first(10));  // the second unit's frame cut short
    ASSERT_TRUE(server->waitForBytesWritten(TestWait::kEventMs));
    ASSERT_TRUE(TestWait::Until([] { return Module1::DPs[1].UBound() == 1; }));
    CloseFromServer(server, reset);

    // The window waits in an event loop of its own: the user's click comes from a timer.
    ASSERT_TRUE(TestWait::Until([&] { return seen.size() == (reset ? 2 : 1); }));
    EXPECT_TRUE(seen.last().startsWith(
        QStringLiteral("Error 855713/10054-%1: \r\n\r\nWS_Client_C\r\n").arg(Module1::RetryErrorCount)))
        << seen.last().toStdString();
    EXPECT_FALSE(LinkNotice::Shown(*form_));

    QTcpSocket* again = AcceptRequest();
    ASSERT_TRUE(again);
    again->write(first + FrameOf(kSecond, 9));
    EXPECT_TRUE(TestWait::Until([] { return Module1::DPs[2].UBound() == 1; }));
    TestWait::Settle(200);
    EXPECT_FALSE(RetryWindow().IsLoaded());
    form_->CloseServerLink();  // a stop of the display's own is no error
    TestWait::Settle(100);
    EXPECT_FALSE(RetryWindow().IsLoaded());
  }
}

// Only the first relay reply that answers a lookup is acted on: copies, late copies and a flood
// give one probe and one data connection per lookup.
TEST_F(ServerLinkTest, EachLookupIsAnsweredOnce) {
  int probes = 0, connections = 0;
  QObject::connect(&probe_, &QTcpServer::newConnection, [&] { ++probes; });
  QObject::connect(&data_, &QTcpServer::newConnection, [&] { ++connections; });
  const QByteArray reply = Reply("7F0000014A3B");

  form_->ConnectServerLink();
  const QNetworkDatagram lookup = Lookup();
  for (int k = 0; k < 100; ++k) Answer(lookup, reply);  // duplicates
  QTcpSocket* server = AcceptRequest();
  ASSERT_TRUE(server);
  server->write(FrameOf(kUnit, 8));
  ASSERT_TRUE(TestWait::Until([] { return Module1::DPs[1].UBound() == 1; }));
  for (int k = 0; k < 15; ++k) Answer(lookup, reply);  // late copies, after the data
  TestWait::Settle(500);
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(connections, 1);

  // A relay that floods replies for a second, lookup or not.
  form_->MapReload();
  const QNetworkDatagram second = Lookup();
  QElapsedTimer flood;
  flood.start();
  int sent = 0;
  while (flood.elapsed() < 1000) {
    for (int k = 0; k < 50; ++k, ++sent) Answer(second, reply);
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(TestWait::Until([&] { return probes == 2 && connections == 2; })) << sent << " replies flooded";
  TestWait::Settle(500);  // and no more
  EXPECT_EQ(probes, 2) << sent << " replies flooded";
  EXPECT_EQ(connections, 2);
  EXPECT_TRUE(prompts_.isEmpty()) << prompts_.value(0).first.toStdString();
}

}  // namespace
