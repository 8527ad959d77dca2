#include "mail_queue.h"

#include <gtest/gtest.h>

#include "fake_http_server.h"
#include "links_test_support.h"
#include "relay_messages.h"
#include "url_codec.h"

using TestWait::Until;

namespace {

TEST(UrlCodec, ConvertsTheGatewaysCharactersOnly) {
  EXPECT_EQ(Library::URL_Convert("Wandorel NOW Alert"), "Wandorel+NOW+Alert");
  EXPECT_EQ(Library::URL_Convert("&/?%#"), "%26%2F%3F%25%23");
  EXPECT_EQ(Library::URL_Convert("a+b\r\n=:,"), "a%2Bb%0D%0A=:,");
}

TEST(UrlCodec, DecodeKeepsTextAroundEscapesAndRefusesBrokenOnes) {
  EXPECT_EQ(Library::URLDecode("%55%6E%69%74%20%41%0D%0A"), "Unit A\r\n");
  EXPECT_EQ(Library::URLDecode("Unit%20A, at home"), "Unit A, at home");  // text after the last escape kept
  EXPECT_EQ(Library::URLDecode("plain"), "plain");
  EXPECT_EQ(Library::URLDecode("%C3%A9t%C3%A9"), QString::fromUtf8("été"));
  EXPECT_FALSE(Library::URLDecode("50%"));
  EXPECT_FALSE(Library::URLDecode("%4"));
  EXPECT_FALSE(Library::URLDecode("%G1"));
}

// Texts leave one byte per character, as the settings file and the zone file hold them; the
// relay reads the address length as characters.
TEST(OutgoingText, IsOneBytePerCharacter) {
  const QString address = QString::fromLatin1("jos\xe9@example.com");
  const auto statuses = RelayMessages::BuildStatuses("", 18801, address, Hash::HashKeys());
  ASSERT_TRUE(statuses);
  EXPECT_EQ(statuses->value(0).mid(6), QByteArray("S0010jos\xe9@example.com"));

  const QString description = QString::fromLatin1("Camion \xc0 l'\xe9t\xe9");
  const QByteArray request =
      MailQueue::AlertMailRequest(address, "Wandorel Alert", description + QString::fromLatin1(" in Z\xf4ne\r\n"), "h");
  EXPECT_TRUE(request.startsWith("POST /sendmail.php?To=jos\xe9@example.com&Subject=Wandorel+Alert&Message="));
  EXPECT_TRUE(request.contains("Camion+\xc0+l'\xe9t\xe9")) << request.toStdString();
  EXPECT_TRUE(request.contains("Z\xf4ne")) << request.toStdString();
  EXPECT_FALSE(request.contains('\xc3'));
}

class MailQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { TestWait::EnsureCoreApp(); }

  std::unique_ptr<MailQueue> Queue(quint16 port) {
    MailQueue::Config config;
    config.host = "127.0.0.1";
    config.port = port;
    config.hostHeader = "127.0.0.1:" + QString::number(port);
    config.retryDelayMs = 100;
    // Long past an answer of the gateway here on a busy machine: only a silent one reaches it.
    config.answerTimeoutMs = 5000;
    return std::make_unique<MailQueue>(config);
  }
};

TEST_F(MailQueueTest, RequestBytesAndOneConnectionForSeveralMails) {
  FakeHttpServer gateway([](const FakeRequest&) { return FakeHttpServer::Ok(); });
  ASSERT_TRUE(gateway.Listen());
  auto queue = Queue(gateway.Port());
  EXPECT_TRUE(queue->QueueMail("ops@example.invalid", "Wandorel NOW Alert", "Van,\r\n& / ? % # = : ,"));
  EXPECT_TRUE(queue->QueueMail("ops@example.invalid", "Wandorel Alert", "two"));
  EXPECT_TRUE(queue->QueueMail("ops@example.invalid", "Wandorel Alert", "three"));
  ASSERT_TRUE(Until([&] { return gateway.requests.size() == 3; }));

  const QByteArray host = "127.0.0.1:" + QByteArray::number(gateway.Port());
  EXPECT_EQ(gateway.requests[0].head,
            "POST /sendmail.php?To=ops@example.invalid&Subject=Wandorel+NOW+Alert"
            "&Message=Van,%0D%0A%26+%2F+%3F+%25+%23+=+:+, HTTP/1.1\r\nHost:  " +
                host + "\r\n\r\n");
  EXPECT_TRUE(gateway.requests[2].head.startsWith(
      "POST /sendmail.php?To=ops@example.invalid&Subject=Wandorel+Alert&Message=three "));
  EXPECT_EQ(gateway.connections, 1);
  EXPECT_EQ(queue->Waiting(), 0);
}

TEST_F(MailQueueTest, UnreachableGatewayKeepsFifteenMailsInOrder) {
  quint16 port = 0;
  {
    FakeHttpServer probe([](const FakeRequest&) { return FakeHttpServer::Ok(); });
    ASSERT_TRUE(probe.Listen());
    port = probe.Port();
  }
  auto queue = Queue(port);
  int queued = 0;
  for (int i = 1; i <= 16; ++i) queued += queue->QueueMail("ops@example.invalid", "Wandorel Alert", QString::number(i));
  EXPECT_EQ(queued, 15);  // the 16th finds the ring full
  TestWait::Settle(300);  // refused connections meanwhile
  EXPECT_EQ(queue->Waiting(), 15);

  FakeHttpServer gateway([](const FakeRequest&) { return FakeHttpServer::Ok(); });
  ASSERT_TRUE(gateway.Listen(port));
  ASSERT_TRUE(Until([&] { return gateway.requests.size() == 15; }));
  for (int i = 0; i < 15; ++i)
    EXPECT_TRUE(gateway.requests[i].head.contains("&Message=" + QByteArray::number(i + 1) + " HTTP/1.1")) << i;
}

TEST_F(MailQueueTest, GatewayClosingTheConnectionOrFallingSilentIsLikeAnError) {
  // The first connection is closed without an answer, or takes the request and never answers:
  // the mail on the way is gone, the waiting ones go out on a new connection after the pause.
  for (const bool closes : {true, false}) {
    SCOPED_TRACE(closes ? "closes" : "silent");
    FakeHttpServer gateway([closes](const FakeRequest& request) {
      return request.connection == 1 ? FakeAnswer{QByteArray(), closes} : FakeHttpServer::Ok();
    });
    ASSERT_TRUE(gateway.Listen());
    auto queue = Queue(gateway.Port());
    for (const char* text : {"one", "two", "three"}) queue->QueueMail("ops@example.invalid", "Wandorel Alert", text);
    ASSERT_TRUE(Until([&] { return gateway.requests.size() == 3; }));
    EXPECT_TRUE(gateway.requests[1].head.contains("Message=two "));
    EXPECT_EQ(gateway.requests[1].connection, 2);
    EXPECT_EQ(gateway.requests[2].connection, 2);

    // And a later mail still finds its way.
    queue->QueueMail("ops@example.invalid", "Wandorel Alert", "four");
    ASSERT_TRUE(Until([&] { return gateway.requests.size() == 4; }));
  }
}

}  // namespace
